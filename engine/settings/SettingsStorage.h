#pragma once
// Where the settings text is kept: a hook the game replaces with its own store.
#include <functional>
#include <string>

namespace Engine {

class SettingsProvider;

class SettingsStorage {
 public:
  virtual ~SettingsStorage() = default;
  /// Fill `settings` from the stored text under `key` (SettingsProvider::FromJson); leave
  /// them alone when nothing is stored.
  virtual void Load(const std::string& key, SettingsProvider& settings) = 0;
  /// Store `settings.ToJson()` under `key`.
  virtual void Save(const std::string& key, SettingsProvider& settings) = 0;
  virtual void Delete(const std::string& key, SettingsProvider& settings) = 0;
};

/// Storage built from three functions, for plugging in a store without a new class.
class FunctionSettingsStorage final : public SettingsStorage {
 public:
  using Fn = std::function<void(const std::string&, SettingsProvider&)>;
  FunctionSettingsStorage(Fn load, Fn save, Fn del) : load_(std::move(load)), save_(std::move(save)), del_(std::move(del)) {}
  void Load(const std::string& key, SettingsProvider& s) override {
    if (load_) load_(key, s);
  }
  void Save(const std::string& key, SettingsProvider& s) override {
    if (save_) save_(key, s);
  }
  void Delete(const std::string& key, SettingsProvider& s) override {
    if (del_) del_(key, s);
  }

 private:
  Fn load_, save_, del_;
};

/// The default: one JSON file per key in a folder (the data folder unless given), written safely.
class FileSettingsStorage final : public SettingsStorage {
 public:
  explicit FileSettingsStorage(std::string folder = {});
  void Load(const std::string& key, SettingsProvider& s) override;
  void Save(const std::string& key, SettingsProvider& s) override;
  void Delete(const std::string& key, SettingsProvider& s) override;

 private:
  std::string PathFor(const std::string& key) const;
  std::string folder_;
};

}  // namespace Engine
