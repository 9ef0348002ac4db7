#pragma once
// The two back-ends: the phone keeps the save as Base64 text in its preferences under
// "SaveData"; the desktop keeps it as the file "data.sav" in the player's data folder.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/nrbf/Value.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/storage/FileGuard.h"
#include "engine/storage/Preferences.h"
#include "game/core/porting/PlatformBase.h"

namespace Porting {

class SaveManager;

/// Shared by both back-ends: the stream form of the store and its checks.
struct SaveStream {
  static std::vector<uint8_t> Write(const Engine::Nrbf::Value& data);
  /// The store in `bytes`, or none with `error` set (damaged stream, root not a dictionary).
  [[nodiscard]] static std::optional<Engine::Nrbf::Value> Read(const std::vector<uint8_t>& bytes, std::string& error);
  /// The store the back-ends read into and write from (the services' save store).
  static SaveManager* Store();
};

class AndroidPlatform : public PlatformBase {
 public:
  static constexpr const char* kSaveKey = "SaveData";
  /// The key a save that could not be read is kept under before it can be overwritten;
  /// older kept saves move to the same key followed by ".1", ".2", ... (a few are kept).
  static constexpr const char* kUnreadableKey = "SaveData.unreadable";

  /// Preferences in the data folder unless a file is given (tests).
  explicit AndroidPlatform(std::string preferencesFile = {});
  void AwakeMe() override;
  void UpdateMe() override;
  Engine::Routine Save() override;
  bool WriteNow() override;
  void Flush() override;
  void Load() override;
  Engine::Preferences& preferences();

 private:
  void ReportWrites();
  std::string prefsFile_;
  std::unique_ptr<Engine::Preferences> prefs_;
  Engine::BackgroundWriter writer_;
};

class PCPlatform : public PlatformBase {
 public:
  /// A save that could not be read is kept as this file beside it; older kept saves move
  /// to ".unreadable.1", ".unreadable.2", ... (Engine::SafeFile::kKeptCopies in all).
  static constexpr const char* kUnreadableSuffix = ".unreadable";
  void AwakeMe() override;
  void UpdateMe() override;
  Engine::Routine Save() override;
  bool WriteNow() override;
  void Flush() override;
  void Load() override;
  /// Whether this run leaves the save file alone: it exists but could not be read, or it
  /// was damaged and could not be kept aside.
  bool WritesBlocked() const { return guard_.WritesBlocked(); }

 private:
  void ReportWrites();
  Engine::FileGuard guard_;
  Engine::BackgroundWriter writer_;
};

}  // namespace Porting
