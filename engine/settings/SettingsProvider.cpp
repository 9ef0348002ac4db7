/*
 * Holds the settings in creation order and carries their user values to and from one JSON text. On
 * loading, the storage passes its text to FromJson, which fills known settings and parks the
 * others in unknown_ until Add creates them. On saving, the storage asks ToJson for the text,
 * parked values included. Both paths refresh saved_, the snapshot ResetToSaved returns to. Change
 * events wait for Apply, so a batch of values is in place before handlers run.
 */
#include "engine/settings/SettingsProvider.h"

#include "engine/serialization/Json.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"

namespace Engine {
namespace {

// Writes a value as the JSON value of its kind.
void WriteValue(FieldVisitor& v, const SettingValue& value) {
  // Takes a copy because the visitor's calls need a non-const reference, even when writing.
  std::visit([&](auto x) { Visit(v, x); }, value);
}

// The value at the reader's place as a setting value of `type`; none (unreported) when it does not fit.
std::optional<SettingValue> ReadValue(FieldVisitor& v, SettingType type) {
  const NodeKind kind = v.CurrentKind();
  switch (type) {
    case SettingType::Bool:
      if (kind == NodeKind::Bool) {
        bool b = false;
        v.Bool(b);
        return SettingValue(b);
      }
      break;
    case SettingType::Int:
      if (kind == NodeKind::Integer) {
        int64_t i = 0;
        v.Int(i, INT64_MIN, INT64_MAX);
        // Read at full 64-bit width and checked here, so 3000000000 ends as none instead of being
        // cut down to an int.
        if (i >= INT32_MIN && i <= INT32_MAX) return SettingValue(static_cast<int>(i));
      }
      break;
    case SettingType::Float:
      // Whole numbers count too: a float setting may stand in the text as 2 rather than 2.0.
      if (kind == NodeKind::Integer || kind == NodeKind::Number) {
        float f = 0;
        Visit(v, f);
        return SettingValue(f);
      }
      break;
    case SettingType::String:
      if (kind == NodeKind::String) {
        std::string t;
        v.String(t);
        return SettingValue(std::move(t));
      }
      break;
  }
  return std::nullopt;
}

std::optional<SettingType> TypeFromName(const std::string& n) {
  if (n == "bool") return SettingType::Bool;
  if (n == "int") return SettingType::Int;
  if (n == "float") return SettingType::Float;
  if (n == "string") return SettingType::String;
  return std::nullopt;
}
}  // namespace

SettingsProvider::SettingsProvider(std::string key)
    : key_(std::move(key)), storage_(std::make_shared<FileSettingsStorage>()) {}

// Positions in index_ stay right because settings_ only grows; the unique_ptrs keep the returned
// pointers valid when the vector reallocates.
SettingBase* SettingsProvider::Find(const std::string& id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : settings_[it->second].get();
}

std::vector<SettingBase*> SettingsProvider::All() const {
  std::vector<SettingBase*> out;
  for (auto& s : settings_) out.push_back(s.get());
  return out;
}

void SettingsProvider::Add(std::unique_ptr<SettingBase> s) {
  auto it = unknown_.find(s->Id());
  if (it != unknown_.end()) {
    // SetRaw refuses a parked value of another type, and the default then stands. The parked entry
    // is dropped in both cases, as the setting now speaks for the id.
    if (s->SetRaw(it->second)) s->Apply(true);
    unknown_.erase(it);
  }
  // Must come before push_back: the size at this point is the position the new setting is about to
  // take.
  index_.emplace(s->Id(), settings_.size());
  settings_.push_back(std::move(s));
}

void SettingsProvider::Apply(bool onlyChanged) {
  // Walks the copy made by All(), so a handler that creates a setting cannot upset the loop by
  // growing settings_. The flag is inverted because SettingBase::Apply takes "force": onlyChanged
  // = true raises events just for values that differ.
  for (auto& s : All()) s->Apply(!onlyChanged);
}

std::string SettingsProvider::ToJson() const {
  auto entry = [](FieldVisitor& v, const std::string& id, const SettingValue& value) {
    v.EnterField(id);
    v.InRecord([&] {
      // Relies on SettingType listing its kinds in the order of the variant's alternatives: a
      // float has index 2, which is SettingType::Float and is written as "float". Reordering
      // either one alone would mislabel saved values.
      std::string type = SettingTypeName(static_cast<SettingType>(value.index()));
      v.Field("type", type);
      v.EnterField("value");
      WriteValue(v, value);
      v.ExitField();
    });
    v.ExitField();
  };
  return Serialization::WriteText(
      [&](FieldVisitor& v) {
        int version = 1;
        v.Field("version", version);
        v.EnterField("settings");
        v.InRecord([&] {
          for (auto& s : settings_)
            if (s->HasUserValue()) entry(v, s->Id(), s->RawValue());
          // Values of settings this run never created are kept, so saving does not lose them.
          for (auto& [id, value] : unknown_) entry(v, id, value);
        });
        v.ExitField();
      },
      -1);
}

bool SettingsProvider::FromJson(const std::string& text) {
  auto readEntry = [this](FieldVisitor& v, const std::string& id) {
    // A bad entry costs only itself; the other settings in the text are still read.
    if (v.CurrentKind() != NodeKind::Record) {
      Log::Warning("Setting {} is malformed and was skipped", id);
      return;
    }
    v.InRecord([&] {
      std::string typeName;
      bool typed = false;
      if (v.EnterField("type")) {
        typed = v.CurrentKind() == NodeKind::String;
        if (typed) v.String(typeName);
        v.ExitField();
      }
      if (!typed || !v.EnterField("value")) {
        Log::Warning("Setting {} is malformed and was skipped", id);
        v.IgnoreRest();
        return;
      }
      auto type = TypeFromName(typeName);
      if (!type) {
        Log::Warning("Setting {} has an unknown type and was skipped", id);
      } else {
        SettingBase* s = Find(id);
        // An existing setting's own type wins over the one named in the text, so an entry marked
        // "int" with value 3 fills a float setting with 3.0. The named type decides only for ids
        // not created yet.
        auto value = ReadValue(v, s ? s->Type() : *type);
        if (!value)
          Log::Warning("Setting {} holds a value of the wrong type and was skipped", id);
        else if (s)
          s->SetRaw(*value);
        else
          unknown_[id] = *value;
      }
      v.ExitField();
    });
  };
  bool valid = false;
  Serialization::ReadText(text, "settings", [&](FieldVisitor& v) {
    if (v.CurrentKind() != NodeKind::Record) return;
    v.InRecord([&] {
      if (v.EnterField("version")) v.ExitField();  // one version so far
      if (!v.EnterField("settings")) return;
      // Stays false when the root or "settings" is not a record or "settings" is missing; single
      // bad entries do not make the text invalid.
      valid = v.CurrentKind() == NodeKind::Record;
      if (valid) v.InRecord([&] { v.ForEachKey([&](const std::string& id) { readEntry(v, id); }); });
      v.ExitField();
    });
  });
  if (!valid) Log::Error("Settings text is not valid; keeping the current settings");
  return valid;
}

void SettingsProvider::Save() {
  // The snapshot is taken with or without a storage, so ResetToSaved works in either case.
  saved_.clear();
  for (auto& s : settings_)
    if (s->HasUserValue()) saved_[s->Id()] = s->RawValue();
  if (storage_) storage_->Save(key_, *this);
}

void SettingsProvider::Load() {
  // Settings the text does not mention keep their current values, and user values among them enter
  // the snapshot below.
  if (storage_) storage_->Load(key_, *this);
  saved_.clear();
  for (auto& s : settings_)
    if (s->HasUserValue()) saved_[s->Id()] = s->RawValue();
  Apply(true);
}

void SettingsProvider::Delete() {
  // Only the stored text goes; current values and the saved_ snapshot stay.
  if (storage_) storage_->Delete(key_, *this);
}

void SettingsProvider::ResetToSaved() {
  for (auto& s : settings_) {
    // A setting with no entry had no user value at the last save or load, so it loses the one it
    // may have gained since.
    auto it = saved_.find(s->Id());
    if (it != saved_.end())
      s->SetRaw(it->second);
    else
      s->ResetToDefault();
  }
  Apply(true);
}

void SettingsProvider::ResetToDefaults() {
  for (auto& s : settings_) s->ResetToDefault();
  Apply(true);
}

// ---- file storage ----------------------------------------------------------------------

FileSettingsStorage::FileSettingsStorage(std::string folder) : folder_(std::move(folder)) {}

std::string FileSettingsStorage::PathFor(const std::string& key) const {
  // The key becomes a file name: keep it to a safe character set so it cannot leave the folder.
  std::string name;
  // For example, "user/1" becomes "user_1". The cast matters because isalnum is undefined for
  // negative char values.
  for (char c : key) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  if (name.empty()) name = "settings";
  return (folder_.empty() ? DataFolder::Path() : folder_) + "/" + name + ".json";
}

void FileSettingsStorage::Load(const std::string& key, SettingsProvider& s) {
  auto text = SafeFile::ReadText(PathFor(key));
  // Empty text counts as nothing stored, which avoids the error FromJson would log for it.
  if (text && !text->empty()) s.FromJson(*text);
}

void FileSettingsStorage::Save(const std::string& key, SettingsProvider& s) {
  (void)SafeFile::WriteAll(PathFor(key), s.ToJson());
}

void FileSettingsStorage::Delete(const std::string& key, SettingsProvider&) {
  std::remove(PathFor(key).c_str());
}

}  // namespace Engine
