/*
 * Adds reporting to a platform game service on top of the base save store. Phone and desktop
 * unlocks and whole-number counters go to the store first and to the service second, so a missing
 * service cannot lose them. The phone reports only for a signed-in user and translates names into
 * store identifiers; the desktop needs just a service and passes names unchanged. The test variant
 * reports nothing and can overlay a list of unlocked achievements on the stored flags.
 */
#include "game/progression/AndroidAchievementsMiddleman.h"

#include <array>
#include <cctype>

#include "engine/core/Log.h"
#include "game/progression/Achievement.h"
#include "game/progression/IPlatformGameService.h"

namespace {
// The order is part of the identifiers: index 0, "ACH_STAGE_1", becomes "brawler.ach.1" and index
// 15, "ACH_KILL_1", becomes "brawler.ach.16". Inserting or moving an entry renumbers those after
// it, so new names belong at the end.
constexpr std::array<const char*, 26> kPlatformNames = {
    "ACH_STAGE_1",        "ACH_STAGE_2",       "ACH_STAGE_3",         "ACH_STAGE_4",       "ACH_STAGE_5",
    "ACH_STAGE_6",        "ACH_STAGE_7",       "ACH_STAGE_NIGHTMARE", "ACH_STAGE_NO_HIT",  "ACH_FINISH_ANY",
    "ACH_FINISH_HARD",    "ACH_FINISH_VAVA",   "ACH_FINISH_ZEZIZ",    "ACH_FINISH_DUZO_HUA", "ACH_FINISH_LIU_VEDADE",
    "ACH_KILL_1",         "ACH_KILL_250",      "ACH_KILL_1000",       "ACH_KILL_5000",     "ACH_KILL_BURIED_250",
    "ACH_SPECIAL_100",    "ACH_SPECIAL_250",   "ACH_SCORE_BONUS_1",   "ACH_SCORE_BONUS_2", "ACH_SCORE_TOTAL",
    "ACH_SECRET"};
}  // namespace

std::string AndroidAchievementsMiddleman::GetAchievementIdFromName(const std::string& name) {
  for (size_t i = 0; i < kPlatformNames.size(); ++i)
    if (name == kPlatformNames[i]) {
      // Our store identifiers: "brawler.ach." and the number of the name in the table.
      return "brawler.ach." + std::to_string(i + 1);
    }
  // Numbering starts at 1, so no table entry ever yields this value.
  return "0";
}

bool AndroidAchievementsMiddleman::Initialized() {
  IPlatformGameService* service = Service();
  return service && service->IsAuthenticated();
}

// Both paths return true with the local flag in outStatus. An exception from Initialized() only
// changes which line is logged.
bool AndroidAchievementsMiddleman::TryGetAchievementUnlocked(const std::string& name, bool& outStatus) {
  bool initialized = false;
  try {
    initialized = Initialized();
  } catch (...) {
    TryGetAchievementUnlockedBase(name, outStatus);
    Engine::Log::Info("Achievement {} could not be read from platform, returning backup ({})", name, outStatus);
    return true;
  }
  (void)initialized;
  // The platform is not asked: the local flag is the answer.
  TryGetAchievementUnlockedBase(name, outStatus);
  Engine::Log::Info("Achievement {} could not be read, platform not initialized, returning backup ({})", name, outStatus);
  return true;
}

// The result is that of the platform report. False means it was not reported, while the local flag
// has already been set.
bool AndroidAchievementsMiddleman::TryUnlockAchievement(const std::string& name) {
  AchievementsAPI_Middleman::TryUnlockAchievement(name);
  return TryUnlockAchievementPlatform(name);
}

bool AndroidAchievementsMiddleman::TryUnlockAchievementPlatform(const std::string& name) {
  // An exception from the service becomes a false return, so a failed report does not disturb the
  // caller after the local unlock.
  try {
    if (!Initialized()) return false;
    IPlatformGameService* service = Service();
    const std::string id = GetAchievementIdFromName(name);
    service->RevealAchievement(id);
    service->UnlockAchievement(id);
    return true;
  } catch (...) {
    return false;
  }
}

bool AndroidAchievementsMiddleman::TrySetStat(const std::string& name, int status) {
  AchievementsAPI_Middleman::TrySetStat(name, status);
  // Initialized() is true only when a service was found, which is why Service() is used here
  // without its own test.
  if (Initialized()) Service()->ReportStat(name, status);
  return true;
}

std::optional<std::string> AndroidAchievementsMiddleman::GetUser(bool& outLocalOnly) {
  // Cleared even when there is no answer; in that case User() marks the user as local itself and
  // asks again next time.
  outLocalOnly = false;
  IPlatformGameService* service = Service();
  if (!service || !service->IsAuthenticated()) return std::nullopt;
  return service->CurrentUserId();
}

bool AndroidAchievementsMiddleman::PlatformHasUnlocked(const std::string& name) {
  IPlatformGameService* service = Service();
  // No service gives false here, whereas the base class answers true.
  return service && service->IsAchievementUnlocked(GetAchievementIdFromName(name));
}

bool DesktopAchievementsMiddleman::PlatformHasUnlocked(const std::string& name) {
  IPlatformGameService* service = Service();
  return service && service->IsAchievementUnlocked(name);
}

// Unlike on the phone, a signed-in user is not required.
bool DesktopAchievementsMiddleman::Initialized() { return Service() != nullptr; }

bool DesktopAchievementsMiddleman::TryUnlockAchievement(const std::string& name) {
  AchievementsAPI_Middleman::TryUnlockAchievement(name);
  TryUnlockAchievementPlatform(name);
  // Everything lives in the save store: the unlock holds whether or not it was reported.
  return true;
}

bool DesktopAchievementsMiddleman::TryUnlockAchievementPlatform(const std::string& name) {
  IPlatformGameService* service = Service();
  if (!service) return false;
  service->RevealAchievement(name);
  service->UnlockAchievement(name);
  return true;
}

bool DesktopAchievementsMiddleman::TrySetStat(const std::string& name, int status) {
  AchievementsAPI_Middleman::TrySetStat(name, status);
  if (IPlatformGameService* service = Service()) service->ReportStat(name, status);
  return true;
}

bool TestAchievementMiddleman::TryGetAchievementUnlocked(const std::string& name, bool& outStatus) {
  TryGetAchievementUnlockedBase(name, outStatus);
  if (!useDebugUnlocks) return true;
  // The list can only turn a false flag into true. With mockSuccess false, a listed name still
  // sets outStatus to true but the call returns false, which imitates a failed query.
  if (!outStatus)
    for (const auto& a : unlocked)
      if (a && a->NameInAPI() == name) outStatus = true;
  return mockSuccess;
}
