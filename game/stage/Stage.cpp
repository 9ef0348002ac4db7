/*
 * Steps through a stage with a path id, a section index and a group index, where -1 stands before
 * the first section or group. StageInit sizes the onChangedSection grid and makes the first move;
 * GenerateEnemyPool has to come after it, because StageInit empties the grid. TryToChangeGroup
 * starts the next group or, with groups and enemies gone, ends the section, leaves a secret path
 * or completes the level, while TryToChangeSection advances the section. The game manager, looked
 * up at each use, supplies the players, the living enemies and the transitions.
 */
#include "game/stage/Stage.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/combat/IDyingHandler.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(Stage, "Core.Stages.Stage");

void Stage::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("stageSO", stageSO);
}

void Stage::Awake() {
  // Held as a Component because the Ref needs one; IdleSpawner casts it back. Without an idle
  // spawner it stays null, and the subscribe methods then do nothing.
  idleEnemySpawner = dynamic_cast<Engine::Component*>(GetComponent<IIdleEnemySpawner>());
  world()->services().Provide<Stage>(this);
}

void Stage::OnDestroy() {
  world()->services().Withdraw<Stage>(this);
  if (SceneChanger::HasInstance())
    if (SceneChanger* changer = SceneChanger::Instance()) changer->LastStageSO = stageSO;
}

IGameManager* Stage::GameManager() const { return Engine::ServiceRegistry::Find<IGameManager>(this); }

IIdleEnemySpawner* Stage::IdleSpawner() const { return dynamic_cast<IIdleEnemySpawner*>(idleEnemySpawner.Get()); }

int Stage::SpawnedPlayers() const {
  IGameManager* gm = GameManager();
  CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
  // A missing manager or spawner counts as zero players, which NextSectionGroup takes as a reason
  // not to filter by player count.
  return spawner ? static_cast<int>(spawner->Players().size()) : 0;
}

// ---- where the stage is -------------------------------------------------------------------

const std::vector<std::shared_ptr<StageSectionSO>>* Stage::CurrentPath() const {
  // The path id doubles as the index into paths, so Main (0) has to be the first entry and Secret1
  // (1) the second. A negative id becomes a huge size_t and fails the bound check.
  const size_t p = static_cast<size_t>(currPathID_);
  if (!stageSO || p >= stageSO->paths.size()) return nullptr;
  return &stageSO->paths[p].sections;
}

const StageSectionSO* Stage::CurrentSection() const {
  const auto* path = CurrentPath();
  if (!path || currSectionIdx < 0 || currSectionIdx >= static_cast<int>(path->size())) return nullptr;
  return (*path)[static_cast<size_t>(currSectionIdx)].get();
}

const StageSectionSO* Stage::NextSection() const {
  const auto* path = CurrentPath();
  // From the starting index -1 this gives 0, so section 0 is the next one before any has been
  // entered.
  const int next = currSectionIdx + 1;
  if (!path || next < 0 || next >= static_cast<int>(path->size())) return nullptr;
  return (*path)[static_cast<size_t>(next)].get();
}

const EnemySpawnGroup* Stage::CurrentSectionGroup() const {
  const StageSectionSO* s = CurrentSection();
  if (!s || currGrpIdx < 0 || currGrpIdx >= static_cast<int>(s->enemySpawnsGroup.size())) return nullptr;
  return &s->enemySpawnsGroup[static_cast<size_t>(currGrpIdx)];
}

const EnemySpawnGroup* Stage::NextSectionGroup() const {
  const StageSectionSO* s = CurrentSection();
  const int g = currGrpIdx + 1;
  if (!s || g >= static_cast<int>(s->enemySpawnsGroup.size())) return nullptr;
  const EnemySpawnGroup& group = s->enemySpawnsGroup[static_cast<size_t>(g)];
  const int players = SpawnedPlayers();
  // An empty group still counts as next. Otherwise one spawn within the player count is enough:
  // with minimums of 2 and 3, two players get the group and a single player gets null.
  if (group.enemySpawn.empty() || players == 0) return &group;
  // Kept as designed, though it may surprise: a group that needs more players than are here
  // reads as no next group at all, so it and every later group of the section are skipped.
  const bool any = std::any_of(group.enemySpawn.begin(), group.enemySpawn.end(),
                               [players](const EnemySpawn& e) { return e.minNumberOfPlayers <= players; });
  return any ? &group : nullptr;
}

