/*
 * Turns reported game events into persistent counters and unlocks. Kills, supers, charged hits and
 * secrets change a counter that is tested against its targets and written through the achievement
 * manager, while wins, points and bonus results are tested on the spot. Awake offers the object as
 * a service; Start runs a delayed routine that subscribes, counts what is already unlocked, loads
 * the stored totals and then checks the kill targets. Until that load, reports gather in memory
 * only, and Load adds them to the stored totals.
 */
#include "game/progression/AchievementChecks.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/CharacterServices.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"
#include "game/core/scenes/LoadingHints.h"
#include "game/input/SlotManager.h"
#include "game/progression/AchievementManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageSO.h"

ENGINE_REGISTER_CLASS(AchievementChecks, "AchievementChecks");

void AchievementChecks::KillAchievementUnlock::VisitFields(Engine::FieldVisitor& v) {
  v.Field("buried", buried);
  v.Field("killsRequired", killsRequired);
  v.Field("target", target);
}
void AchievementChecks::CountAchievements::VisitFields(Engine::FieldVisitor& v) {
  v.Field("superCount", superCount);
  v.Field("target", target);
}
void AchievementChecks::CharacterFinishedAchievement::VisitFields(Engine::FieldVisitor& v) {
  v.Field("character", character);
  v.Field("achievement", achievement);
}
void AchievementChecks::ScoreLevelAchievement::VisitFields(Engine::FieldVisitor& v) {
  v.Field("stage", stage);
  v.Field("score", score);
  v.Field("achievement", achievement);
}

void AchievementChecks::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("killAchievements", killAchievements);
  v.Field("finishAny", finishAny);
  v.Field("finishHard", finishHard);
  v.Field("stageNightmare", stageNightmare);
  v.Field("stageNoHit", stageNoHit);
  v.Field("unlockAllAchievements", unlockAllAchievements);
  v.Field("charactersFinish", charactersFinish);
  v.Field("scoreLevel", scoreLevel);
  v.Field("scoreFinishAchievement", scoreFinishAchievement);
  v.Field("whackAMoleAchievement", whackAMoleAchievement);
  v.Field("whackAMoleCount", whackAMoleCount);
  v.Field("bowlingAchievement", bowlingAchievement);
  v.Field("bowlingPower", bowlingPower);
  v.Field("scoreFinish", scoreFinish);
  v.Field("specialAchievements", specialAchievements);
  v.Field("chargedAchievements", chargedAchievements);
  v.Field("secretAchievement", secretAchievement);
  v.Field("killHint", killHint);
  v.Field("debug", debug);
  v.Field("loadDelay", loadDelay);
}

namespace {
void UnlockIfNeeded(const std::shared_ptr<Achievement>& a) {
  if (a) a->UnlockIfNeeded();
}
// Builds the callback both for registering and for removing, so target, function and name are the
// same in the two calls.
Engine::Callback<> WasHitReset(AchievementChecks* self, void (AchievementChecks::*fn)()) {
  return Engine::Callback<>(self, fn, "ResetWasHit");
}
}  // namespace

void AchievementChecks::Awake() {
  Singleton::Awake();
  // An object already marked for destruction must not offer itself as a service.
  if (IsDestroyRequested()) return;
  // A provider already in place (a test's, a second copy's) keeps its slot.
  auto& r = world()->services();
  if (!r.Get<Core::IAchievementChecks>()) r.Provide<Core::IAchievementChecks>(this);
  if (!r.Get<Core::IAchievementCounters>()) r.Provide<Core::IAchievementCounters>(this);
  if (!r.Get<AchievementChecks>()) r.Provide<AchievementChecks>(this);
}

void AchievementChecks::Start() { StartRoutine(StartUp()); }

