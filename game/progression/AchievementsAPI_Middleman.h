#pragma once
// The store of achievement flags and counters. The base keeps everything in the save store:
// per achievement a map from user identifier to an unlocked flag, per counter one number.
// Platform middlemen derive from it and add reporting to the platform game service.
#include <optional>
#include <string>

namespace Engine {
class Component;
}
namespace Porting {
class SaveManager;
}
class IPlatformGameService;

class AchievementsAPI_Middleman {
 public:
  static constexpr const char* ACHIEVEMENT = "ACHIEVEMENT_";
  static constexpr const char* LOCAL = "@Local";
  static constexpr const char* STATS = "STATS_";

  /// `store` is the run's save store (none: every read misses, writes are dropped); `owner`
  /// is the manager whose world holds the platform game service.
  AchievementsAPI_Middleman(Porting::SaveManager* store, const Engine::Component* owner);
  virtual ~AchievementsAPI_Middleman() = default;

  std::string user;

  /// The cached user; the first answer is kept, even an empty one.
  virtual std::string User();
  virtual void SetUser(std::string value) {
    user = std::move(value);
    userKnown_ = true;
  }
  virtual bool LocalUser() const { return localUser_; }
  virtual void SetLocalUser(bool value) { localUser_ = value; }
  virtual bool Initialized() { return true; }
  virtual bool AchievementsInitialized() { return true; }
  virtual bool TryGetAchievementUnlocked(const std::string& name, bool& outStatus);
  virtual bool TryUnlockAchievement(const std::string& name);
  virtual bool TryUnlockAchievementPlatform(const std::string& name);
  virtual bool TryGetStat(const std::string& name, float& outStatus);
  virtual bool TrySetStat(const std::string& name, float status);
  virtual bool TryGetStat(const std::string& name, int& outStatus);
  virtual bool TrySetStat(const std::string& name, int status);
  /// The platform's current user; none when it gives no answer. `outLocalOnly`: the answer
  /// is the local marker, not a platform user.
  virtual std::optional<std::string> GetUser(bool& outLocalOnly);

  /// Whether the platform already holds `name` as unlocked; true when there is no platform.
  virtual bool PlatformHasUnlocked(const std::string& name) { (void)name; return true; }

  bool TryGetAchievementUnlockedBase(const std::string& name, bool& outStatus);
  /// The local flag of `name`.
  bool CheckBackup(const std::string& name);
  /// The flag `name` got while nobody was signed in ("@Local"), when a platform user is
  /// signed in now: an unlock of a signed-out run that the platform may never have heard of.
  bool CheckSignedOutBackup(const std::string& name);
  Porting::SaveManager* Store() const { return store_; }

 protected:
  /// The platform game service of the owner's world, or none.
  IPlatformGameService* Service() const;
  /// The user as log lines may show it: a platform identifier is never written to the log.
  std::string UserForLog();
  /// Stores `value` under `key`: written at once in the menus, at the next scene change
  /// during a stage.
  template <class T>
  void StoreStat(const std::string& key, T value);

  Porting::SaveManager* store_;
  const Engine::Component* owner_;
  bool localUser_ = false;
  bool userKnown_ = false;
};