int Stage::RemainingEnemiesInThisSection() const {
  IGameManager* gm = GameManager();
  CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
  return spawner ? spawner->NumberOfEnemiesAlive() : 0;
}

std::vector<std::shared_ptr<IntroSO>> Stage::Intros() const {
  std::vector<std::shared_ptr<IntroSO>> out;
  if (!stageSO) return out;
  auto add = [&out](std::shared_ptr<IntroSO> a) {
    // Null entries are dropped, and an intro present in both lists keeps its earlier place.
    if (a && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(std::move(a));
  };
  for (const auto& i : stageSO->intros) add(i);
  for (const auto& i : stageSO->AddressableIntros()) add(i);
  return out;
}

std::vector<std::shared_ptr<IntroSO>> Stage::NextStageIntros() const {
  std::vector<std::shared_ptr<IntroSO>> out;
  // Copied as it stands, without the null and duplicate filter of Intros and without the next
  // stage's streamed intros.
  if (stageSO && stageSO->nextStage)
    for (const auto& i : stageSO->nextStage->intros) out.push_back(i);
  return out;
}

// ---- sections -----------------------------------------------------------------------------

void Stage::StageInit() {
  onChangedSection.clear();
  size_t longest = 0;
  if (stageSO)
    for (const auto& p : stageSO->paths) longest = std::max(longest, p.sections.size());
  // Every row is as long as the longest path, so paths of 4 and 7 sections give two rows of 7 and
  // a shorter path simply has empty cells at its end.
  onChangedSection.assign(stageSO ? stageSO->paths.size() : 0, std::vector<std::function<void()>>(longest));
  if (auto* light = Engine::ServiceRegistry::Find<ILightManager>(this); light && stageSO)
    light->SetDirection(stageSO->lightDirection);
  if (auto* slots = Engine::ServiceRegistry::Find<ISlotManager>(this)) slots->SetWait(true);
  SectionsInit();
}

// From the initial index -1 this is an ordinary move into section 0; the null callback means no
// transition is requested.
void Stage::SectionsInit() { MoveToTheNextSection(nullptr); }

void Stage::MoveToTheNextSection(const ChangeSectionCallback& callback) {
  // Read before the index advances, because NextSection counts from it. Past the last section
  // there is nothing to enter: the mode falls back to Nothing, yet the index still moves on.
  const StageSectionSO* entering = NextSection();
  const SectionMode m = entering ? entering->sectionMode : SectionMode::Nothing;
  currSectionIdx += 1;
  if (m == SectionMode::Nothing)
    if (IGameManager* gm = GameManager())
      for (const auto& slot : gm->Slots())
        if (Character::Unit* u = slot ? slot->Unit() : nullptr)
          if (auto* c = u->MyController())
            c->SetControllerBlocked(nullptr, Character::Controller::BlockMode::RemoveAllBlocks, true);
  // The old group index belongs to the section just left. It is reset before the callback, the
  // grid action and the event, so all three see the stage at its new position.
  currGrpIdx = -1;
  if (callback) callback(m == SectionMode::CharacterTeleportToSection ? 0.f : 0.5f);
  const size_t p = static_cast<size_t>(currPathID_);
  // The index may lie past the grid, and an empty cell must be skipped because calling an empty
  // std::function throws.
  if (p < onChangedSection.size() && currSectionIdx >= 0 &&
      static_cast<size_t>(currSectionIdx) < onChangedSection[p].size())
    if (const auto& action = onChangedSection[p][static_cast<size_t>(currSectionIdx)]) action();
  OnChangeCurrentSection.Invoke(currSectionIdx);
  if (stageSO) stageSO->ManageLoadedCharacters(currPathID_, currSectionIdx);
}

bool Stage::NextSectionConditionsAreSatisfied(int enemiesAlive) const {
  const StageSectionSO* next = NextSection();
  if (!next || next->sectionEnableEvent == SectionEnableEvent::Inaccessible || NextSectionGroup()) return false;
  // The caller's count and the spawner's must both show nobody left, so passing a positive count
  // keeps the section closed.
  return enemiesAlive <= 0 && RemainingEnemiesInThisSection() == 0;
}

bool Stage::TryToChangeSection(const ChangeSectionCallback& callback, SectionEnableEvent enableEvent, int enemiesAlive) {
  // The order matters: NextSection may be null, and only the satisfied conditions prove that it
  // can be dereferenced.
  if (!NextSectionConditionsAreSatisfied(enemiesAlive) || NextSection()->sectionEnableEvent != enableEvent) return false;
  MoveToTheNextSection(callback);
  Engine::Log::Info("Core: change section to {0}", currSectionIdx);
  return true;
}

// ---- groups -------------------------------------------------------------------------------

void Stage::TryToChangeGroup(const ChangeSectionGroupCallback& callback, GroupEnableEvent enableEvent, int enemiesAlive) {
  IGameManager* gm = GameManager();
  if (gm && gm->PreventChangingSection()) return;
  // Just back from a secret path: the section left for it is done with.
  if (currPathID_ == StageSO::PathID::Main && currSectionIdx == mainPathSectionIdx) return;
  const bool clear = enemiesAlive <= 0 && RemainingEnemiesInThisSection() == 0;
  // A waiting group settles the call: if its event differs, or it needs the enemies killed and
  // some live, nothing further is tried. Other events, such as ReachedXPos, start it with enemies
  // still standing.
  if (const EnemySpawnGroup* next = NextSectionGroup()) {
    if (next->enemiesEnableEvent != enableEvent) return;
    if (enableEvent == GroupEnableEvent::EnemiesKilled && !clear) return;
    MoveToTheNextGroup(callback, enableEvent, enemiesAlive);
    return;
  }
  if (!clear) return;
  if (const StageSectionSO* current = CurrentSection();
      current && current->registerSecretOnFinished != AchievementChecksSecrets::SecretIDs::None)
    if (auto* checks = Engine::ServiceRegistry::Find<IAchievementChecks>(this))
      checks->RegisterSecret(current->registerSecretOnFinished);
  // The path is finished. The 0 passed for the return to Main is only a placeholder, as
  // ChangeStoryPath replaces it with the remembered main section.
  if (!NextSection()) {
    if (currPathID_ != StageSO::PathID::Main)
      ChangeStoryPath(StageSO::PathID::Main, 0, SectionMode::CharacterWalkToSection);
    else
      OnLevelCompleted();
    return;
  }
  if (gm && !gm->OnSectionCompleted()) gm->DoActionBeforeBossSection(SectionMode::Nothing);
}

void Stage::MoveToTheNextGroup(const ChangeSectionGroupCallback& callback, GroupEnableEvent /*enableEvent*/,
                               int /*enemiesAlive*/) {
  // This test also guarantees that CurrentSectionGroup is not null once the index has been raised,
  // which the callback line relies on.
  if (!NextSectionGroup()) return;
  currGrpIdx += 1;
  if (callback) callback(CurrentSectionGroup()->StageEventType());
  Engine::Log::Info("Core: change section group to {0}", currGrpIdx);
}

// ---- story paths --------------------------------------------------------------------------

bool Stage::CanChanceStoryPath(StageSO::PathID /*pathID*/) const {
  IGameManager* gm = GameManager();
  CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
  if (!NextSectionGroup() && RemainingEnemiesInThisSection() <= 0 && (!spawner || spawner->NumberOfEnemiesAlive() == 0))
    return true;
  Engine::Log::Info("ChangeStoryPath: false");
  return false;
}

bool Stage::ChangeStoryPath(StageSO::PathID newPathID, int index, SectionMode mode) {
  if (!CanChanceStoryPath(newPathID)) return false;
  // The index names the section before the one to enter. Leaving Main at section 3 for Secret1
  // with index -1 saves 3, and the next move enters secret section 0; coming back restores 3, and
  // the move after that enters section 4. Saving has to precede the overwrite of currSectionIdx.
  if (currPathID_ == StageSO::PathID::Main) mainPathSectionIdx = currSectionIdx;
  if (newPathID == StageSO::PathID::Main) index = mainPathSectionIdx;
  currSectionIdx = index;
  currPathID_ = newPathID;
  IGameManager* gm = GameManager();
  // The path and index have already changed, so the switch counts as done even with no manager to
  // start a transition.
  if (!gm) return true;
  if (mode != SectionMode::CharacterWalkToSection) {
    gm->DoActionBeforeBossSection(mode);
  } else if (!gm->OnSectionCompleted()) {
    // Not entered at once: enter it now. Once it has been entered no transition starts, as one
    // would lead the players on to the section after it.
    MoveToTheNextSection([gm](float t) { gm->ChangeSection(t); });
  }
  return true;
}

void Stage::OnLevelCompleted() {
  if (IGameManager* gm = GameManager()) gm->OnLevelCompleted(stageSO ? stageSO->nextStage : nullptr, false, true);
}

void Stage::GenerateEnemyPool() {
  // The lambda reads the section when it is called, not when the pools are planned.
  // MoveToTheNextSection advances the index before running a cell, so the cell for section 4 sees
  // section 4.
  if (stageSO) PoolCreator::GenerateEnemyPool(*stageSO, onChangedSection, [this] { return CurrentSection(); });
}

// ---- enemies and the idle spawner ---------------------------------------------------------

void Stage::AddEnemyToRemaining(IDyingHandler* dyingHandler) {
  auto* c = dynamic_cast<Engine::Component*>(dyingHandler);
  if (!c) return;
  // Compared by component pointer, so registering a handler twice leaves one entry.
  if (std::none_of(sectionEnemiesRemaining.begin(), sectionEnemiesRemaining.end(),
                   [c](const auto& r) { return r.Get() == c; }))
    sectionEnemiesRemaining.emplace_back(c);
}

void Stage::RemoveEnemyFromRemaining(IDyingHandler* dyingHandler) {
  auto* c = dynamic_cast<Engine::Component*>(dyingHandler);
  // References whose object is gone are swept out too; for a null handler, c is null and only
  // those go.
  std::erase_if(sectionEnemiesRemaining, [c](const auto& r) { return !r.Get() || r.Get() == c; });
}

void Stage::SubscribeOnIdleEnemySpawnerStarted(Engine::Callback<> action) {
  if (IIdleEnemySpawner* s = IdleSpawner()) s->OnIdleSpawnerStarted().Add(std::move(action));
}
void Stage::UnsibscribeIdleEnemySpawnerStarted(const Engine::Callback<>& action) {
  if (IIdleEnemySpawner* s = IdleSpawner()) s->OnIdleSpawnerStarted().Remove(action);
}
void Stage::SubscribeOnIdleEnemySpawnerEnded(Engine::Callback<> action) {
  if (IIdleEnemySpawner* s = IdleSpawner()) s->OnIdleSpawnerEnded().Add(std::move(action));
}
void Stage::UnsibscribeIdleEnemySpawnerEnded(const Engine::Callback<>& action) {
  if (IIdleEnemySpawner* s = IdleSpawner()) s->OnIdleSpawnerEnded().Remove(action);
}

// Being static, the coroutine keeps no pointer to a stage while suspended, which is why the camera
// is looked up with a null component. A count of zero or less sets and resets the limit without
// waiting.
Engine::Routine Stage::WaitFrames(int frameCount) {
  if (auto* camera = Engine::ServiceRegistry::Find<ICameraManager>(nullptr)) camera->SetMaxSpeedLimit(true);
  for (int i = 0; i < frameCount; ++i) co_await Engine::NextFrame();
  // Looked up again: the camera may have gone during the wait.
  if (auto* camera = Engine::ServiceRegistry::Find<ICameraManager>(nullptr)) camera->SetMaxSpeedLimit(false);
}

}  // namespace Core::Stages
