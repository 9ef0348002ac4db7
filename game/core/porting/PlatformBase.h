#pragma once
// The platform back-end: where the save lives and how it is read and written, plus the
// platform requests (achievements, virtual keyboard). One implementation per target.
#include <functional>
#include <string>

#include "engine/routines/Routine.h"

namespace Porting {

class PlatformBase {
 public:
  virtual ~PlatformBase() = default;

  /// Where the save lives: a preference key or a file path; set by the back-end's AwakeMe.
  static std::string filePath;

  virtual bool SaveLoaded() const { return true; }
  virtual void Init() {}
  virtual void AwakeMe() {}
  virtual void StartMe() {}
  virtual void UpdateMe() {}
  /// Writes the save store one frame from now (the routine waits a frame first).
  virtual Engine::Routine Save() = 0;
  /// Serialises the save store now and hands it to storage, whose write and flush run off
  /// the main thread; false (and logged) when it cannot be written. Used by Save and to
  /// write a pending save when the application quits.
  virtual bool WriteNow() { return false; }
  /// Blocks until every write handed to storage is on disk, logging those that failed.
  virtual void Flush() {}
  /// Reads the whole save store, replacing what it held; failures are logged and keep it.
  virtual void Load() {}
  virtual void OnDestroy() {}
  virtual void UnlockAchievement(const std::string& /*achievementId*/) {}
  virtual void ShowVirtualKeyboard(const std::string& /*titleText*/, const std::string& /*descriptionText*/,
                                   const std::string& /*defaultText*/, unsigned /*maxTextLength*/,
                                   std::function<void(std::string)> /*onOperationFinished*/) {}
};

/// Forwards achievement unlocks to the back-end.
class AchievementManager {
 public:
  explicit AchievementManager(PlatformBase* platform) : currentPlatform(platform) {}
  void UnlockAchievement(const std::string& achievementId) {
    if (currentPlatform) currentPlatform->UnlockAchievement(achievementId);
  }
  PlatformBase* currentPlatform;
};

/// Forwards system requests to the back-end.
class SystemManager {
 public:
  explicit SystemManager(PlatformBase* platform) : currentPlatform(platform) {}
  void ShowVirtualKeyboard(const std::string& titleText, const std::string& descriptionText,
                           const std::string& defaultText, unsigned maxTextLength,
                           std::function<void(std::string)> onOperationFinished) {
    if (currentPlatform)
      currentPlatform->ShowVirtualKeyboard(titleText, descriptionText, defaultText, maxTextLength,
                                           std::move(onOperationFinished));
  }
  PlatformBase* currentPlatform;
};

}  // namespace Porting
