/*
 * Keeps typed values in memory: setters and deletes touch only the map, and the file changes when
 * Save writes the whole of it. Reload reads through the guard, parses into a separate map and ends
 * in one of four load states. A block the guard sets during one load outlasts it, so a later
 * Reload that succeeds still leaves Save refusing.
 */
#include "engine/storage/Preferences.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/serialization/Json.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"

namespace Engine {
namespace {
// A number past the float range reads as infinity rather than overflowing the conversion.
float ToFloat(double d) {
  // NaN fails both comparisons and reaches the cast, which keeps it NaN.
  if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}
}  // namespace

// On disk: {"key": {"s": "text"}} / {"i": 3} / {"f": 0.5}, so the kind survives a reload.
Preferences::Preferences(std::string filePath) : filePath_(std::move(filePath)) {
  SafeFile::RemoveStaleTemporaries(filePath_);
  Reload();
}

std::string Preferences::DefaultFilePath() { return DataFolder::PathOf("prefs.json"); }

void Preferences::Reload() {
  // Emptied before the read, so each early return below leaves an empty store.
  values_.clear();
  loadProblem_.clear();
  FileRead read = guard_.Read(filePath_);
  if (read.status == FileRead::Status::Missing) {
    loadState_ = LoadState::Missing;
    return;
  }
  if (read.status == FileRead::Status::Unreadable) {
    loadState_ = LoadState::Unreadable;
    loadProblem_ = read.reason;
    Log::Error("Preferences file {} cannot be read ({}); it is left untouched and this run does not write over it",
               filePath_, read.reason);
    return;
  }
  // A view into read.bytes, valid only while `read` lives. The same raw bytes go to KeepAside if
  // the file turns out damaged.
  const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
  // Entries that are not one typed value are left out; only a file that is not a record is damaged.
  std::map<std::string, Entry> values;
  // Two flags tell the failures apart: `parsed` is set as soon as the callback runs, `record` only
  // through InRecord. A file holding [1] sets the first alone and is reported as "not a JSON
  // object".
  bool parsed = false, record = false;
  Serialization::ReadText(text, filePath_, [&](FieldVisitor& v) {
    parsed = true;
    if (v.CurrentKind() != NodeKind::Record) return;
    record = v.InRecord([&] {
      v.ForEachKey([&](const std::string& key) {
        if (v.CurrentKind() == NodeKind::Record)
          v.InRecord([&] {
            v.ForEachKey([&](const std::string& tag, size_t tags) {
              // With two tags, as in {"i": 3, "f": 0.5}, neither is taken, so key order cannot
              // decide the kind.
              if (tags != 1) return;
              const NodeKind kind = v.CurrentKind();
              if (tag == "s" && kind == NodeKind::String) {
                std::string t;
                v.String(t);
                values[key] = std::move(t);
              } else if (tag == "i" && kind == NodeKind::Integer) {
                int64_t i = 0;
                v.Int(i, INT64_MIN, INT64_MAX);
                values[key] = static_cast<int32_t>(i);
              } else if (tag == "f" && (kind == NodeKind::Integer || kind == NodeKind::Number)) {
                double d = 0;
                v.Float(d);
                values[key] = ToFloat(d);
              }
            });
          });
      });
    });
  });
  if (!record) {
    loadState_ = LoadState::Damaged;
    loadProblem_ = parsed ? "not a JSON object" : "not valid JSON";
    std::string error;
    // The content is copied, not moved, so the damaged file stays at its path until a Save
    // replaces it, and another Reload before that makes a further numbered copy. If the copy
    // fails, the guard has already blocked writes by the time the else branch logs.
    if (auto kept = guard_.KeepAside(filePath_, ".unreadable", text, error)) {
      Log::Error("Preferences file {} is damaged ({}); kept as {} and starting empty", filePath_, loadProblem_, *kept);
    } else {
      Log::Error("Preferences file {} is damaged ({}) and could not be kept aside ({}); it is left untouched and this "
                 "run does not write over it",
                 filePath_, loadProblem_, error);
    }
    return;
  }
  loadState_ = LoadState::Loaded;
  values_ = std::move(values);
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) > 0; }
void Preferences::DeleteKey(const std::string& key) { values_.erase(key); }
void Preferences::DeleteAll() { values_.clear(); }

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // Kinds are never converted: get_if gives null for a mismatch, so after SetInt("k", 3),
  // GetString("k", "x") returns "x".
  auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : def;
}
int Preferences::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* i = std::get_if<int32_t>(&it->second);
  return i ? *i : def;
}
float Preferences::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* f = std::get_if<float>(&it->second);
  return f ? *f : def;
}
// Assigning to the variant replaces the kind along with the value, so a key that held an int
// becomes a string here.
void Preferences::SetString(const std::string& key, std::string value) { values_[key] = std::move(value); }
void Preferences::SetInt(const std::string& key, int value) { values_[key] = static_cast<int32_t>(value); }
void Preferences::SetFloat(const std::string& key, float value) { values_[key] = value; }

// The once-only flag lives in the guard, so Save and outside callers share a single log line.
void Preferences::LogBlockedWrite() {
  guard_.LogRefusal(
      fmt::format("Preferences not written to {}: the file there could not be read and stays as it was", filePath_));
}

bool Preferences::Save() {
  // Checked before any file work; the values in memory stay usable after a refusal.
  if (guard_.WritesBlocked()) {
    LogBlockedWrite();
    return false;
  }
  return SafeFile::WriteAll(filePath_, Serialize());
}

// Entries go out in the map's key order, whatever order they were set in. The tag written for each
// must match the one Reload expects for that kind.
std::string Preferences::Serialize() const {
  return Serialization::WriteText(
      [&](FieldVisitor& v) {
        v.InRecord([&] {
          for (const auto& entry : values_) {
            Entry value = entry.second;  // the visitor takes values it may change
            v.EnterField(entry.first);
            v.InRecord([&] {
              if (auto* s = std::get_if<std::string>(&value))
                v.Field("s", *s);
              else if (auto* i = std::get_if<int32_t>(&value))
                v.Field("i", *i);
              else
                v.Field("f", std::get<float>(value));
            });
            v.ExitField();
          }
        });
      },
      1);
}

}  // namespace Engine
