#include "game/core/porting/PlatformBackends.h"

#include "engine/core/Log.h"
#include "engine/nrbf/Base64.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "engine/routines/Waits.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"

namespace Porting {

std::string PlatformBase::filePath;

std::vector<uint8_t> SaveStream::Write(const Engine::Nrbf::Value& data) { return Engine::Nrbf::Write(data); }

std::optional<Engine::Nrbf::Value> SaveStream::Read(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "the save is empty";
    return std::nullopt;
  }
  auto result = Engine::Nrbf::Read(bytes);
  if (!result) {
    error = result.error;
    return std::nullopt;
  }
  if (result.value->kind() != Engine::Nrbf::Kind::Dictionary) {
    error = fmt::format("the save's root is a {}, not a dictionary", Engine::Nrbf::KindName(result.value->kind()));
    return std::nullopt;
  }
  return std::move(result.value);
}

SaveManager* SaveStream::Store() { return GameServices::SaveManager; }

// ---- phone ------------------------------------------------------------------------------------
AndroidPlatform::AndroidPlatform(std::string preferencesFile) : prefsFile_(std::move(preferencesFile)) {}

Engine::Preferences& AndroidPlatform::preferences() {
  if (!prefs_)
    prefs_ = std::make_unique<Engine::Preferences>(prefsFile_.empty() ? Engine::Preferences::DefaultFilePath()
                                                                      : prefsFile_);
  return *prefs_;
}

void AndroidPlatform::AwakeMe() { filePath = kSaveKey; }

Engine::Routine AndroidPlatform::Save() {
  co_await Engine::NextFrame();
  (void)WriteNow();
}

bool AndroidPlatform::WriteNow() {
  SaveManager* store = SaveStream::Store();
  if (!store) return false;
  auto& prefs = preferences();
  prefs.SetString(kSaveKey, Engine::Base64::Encode(SaveStream::Write(store->data)));
  if (prefs.Save()) return true;
  Engine::Log::Error("Save not written to the preferences; the next save tries again");
  return false;
}

void AndroidPlatform::Load() {
  SaveManager* store = SaveStream::Store();
  if (!store) return;
  auto& prefs = preferences();
  const std::string text = prefs.GetString(kSaveKey, "");
  std::string error;
  std::optional<Engine::Nrbf::Value> loaded;
  if (auto bytes = Engine::Base64::Decode(text))
    loaded = SaveStream::Read(*bytes, error);
  else
    error = "the stored text is not valid Base64";
  if (loaded) {
    store->data = std::move(*loaded);
    return;
  }
  if (!text.empty()) {
    // Keep what could not be read so the next save cannot destroy it for good.
    prefs.SetString(kUnreadableKey, text);
    if (!prefs.Save()) Engine::Log::Error("Could not keep the unreadable save under \"{}\"", kUnreadableKey);
  }
  Engine::Log::Error("Save load failed: {}", error);
}

// ---- desktop ----------------------------------------------------------------------------------
void PCPlatform::AwakeMe() { filePath = Engine::DataFolder::Path() + "/data.sav"; }

Engine::Routine PCPlatform::Save() {
  co_await Engine::NextFrame();
  (void)WriteNow();
}

bool PCPlatform::WriteNow() {
  SaveManager* store = SaveStream::Store();
  if (!store) return false;
  // SafeFile replaces the whole file or leaves the old one; it logs the reason of a failure.
  if (Engine::SafeFile::WriteAll(filePath, SaveStream::Write(store->data))) return true;
  Engine::Log::Error("Save not written to {}; the next save tries again", filePath);
  return false;
}

void PCPlatform::Load() {
  SaveManager* store = SaveStream::Store();
  if (!store) return;
  auto bytes = Engine::SafeFile::ReadAll(filePath);
  if (!bytes) {
    Engine::Log::Info("No save read from {}: the file is missing or cannot be opened", filePath);
    return;
  }
  std::string error;
  if (auto loaded = SaveStream::Read(*bytes, error)) {
    store->data = std::move(*loaded);
    return;
  }
  const std::string keep = filePath + kUnreadableSuffix;
  if (!Engine::SafeFile::WriteAll(keep, *bytes)) Engine::Log::Error("Could not keep the unreadable save as {}", keep);
  Engine::Log::Error("Save {} could not be read ({}); kept as {} and starting with an empty store", filePath, error,
                     keep);
}

}  // namespace Porting
