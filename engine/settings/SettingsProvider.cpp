#include "engine/settings/SettingsProvider.h"

#include <nlohmann/json.hpp>

#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"

namespace Engine {
namespace {
using Json = nlohmann::ordered_json;

Json ToJsonValue(const SettingValue& v) {
  return std::visit([](auto& x) { return Json(x); }, v);
}

// The JSON value as a setting value of `type`; none when it does not fit.
std::optional<SettingValue> FromJsonValue(const Json& j, SettingType type) {
  switch (type) {
    case SettingType::Bool:
      if (j.is_boolean()) return SettingValue(j.get<bool>());
      break;
    case SettingType::Int:
      if (j.is_number_integer()) {
        auto i = j.get<int64_t>();
        if (i >= INT32_MIN && i <= INT32_MAX) return SettingValue(static_cast<int>(i));
      }
      break;
    case SettingType::Float:
      if (j.is_number()) return SettingValue(j.get<float>());
      break;
    case SettingType::String:
      if (j.is_string()) return SettingValue(j.get<std::string>());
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
    if (s->SetRaw(it->second)) s->Apply(true);
    unknown_.erase(it);
  }
  index_.emplace(s->Id(), settings_.size());
  settings_.push_back(std::move(s));
}

void SettingsProvider::Apply(bool onlyChanged) {
  for (auto& s : All()) s->Apply(!onlyChanged);
}

std::string SettingsProvider::ToJson() const {
  Json settings = Json::object();
  for (auto& s : settings_) {
    if (!s->HasUserValue()) continue;
    settings[s->Id()] = {{"type", SettingTypeName(s->Type())}, {"value", ToJsonValue(s->RawValue())}};
  }
  // Values of settings this run never created are kept, so saving does not lose them.
  for (auto& [id, v] : unknown_)
    settings[id] = {{"type", SettingTypeName(static_cast<SettingType>(v.index()))}, {"value", ToJsonValue(v)}};
  Json doc = {{"version", 1}, {"settings", settings}};
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool SettingsProvider::FromJson(const std::string& text) {
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("settings") || !doc["settings"].is_object()) {
    Log::Error("Settings text is not valid; keeping the current settings");
    return false;
  }
  for (auto& [id, entry] : doc["settings"].items()) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string() || !entry.contains("value")) {
      Log::Warning("Setting {} is malformed and was skipped", id);
      continue;
    }
    auto type = TypeFromName(entry["type"].get<std::string>());
    if (!type) {
      Log::Warning("Setting {} has an unknown type and was skipped", id);
      continue;
    }
    SettingBase* s = Find(id);
    auto v = FromJsonValue(entry["value"], s ? s->Type() : *type);
    if (!v) {
      Log::Warning("Setting {} holds a value of the wrong type and was skipped", id);
      continue;
    }
    if (s)
      s->SetRaw(*v);
    else
      unknown_[id] = *v;
  }
  return true;
}

void SettingsProvider::Save() {
  saved_.clear();
  for (auto& s : settings_)
    if (s->HasUserValue()) saved_[s->Id()] = s->RawValue();
  if (storage_) storage_->Save(key_, *this);
}

void SettingsProvider::Load() {
  if (storage_) storage_->Load(key_, *this);
  saved_.clear();
  for (auto& s : settings_)
    if (s->HasUserValue()) saved_[s->Id()] = s->RawValue();
  Apply(true);
}

void SettingsProvider::Delete() {
  if (storage_) storage_->Delete(key_, *this);
}

void SettingsProvider::ResetToSaved() {
  for (auto& s : settings_) {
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
  for (char c : key) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  if (name.empty()) name = "settings";
  return (folder_.empty() ? DataFolder::Path() : folder_) + "/" + name + ".json";
}

void FileSettingsStorage::Load(const std::string& key, SettingsProvider& s) {
  auto text = SafeFile::ReadText(PathFor(key));
  if (text && !text->empty()) s.FromJson(*text);
}

void FileSettingsStorage::Save(const std::string& key, SettingsProvider& s) {
  (void)SafeFile::WriteAll(PathFor(key), s.ToJson());
}

void FileSettingsStorage::Delete(const std::string& key, SettingsProvider&) {
  std::remove(PathFor(key).c_str());
}

}  // namespace Engine
