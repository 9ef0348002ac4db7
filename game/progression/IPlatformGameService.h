#pragma once
// The platform game service as the achievement middlemen report to it: sign-in, the current
// user, reveal and unlock by store identifier, and counters. Requests are fire-and-forget.
// A component provides it in its world's service registry while it exists.
#include <string>

class IPlatformGameService {
 public:
  virtual ~IPlatformGameService() = default;
  /// Asks the service to sign the player in; the answer may come later.
  virtual void Authenticate() = 0;
  /// A signed-in local user exists.
  virtual bool IsAuthenticated() const = 0;
  /// The signed-in user's identifier; empty when nobody is signed in.
  virtual std::string CurrentUserId() const = 0;
  virtual void RevealAchievement(const std::string& id) = 0;
  virtual void UnlockAchievement(const std::string& id) = 0;
  /// Whether the service already holds `id` as unlocked.
  virtual bool IsAchievementUnlocked(const std::string& id) const = 0;
  virtual void ReportStat(const std::string& name, double value) = 0;
};
