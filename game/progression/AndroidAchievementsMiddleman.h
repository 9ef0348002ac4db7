#pragma once
// The phone's middleman: every unlock is stored locally first, then revealed and unlocked on
// the platform game service by its store identifier when a user is signed in.
#include <memory>
#include <vector>

#include "game/progression/AchievementsAPI_Middleman.h"

class Achievement;

class AndroidAchievementsMiddleman : public AchievementsAPI_Middleman {
 public:
  using AchievementsAPI_Middleman::AchievementsAPI_Middleman;

  bool Initialized() override;
  bool TryGetAchievementUnlocked(const std::string& name, bool& outStatus) override;
  bool TryUnlockAchievement(const std::string& name) override;
  bool TryUnlockAchievementPlatform(const std::string& name) override;
  bool TrySetStat(const std::string& name, int status) override;
  std::optional<std::string> GetUser(bool& outLocalOnly) override;
  bool PlatformHasUnlocked(const std::string& name) override;

  /// The store identifier of one of the 26 platform names (exact match), else "0".
  static std::string GetAchievementIdFromName(const std::string& name);
};

/// The desktop's middleman: the base store, reporting unlocks and counters to the local
/// reporting service (by platform name) as the phone reports to its platform.
class DesktopAchievementsMiddleman : public AchievementsAPI_Middleman {
 public:
  using AchievementsAPI_Middleman::AchievementsAPI_Middleman;
  bool Initialized() override;
  bool TryUnlockAchievement(const std::string& name) override;
  bool TryUnlockAchievementPlatform(const std::string& name) override;
  bool TrySetStat(const std::string& name, int status) override;
  bool PlatformHasUnlocked(const std::string& name) override;
};

/// A middleman for trying rules by hand; nothing creates it.
class TestAchievementMiddleman : public AchievementsAPI_Middleman {
 public:
  using AchievementsAPI_Middleman::AchievementsAPI_Middleman;
  bool useDebugUnlocks = false;
  std::vector<std::shared_ptr<Achievement>> unlocked;
  bool mockSuccess = true;
  bool useDebugUser = false;
  std::string testUser = "-1Default";
  bool localUser = false;
  bool normalLocal = false;

  std::string User() override { return useDebugUser ? testUser : AchievementsAPI_Middleman::User(); }
  bool LocalUser() const override { return useDebugUser ? localUser : normalLocal; }
  void SetLocalUser(bool value) override { normalLocal = value; }
  bool TryGetAchievementUnlocked(const std::string& name, bool& outStatus) override;
};
