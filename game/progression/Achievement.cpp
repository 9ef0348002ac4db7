/*
 * Keeps one achievement's unlocked state in a cache and sends its unlock to the manager of the
 * running world. HasStatus fills the cache, and Unlock, Unlocked and LogUnlocked go through it
 * first, while UnlockIfNeeded looks at the cache alone and leaves the rest to Unlock.
 */
#include "game/progression/Achievement.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/progression/AchievementManager.h"

ENGINE_REGISTER_CLASS(Achievement, "Achievement");

namespace {
// The manager of the world that runs now: achievements are shared data, not world objects.
AchievementManager* Manager() { return Engine::ServiceRegistry::Find<AchievementManager>(nullptr); }
}  // namespace

void Achievement::VisitFields(Engine::FieldVisitor& v) {
  v.Field("nameInAPI", nameInAPI);
  v.Field("blockFromUse", blockFromUse);
}

bool Achievement::HasStatus() {
  // all_of is true for an empty range, so an empty name counts as blank too. The unsigned char
  // parameter matters because isspace is undefined for negative values.
  if (std::all_of(nameInAPI.begin(), nameInAPI.end(), [](unsigned char c) { return std::isspace(c); })) return false;
  if (!unlocked) {
    bool status = false;
    // No manager yet: nothing is known, so nothing is cached.
    if (AchievementManager* m = Manager()) unlocked = m->TryGetAchievementUnlocked(nameInAPI, status) && status;
  }
  // True means the name is usable, not that the state is known: without a manager the cache is
  // still empty, which is why callers read it with value_or(false).
  return true;
}

void Achievement::UnlockIfNeeded() {
  if (!unlocked.value_or(false)) Unlock();
}

void Achievement::Unlock() {
  if (blockFromUse) {
    Engine::Log::Info("Achievements: Try to unlock {}, but it's blocked, it will not be unlocked", name());
    return;
  }
  Engine::Log::Info("Achievements: Try to unlock {}", name());
  if (!HasStatus()) return;
  if (unlocked.value_or(false)) {
    Engine::Log::Info("Achievements: Try to unlock {}- already unlocked!", name());
    return;
  }
  AchievementManager* m = Manager();
  const bool success = m && m->TryUnlockAchievement(nameInAPI);
  unlocked = true;
  std::string backup = "Not needed";
  if (!success) {
    // Starts as false, so the log shows "False" when there is no manager to ask.
    bool status = false;
    if (m) m->TryGetAchievementUnlocked(nameInAPI, status);
    backup = status ? "True" : "False";
  }
  Engine::Log::Info("Achievements: Sent request to unlock {}, success: {}, backup: {}", name(), success ? "True" : "False",
                    backup);
}

void Achievement::LogUnlocked() {
  const char* state = "null";
  if (HasStatus()) state = unlocked.value_or(false) ? "unlocked" : "locked";
  Engine::Log::Info("Achievement {} is unlocked = {}", name(), state);
}
