#include "engine/storage/Preferences.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"

namespace Engine {
namespace {
// A number past the float range reads as infinity rather than overflowing the conversion.
float ToFloat(double d) {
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
  values_.clear();
  loadProblem_.clear();
  FileRead read = SafeFile::Read(filePath_);
  if (read.status == FileRead::Status::Missing) {
    loadState_ = LoadState::Missing;
    return;
  }
  if (read.status == FileRead::Status::Unreadable) {
    loadState_ = LoadState::Unreadable;
    loadProblem_ = read.reason;
    writesBlocked_ = true;
    Log::Error("Preferences file {} cannot be read ({}); it is left untouched and this run does not write over it",
               filePath_, read.reason);
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    loadState_ = LoadState::Damaged;
    loadProblem_ = doc.is_discarded() ? "not valid JSON" : "not a JSON object";
    std::string error;
    if (auto kept = SafeFile::KeepAside(filePath_, ".unreadable", text, error)) {
      Log::Error("Preferences file {} is damaged ({}); kept as {} and starting empty", filePath_, loadProblem_, *kept);
    } else {
      writesBlocked_ = true;
      Log::Error("Preferences file {} is damaged ({}) and could not be kept aside ({}); it is left untouched and this "
                 "run does not write over it",
                 filePath_, loadProblem_, error);
    }
    return;
  }
  loadState_ = LoadState::Loaded;
  for (auto& [key, v] : doc.items()) {
    if (!v.is_object() || v.size() != 1) continue;
    if (v.contains("s") && v["s"].is_string())
      values_[key] = v["s"].get<std::string>();
    else if (v.contains("i") && v["i"].is_number_integer())
      values_[key] = static_cast<int32_t>(v["i"].get<int64_t>());
    else if (v.contains("f") && v["f"].is_number())
      values_[key] = ToFloat(v["f"].get<double>());
  }
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) > 0; }
void Preferences::DeleteKey(const std::string& key) { values_.erase(key); }
void Preferences::DeleteAll() { values_.clear(); }

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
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
void Preferences::SetString(const std::string& key, std::string value) { values_[key] = std::move(value); }
void Preferences::SetInt(const std::string& key, int value) { values_[key] = static_cast<int32_t>(value); }
void Preferences::SetFloat(const std::string& key, float value) { values_[key] = value; }

void Preferences::LogBlockedWrite() {
  if (blockedLogged_) return;
  blockedLogged_ = true;
  Log::Error("Preferences not written to {}: the file there could not be read and stays as it was", filePath_);
}

bool Preferences::Save() {
  if (writesBlocked_) {
    LogBlockedWrite();
    return false;
  }
  return SafeFile::WriteAll(filePath_, Serialize());
}

std::string Preferences::Serialize() const {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, v] : values_) {
    if (auto* s = std::get_if<std::string>(&v))
      doc[key] = {{"s", *s}};
    else if (auto* i = std::get_if<int32_t>(&v))
      doc[key] = {{"i", *i}};
    else
      doc[key] = {{"f", std::get<float>(v)}};
  }
  // Invalid UTF-8 in a value is replaced rather than failing the whole write.
  return doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Engine
