/*
 * Passes unlocks and counters to a middleman chosen by platform and repeats unlock reports that
 * did not get through. Within a run, TryUnlockAchievement queues a name while the service is away,
 * and Update sends the queue once it is back. Across runs, the routine begun in Start waits for
 * the middleman and then compares the local record with the platform. Without a middleman the
 * TryGet and TrySet calls just answer false.
 */
#include "game/progression/AchievementManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/PlatformBackends.h"
#include "game/progression/AndroidAchievementsMiddleman.h"

ENGINE_REGISTER_CLASS(AchievementManager, "AchievementManager");

// A copy (a template's instance) makes its own middleman when it wakes.
AchievementManager::AchievementManager(const AchievementManager& o)
    : Core::Singleton<AchievementManager>(o), allAchievements(o.allAchievements) {}

void AchievementManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("allAchievements", allAchievements);
}

void AchievementManager::Init() {
  // SetMiddleman raises the same flag for a non-null middleman, so one handed over before Awake is
  // kept.
  if (initialized) return;
  initialized = true;
  Porting::SaveManager* store = Porting::GameServices::SaveManager;
  // dynamic_cast of a null pointer gives null, so with no current platform the desktop middleman
  // is chosen.
  if (dynamic_cast<Porting::AndroidPlatform*>(Porting::GameServices::currentPlatform))
    middleman = std::make_unique<AndroidAchievementsMiddleman>(store, this);
  else
    middleman = std::make_unique<DesktopAchievementsMiddleman>(store, this);
}

void AchievementManager::Awake() {
  Singleton::Awake();
  if (IsDestroyRequested()) return;
  Init();
  if (!world()->services().Get<AchievementManager>()) world()->services().Provide<AchievementManager>(this);
}

void AchievementManager::Start() { StartRoutine(CheckBackupsAchievements(Engine::Ref<AchievementManager>(this))); }

void AchievementManager::OnDestroy() {
  world()->services().Withdraw<AchievementManager>(this);
  Singleton::OnDestroy();
}

bool AchievementManager::TryUnlockAchievement(const std::string& name) {
  if (!middleman) return false;
  // Asked before the unlock, so queueing depends on the state the request met, even if the service
  // returns during the call. The unlock can succeed while the service is away; the queue entry
  // keeps that result so the event is not raised a second time later.
  const bool reachable = middleman->Initialized();
  const bool success = middleman->TryUnlockAchievement(name);
  if (success) OnAchievementUnlocked.Invoke();
  // The reporting service is away: the unlock is reported when it is back.
  if (!reachable && std::none_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.name == name; }))
    pending_.push_back({name, success});
  return success;
}

void AchievementManager::Update() {
  if (!pending_.empty()) ReportPending();
}

void AchievementManager::ReportPending() {
  if (!middleman || !middleman->Initialized()) return;
  std::vector<Pending> owed;
  // The loop walks its own copy because pending_ can grow meanwhile: failed reports go back into
  // it, and a listener of the event may unlock something else. Growing the vector being walked
  // would invalidate the iterators.
  owed.swap(pending_);
  for (const Pending& p : owed) {
    // The platform is asked first, so an unlock it already holds is settled without sending it
    // again.
    if (middleman->PlatformHasUnlocked(p.name) || middleman->TryUnlockAchievementPlatform(p.name)) {
      // The unlock was never counted as a success: it counts now, once.
      if (!p.eventRaised) OnAchievementUnlocked.Invoke();
    } else {
      // Stays owed with its eventRaised mark unchanged, and the next Update tries again.
      pending_.push_back(p);
    }
  }
}

bool AchievementManager::TryGetAchievementUnlocked(const std::string& name, bool& outStatus) {
  outStatus = false;
  return middleman && middleman->TryGetAchievementUnlocked(name, outStatus);
}
bool AchievementManager::TryGetStat(const std::string& name, int& outValue) {
  // Preset so the caller has a defined value even without a middleman; the int form of TryReplace
  // builds on this -1.
  outValue = -1;
  return middleman && middleman->TryGetStat(name, outValue);
}
bool AchievementManager::TryGetStat(const std::string& name, float& outValue) {
  outValue = -1;
  return middleman && middleman->TryGetStat(name, outValue);
}
bool AchievementManager::TrySetStat(const std::string& name, int value) { return middleman && middleman->TrySetStat(name, value); }
bool AchievementManager::TrySetStat(const std::string& name, float value) {
  return middleman && middleman->TrySetStat(name, value);
}
bool AchievementManager::IsMiddlemanInitialized() { return middleman && middleman->Initialized(); }
bool AchievementManager::MiddlemanAchievementsInitialized() { return middleman && middleman->AchievementsInitialized(); }

bool AchievementManager::IsReady(const Engine::Component* near) {
  auto* m = Engine::ServiceRegistry::Find<AchievementManager>(near);
  return m && m->IsMiddlemanInitialized() && m->MiddlemanAchievementsInitialized();
}

bool AchievementManager::TryReplace(int value, const std::string& name, int& outOldValue) {
  // The result is not tested here. If a failed read leaves the preset -1, any value from 0 up is
  // greater and gets written, so a first value of 0 is stored too.
  TryGetStat(name, outOldValue);
  if (value <= outOldValue) return false;
  TrySetStat(name, value);
  return true;
}

bool AchievementManager::TryReplace(float value, const std::string& name, float& outOldValue) {
  // A counter never stored stays unwritten in the float form.
  if (!TryGetStat(name, outOldValue) || value <= outOldValue) return false;
  TrySetStat(name, value);
  return true;
}

// Static and holding a Ref, because the manager may be destroyed between two frames; it is looked
// up again after each wait instead of being used through a stale pointer.
Engine::Routine AchievementManager::CheckBackupsAchievements(Engine::Ref<AchievementManager> manager) {
  while (manager.Get() && !IsReady(manager.Get())) co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  if (AchievementManager* m = manager.Get()) m->CheckBackupsAchievementsLocal();
}

void AchievementManager::CheckBackupsAchievementsLocal() {
  // typeid on the dereferenced pointer gives the object's real type, so only the plain base
  // middleman stops here and classes derived from it go on. The null test must come first, as
  // typeid would throw on a null pointer.
  if (!middleman || typeid(*middleman) == typeid(AchievementsAPI_Middleman)) {
    Engine::Log::Info("Achievements saved locally, no need to check backup");
    return;
  }
  int tried = 0, corrected = 0;
  for (const auto& a : allAchievements) {
    if (!a || a->NameInAPI().empty()) continue;
    const std::string& name = a->NameInAPI();
    // Unlocked here but not on the platform: a report lost in an earlier run, also one made
    // while the player was signed out (kept under the local marker, not this user).
    const bool mine = middleman->CheckBackup(name);
    if (!mine && !middleman->CheckSignedOutBackup(name)) continue;
    // Only unlocks missing on the platform are sent and counted. Of three found locally, with one
    // already there and one of the other two accepted, tried ends at 2 and corrected at 1. The
    // qualified base call further down skips a derived override.
    bool reported = middleman->PlatformHasUnlocked(name);
    if (!reported) {
      ++tried;
      reported = middleman->TryUnlockAchievementPlatform(name);
      if (reported) ++corrected;
    }
    // The signed-in user holds it now too, so it is not corrected again in the next run.
    if (reported && !mine) middleman->AchievementsAPI_Middleman::TryUnlockAchievement(name);
  }
  Engine::Log::Info("Checked {} achievements, tried to correct {} achivements, corrected {} achievements",
                    allAchievements.size(), tried, corrected);
}