void AchievementChecks::OnDestroy() {
  // The two flags record what StartUp got done. The object can be destroyed during the load delay,
  // and then there is nothing to take back.
  if (AchievementManager* m = Manager(); m && subscribed_) m->OnAchievementUnlocked.RemoveTarget(this);
  if (hooked_ && Core::StageChangeRegistry::HasInstance())
    Core::StageChangeRegistry::Instance()->RemoveFromOnStageStart(WasHitReset(this, &AchievementChecks::ResetWasHit), 100,
                                                                  false);
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

void AchievementChecks::OnApplicationQuit() {
  Singleton::OnApplicationQuit();
  if (Porting::SaveManager* store = Porting::GameServices::SaveManager) {
    store->Save();
    store->Flush();
  }
}

AchievementManager* AchievementChecks::Manager() const { return Engine::ServiceRegistry::Find<AchievementManager>(this); }

Engine::Routine AchievementChecks::StartUp() {
  co_await Engine::WaitForSeconds(loadDelay);
  if (AchievementManager* m = Manager()) {
    m->OnAchievementUnlocked.Add(Engine::Callback<>(this, &AchievementChecks::OnUnlocked, "OnUnlocked"));
    subscribed_ = true;
  }
  if (Core::StageChangeRegistry::HasInstance()) {
    Core::StageChangeRegistry::Instance()->RegisterOnStageStart(WasHitReset(this, &AchievementChecks::ResetWasHit), 100);
    hooked_ = true;
  }
  // Counted before the kill checks below, since each unlock they cause adds one through OnUnlocked
  // and is compared with the total; both numbers have to be filled by then.
  CountAchievementsFull();
  Load();
  // The merged totals can pass a target that no single report saw. With 95 kills stored and 5 made
  // during the delay, the total of 100 first exists here.
  TryKillEntries(killCount, false);
  TryKillEntries(killCountBuried, true);
}

void AchievementChecks::CountAchievementsFull() {
  AchievementManager* m = Manager();
  allCount = m ? static_cast<int>(m->AllAchievements().size()) : 0;
  unlockedCount = 0;
  if (m)
    for (const auto& a : m->AllAchievements())
      if (a && a->Unlocked()) ++unlockedCount;
}

void AchievementChecks::Load() {
  AchievementManager* m = Manager();
  // A missing manager, a failed read and a negative value all become 0, so the -1 the manager
  // presets for a failed read never reaches a counter.
  auto read = [&](const char* name) {
    int value = 0;
    if (!m || !m->TryGetStat(name, value) || value < 0) value = 0;
    return value;
  };
  // Remembered before loaded_ is set, and loaded_ is set before the merges, because StoreCounter
  // writes nothing while it is false.
  const bool first = !loaded_;
  loaded_ = true;
  // Before the first load the counters hold only what was reported since start-up.
  auto merge = [&](int& counter, const char* name) {
    // On the first load 120 stored and 5 early give 125, which is written back. On a later load
    // early is 0, so the counter simply takes the stored value and nothing is added twice.
    const int stored = read(name);
    const int early = first ? counter : 0;
    counter = stored + early;
    if (early > 0) StoreCounter(name, counter);
  };
  merge(killCount, KILL_COUNT);
  merge(killCountBuried, KILL_COUNT_BURIED);
  merge(superCount, SUPER_COUNT);
  merge(chargedCount, CHARGED_COUNT);
  const int storedSecrets = read(SECRETS_UNLOCKED);
  // Secrets are flags, so they are joined with OR and not added: Sewers stored and found again
  // early stays 1, while a sum would give 2, the flag of Fake.
  const int secrets = first ? (storedSecrets | secretsUnlocked) : storedSecrets;
  const bool secretsChanged = secrets != storedSecrets;
  secretsUnlocked = secrets;
  if (secretsChanged) StoreCounter(SECRETS_UNLOCKED, secretsUnlocked);
  SetKillHint();
}

void AchievementChecks::StoreCounter(const char* name, int value) {
  // Held back until the stored totals are read: an early write would replace them.
  if (!loaded_) return;
  if (AchievementManager* m = Manager()) m->TrySetStat(name, value);
}

void AchievementChecks::SetKillHint() {
  if (killHint) killHint->SetLocalVariable("Kill_Count", killCount);
}

// Tests every open entry of one kind against the given total. The comparison is "at least", so a
// target that was skipped over is still met by a later, higher total.
void AchievementChecks::TryKillEntries(int kills, bool buried) {
  for (auto& e : killAchievements) {
    if (e.unlocked || e.buried != buried || kills < e.killsRequired) continue;
    if (!e.target) continue;
    e.target->Unlock();
    // The entry is closed only when the achievement reports itself unlocked. One that is blocked
    // from use stays open and is tried again on the next matching kill.
    if (e.target->Unlocked()) e.unlocked = true;
  }
}

void AchievementChecks::RecordKill(bool isBuried) {
  ++killCount;
  SetKillHint();
  StoreCounter(KILL_COUNT, killCount);
  if (debug) Engine::Log::Error("Achievements: Kill count increased to {}", killCount);
  if (isBuried) {
    ++killCountBuried;
    StoreCounter(KILL_COUNT_BURIED, killCountBuried);
    if (debug) Engine::Log::Error("Achievements: Buried kill count increased to {}", killCountBuried);
  }
  TryKillEntries(isBuried ? killCountBuried : killCount, isBuried);
}

void AchievementChecks::IncrementSuper() {
  ++superCount;
  // Each target at or below the count is sent again on every super; Achievement::Unlock stops at
  // its cache when the achievement is already unlocked.
  for (auto& e : specialAchievements)
    if (e.superCount <= superCount && e.target) e.target->Unlock();
  StoreCounter(SUPER_COUNT, superCount);
  if (debug) Engine::Log::Error("Achievements: Super count increased to {}", superCount);
}

void AchievementChecks::IncrementCharged() {
  if (Core::Character::CharacterMovement::ChaseMode) return;
  ++chargedCount;
  for (auto& e : chargedAchievements)
    if (e.superCount <= chargedCount && e.target) e.target->Unlock();
  StoreCounter(CHARGED_COUNT, chargedCount);
  if (debug) Engine::Log::Error("Achievements: Charged count increased to {}", chargedCount);
}

void AchievementChecks::OnPointsEarned(int points) {
  // Strictly greater: with scoreFinish at 1000, 1000 points do not unlock and 1001 do.
  if (points > scoreFinish) UnlockIfNeeded(scoreFinishAchievement);
}

// Must run while the slots still hold the players of the won stage, since points, characters and
// states are read from their cards.
void AchievementChecks::OnWon(const Core::Stages::StageSO& stageSO) {
  UnlockIfNeeded(stageSO.AchievementOnWon());

  std::vector<UI::SlotManager*> slots = UI::SlotManager::GetSlots(*world());
  auto occupied = [](const UI::SlotManager* s) { return s && s->Card().Slot && !s->Card().Slot->IsFree(); };
  // The best single player decides, not the sum: 300 and 450 points give 450, which meets a score
  // of 450 but not one of 500.
  int best = 0;
  for (const UI::SlotManager* s : slots)
    if (occupied(s)) best = std::max(best, s->Card().Slot->CurrentStagePoints());
  // Stages are compared by address, so an entry matches only if it refers to the very same asset
  // object.
  for (const auto& e : scoreLevel)
    if (e.stage.get() == &stageSO && e.score <= best) UnlockIfNeeded(e.achievement);

  const Difficulty difficulty = Core::Character::IDifficultyService::SelectedOrNormal(this).difficulty;
  if (difficulty == Difficulty::VeryHard) UnlockIfNeeded(stageNightmare);

  if (stageSO.IsLastLevel()) {
    UnlockIfNeeded(finishAny);
    // Hard exactly: the nightmare difficulty has its own achievement.
    if (difficulty == Difficulty::Hard) UnlockIfNeeded(finishHard);
    for (const UI::SlotManager* s : slots) {
      // A character is credited only if its player is in the Spawn state with a character
      // selected; each player's choice is checked, so one win can unlock several entries.
      if (!occupied(s) || s->Card().State != UI::SelectState::Spawn || !s->Card().Selected) continue;
      for (const auto& e : charactersFinish)
        if (e.character == s->Card().Selected) UnlockIfNeeded(e.achievement);
    }
  }
  // wasHit_ covers the current stage, because the stage-start hook set up in StartUp clears it.
  if (!wasHit_ && IsRegularLevel()) UnlockIfNeeded(stageNoHit);
}

bool AchievementChecks::IsRegularLevel() const {
  return !Core::Character::CharacterServices::WhackAMoleMode && !Core::Character::CharacterServices::ZombieBowling;
}

void AchievementChecks::WhackAMoleDeaths(int i) {
  if (i >= whackAMoleCount) UnlockIfNeeded(whackAMoleAchievement);
}

void AchievementChecks::BowlingPower(float power) {
  if (power >= bowlingPower) UnlockIfNeeded(bowlingAchievement);
}

void AchievementChecks::RegisterSecret(SecretIDs secret) {
  // OR makes a repeated find harmless, and None changes nothing.
  secretsUnlocked |= static_cast<int>(secret);
  StoreCounter(SECRETS_UNLOCKED, secretsUnlocked);
  // Used as a mask: Sewers and Fake together are 3, and 3 & 1 is 1, so the achievement unlocks;
  // Fake alone is 2, and 2 & 1 is 0.
  const int real = static_cast<int>(SecretAchievementCount);
  if (debug) Engine::Log::Error("Unlocked secret {}\nCount ({}/{})", static_cast<int>(secret), secretsUnlocked, real);
  // Only the real secrets count: a decoy found on the way never blocks the achievement.
  if ((secretsUnlocked & real) == real) UnlockIfNeeded(secretAchievement);
}

void AchievementChecks::OnUnlocked() {
  ++unlockedCount;
  // The extra one stands for the final achievement itself. With 20 in all, the 19th unlock gives
  // 20 == 19 + 1 and unlocks it; that unlock raises the event again, but 20 == 20 + 1 fails, so
  // the nesting ends.
  if (allCount == unlockedCount + 1) UnlockIfNeeded(unlockAllAchievements);
}

void AchievementChecks::DeleteSave() {
  if (Porting::SaveManager* store = Porting::GameServices::SaveManager) store->DeleteAll();
  // The counters are cleared before Load, because a first load would take what they hold for early
  // reports and write it into the emptied store.
  killCount = killCountBuried = superCount = chargedCount = secretsUnlocked = 0;
  Load();
}
