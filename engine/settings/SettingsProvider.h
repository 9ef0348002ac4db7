#pragma once
// The player's settings: typed settings by id, applied and saved as a set, stored as one
// JSON text through a pluggable storage hook (by default a file in the data folder).
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/settings/ScreenSettings.h"
#include "engine/settings/Setting.h"
#include "engine/settings/SettingsStorage.h"

namespace Engine {

class SettingsProvider {
 public:
  /// `key` names the stored text in the storage.
  explicit SettingsProvider(std::string key = "GameSettings");
  SettingsProvider(const SettingsProvider&) = delete;

  /// The setting `id` of type T, or none when it does not exist (or has another type: logged).
  /// The pointer stays valid for the provider's lifetime.
  template <class T>
  Setting<T>* Get(const std::string& id);
  /// The setting `id`, created with `def` when missing. A value loaded earlier for `id`
  /// becomes its user value (and is applied).
  template <class T>
  Setting<T>* GetOrCreate(const std::string& id, T def);
  bool Exists(const std::string& id) const { return index_.count(id) > 0; }
  std::vector<SettingBase*> All() const;

  /// Applies settings: only those changed since the last apply, or all of them.
  void Apply(bool onlyChanged = true);
  /// Stores every user value through the storage and remembers them for ResetToSaved.
  void Save();
  /// Reads the stored text through the storage and applies what changed.
  void Load();
  /// Removes the stored text.
  void Delete();
  /// Every setting back to its value at the last save or load (default if it had none), applied.
  void ResetToSaved();
  /// Every setting back to its default, applied.
  void ResetToDefaults();

  /// The settings as JSON text (user values only, plus loaded values of unknown ids).
  std::string ToJson() const;
  /// Fills settings from JSON text. Bad text: one error logged, nothing changes, false.
  /// Filled values are user values; call Apply to raise change events (Load does).
  bool FromJson(const std::string& text);

  void SetStorage(std::shared_ptr<SettingsStorage> storage) { storage_ = std::move(storage); }
  SettingsStorage* Storage() const { return storage_.get(); }
  const std::string& Key() const { return key_; }

  ScreenSettings& Screen() { return screen_; }

 private:
  SettingBase* Find(const std::string& id) const;
  void Add(std::unique_ptr<SettingBase> s);

  std::string key_;
  std::vector<std::unique_ptr<SettingBase>> settings_;
  std::unordered_map<std::string, size_t> index_;
  std::map<std::string, SettingValue> unknown_;  // loaded, not created yet
  std::map<std::string, SettingValue> saved_;    // user values at the last save or load
  std::shared_ptr<SettingsStorage> storage_;
  ScreenSettings screen_;
};

template <class T>
Setting<T>* SettingsProvider::Get(const std::string& id) {
  SettingBase* b = Find(id);
  if (!b) return nullptr;
  auto* s = dynamic_cast<Setting<T>*>(b);
  if (!s) Log::Error("Setting {} is a {}, not the type asked for", id, SettingTypeName(b->Type()));
  return s;
}

template <class T>
Setting<T>* SettingsProvider::GetOrCreate(const std::string& id, T def) {
  if (Exists(id)) return Get<T>(id);
  auto owned = std::make_unique<Setting<T>>(id, std::move(def));
  Setting<T>* s = owned.get();
  Add(std::move(owned));
  return s;
}

}  // namespace Engine
