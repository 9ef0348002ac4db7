#pragma once
// The desktop's stand-in for a platform game service: the player is signed in as soon as the
// game asks, and every reveal, unlock and counter reported is kept in a text file of the data
// folder ("achievements.txt") that the player can read, or list with `brawler --achievements`.
#include <map>
#include <set>
#include <string>

#include "engine/scene/Component.h"
#include "game/progression/IPlatformGameService.h"

class LocalAchievementsService : public Engine::Component, public IPlatformGameService {
 public:
  ENGINE_CLONEABLE(LocalAchievementsService)
  static constexpr const char* kFileName = "achievements.txt";

  /// The identifier the signed-in player has on this service.
  std::string userId = "LocalPlayer";
  /// Sign the player in when asked (a service that refuses stays signed out).
  bool acceptSignIn = true;

  void Authenticate() override;
  bool IsAuthenticated() const override { return authenticated_; }
  std::string CurrentUserId() const override { return authenticated_ ? userId : std::string(); }
  void RevealAchievement(const std::string& id) override;
  void UnlockAchievement(const std::string& id) override;
  bool IsAchievementUnlocked(const std::string& id) const override { return unlocked_.count(id) > 0; }
  void ReportStat(const std::string& name, double value) override;
  /// Signs the player out (a lost connection); reports are refused until the next sign-in.
  void SignOut() { authenticated_ = false; }

  /// The file's text for the reveals, unlocks and counters in `path`; empty when there is none.
  static std::string Listing(const std::string& path);
  /// Where the file lives: the data folder's "achievements.txt".
  static std::string FilePath();

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void Read();
  /// Writes the file when something changed (once a frame at most).
  void WriteIfChanged();
  bool dirty_ = false;
  bool authenticated_ = false;
  std::set<std::string> revealed_, unlocked_;
  std::map<std::string, double> stats_;
};

/// Signs the player in to the platform game service when it starts.
class PlatformSignIn : public Engine::Component {
 public:
  ENGINE_CLONEABLE(PlatformSignIn)
  void Start() override;
  /// The service's answer; nothing follows from it.
  void ProcessAuthentication(bool status) { (void)status; }
};

/// The other phone platform's start-up: it only obtains that platform's shared game-service
/// instance; signing in is left to the platform itself.
class PlatformGameServiceInstance : public Engine::Component {
 public:
  ENGINE_CLONEABLE(PlatformGameServiceInstance)
  void Start() override;
  /// The shared instance, once started; none when the world has no game service.
  IPlatformGameService* Instance() const { return instance_; }

 private:
  IPlatformGameService* instance_ = nullptr;
};

/// A rich-presence key for platforms that show one; it does nothing.
class SetRichPresence : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SetRichPresence)
  std::string key;
  void VisitFields(Engine::FieldVisitor& v) override;
};
