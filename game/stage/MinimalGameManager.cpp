/*
 * Runs a stage from loading to completion. Prepare waits for the lifecycle lists, initialises the
 * Stage, spawns the heroes and then sets prepared_, which lets LateUpdate move the camera and test
 * positions. After that, deaths, player positions and reached bounds make the manager ask the
 * Stage for the next group or section, handing it callbacks that lead to ChangeGroup and
 * ChangeSection. These spawn enemies or refresh the bounds the camera and exit checks share. The
 * slots hold lives and the spawner holds the unit lists, so a death touches both.
 */
#include "game/stage/MinimalGameManager.h"

#include "engine/scene/ServiceRegistry.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "game/fx/StageEffectServices.h"
#include "game/character/CharacterVisual.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/PlayerInput.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/character/StageBoundsDebugDraw.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/core/StageChangeRegistry.h"
#include "game/audio/OmbrakObjListManager.h"
#include "game/audio/SoundManager.h"
#include "game/input/InputServices.h"
#include "game/stage/Pathfinding.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(MinimalGameManager, "Core.Stages.MinimalGameManager");

namespace {
// The lifecycle lists live in the managers' scene, which arrives a frame after it is asked for.
constexpr float kLoadCheckInterval = 0.05f;
// At 0.05 s a check this gives the registry about five seconds; Prepare then carries on without
// it.
constexpr int kLoadChecks = 100;
}  // namespace

MinimalGameManager::MinimalGameManager() : spawner_(std::make_unique<CharacterSpawner>(this)) {
  // Slot indices run from 0 to 3, which also caps SpawnHeroes at four heroes.
  for (int i = 0; i < 4; ++i) slots_[i] = std::make_shared<PlayerSlot>(i, std::make_shared<PointsCounter>());
}

// Only the settings are copied. The spawner is built anew because it holds a pointer to its owner,
// and the slots because sharing them would mix the lives and points of two managers.
MinimalGameManager::MinimalGameManager(const MinimalGameManager& o)
    : Engine::Component(o),
      heroes(o.heroes),
      inputActions(o.inputActions),
      cameraObject(o.cameraObject),
      cameraHalfWidth(o.cameraHalfWidth),
      respawnDelay(o.respawnDelay),
      spawner_(std::make_unique<CharacterSpawner>(this)) {
  for (int i = 0; i < 4; ++i) slots_[i] = std::make_shared<PlayerSlot>(i, std::make_shared<PointsCounter>());
}

// The flag lives in shared memory, so a routine holding its own copy of the pointer can still read
// it once the manager is gone.
MinimalGameManager::~MinimalGameManager() { *alive_ = false; }

void MinimalGameManager::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("heroes", heroes);
  v.Field("inputActions", inputActions);
  v.Field("cameraObject", cameraObject);
  v.Field("cameraHalfWidth", cameraHalfWidth);
  v.Field("respawnDelay", respawnDelay);
}

void MinimalGameManager::Awake() {
  auto& services = world()->services();
  services.Provide<IGameManager>(this);
  services.Provide<ICameraManager>(this);
  services.Provide<Character::IGameService>(this);
  services.Provide<Character::IPlayerCountSource>(this);
  services.Provide<Character::IStageBounds>(this);
  services.Provide<Character::IStageSurface>(this);
  services.Provide<IDeathFlow>(this);
}

void MinimalGameManager::OnDestroy() {
  world()->services().WithdrawAll(this);
  *alive_ = false;
}

void MinimalGameManager::Start() { StartRoutine(Prepare()); }

Engine::Routine MinimalGameManager::Prepare() {
  StageChangeRegistry* registry = StageChangeRegistry::Instance();
  for (int i = 0; !registry && i < kLoadChecks; ++i) {
    co_await Engine::WaitForSeconds(kLoadCheckInterval);
    registry = StageChangeRegistry::Instance();
  }
  // A Stage on the same object wins over one found elsewhere in the world. If there is none, the
  // routine ends with prepared_ still false, and LateUpdate stays idle.
  Stage* stage = GetComponent<Stage>();
  if (!stage) stage = world()->FindObjectOfType<Stage>();
  if (!stage || !stage->stageSO) {
    Engine::Log::ErrorOn(this, "Game manager: no stage runner with stage data in the scene; nothing is played");
    co_return;
  }
  stage_ = stage;
  Pathfinding* nav = Pathfinding::HasInstance() ? Pathfinding::Instance() : nullptr;
  // Has to come before the three invokes below, or a build hooked to one of them would miss its
  // call.
  if (nav && registry)
    nav->RegisterBuild(registry);
  else if (nav)
    nav->BuildNavMesh(false);  // no lifecycle lists: nothing else builds it
  stage->StageInit();
  stage->GenerateEnemyPool();
  if (registry) {
    registry->OnStageLoadedInvoke();
    registry->OnStageStartedInvoke();
    registry->OnStagePlayInvoke();
  }
  // A rebuild handed to the worker is installed before anyone spawns.
  while (nav && nav->IsBuilding()) co_await Engine::NextFrame();
  SpawnHeroes();
  InitSection();
  // Set only once the heroes and bounds exist; earlier, LateUpdate would clamp the camera against
  // bounds not yet taken from a section.
  prepared_ = true;
  SetSoundtrack();
  Engine::Log::Info("Stage {}: play starts with {} player(s)", stage->stageSO->StageName(), spawner_->Players().size());
  // Starts a first group that waits for a clear stage. ChangeSection makes the same request, but
  // only when prepared_ is already true.
  TryGroup(GroupEnableEvent::EnemiesKilled);
}

// Yields an input for the slot: a joined player's if there is one, otherwise a new object with its
// own action asset. A failed load is logged and the input still returned, so the hero spawns
// anyway.
Engine::PlayerInput* MinimalGameManager::MakeInput(int slot) {
  // A player who joined before the stage drives this hero.
  if (auto* joined = world()->services().Get<UI::IStagePlayerInputs>())
    if (Engine::PlayerInput* input = joined->TakeInputForSlot(slot, slots_[slot])) return input;
  Engine::GameObject* go = world()->CreateGameObject("PlayerInput" + std::to_string(slot));
  auto* input = go->AddComponent<Engine::PlayerInput>();
  input->defaultActionMap = "Gameplay";
  auto& db = Engine::AssetDatabase::Of(*world());
  if (auto actions = Engine::InputActionAsset::LoadFromFile((db.root() / inputActions).string()))
    input->SetActions(std::move(actions));
  else
    Engine::Log::Error("Game manager: input actions {} did not load; player {} stands still", inputActions, slot + 1);
  go->AddComponent<Character::InputController>();
  return input;
}

void MinimalGameManager::SpawnHeroes() {
  Stage* stage = stage_.Get();
  const Engine::Vector3 start = stage->PlayerStartPos();
  const Engine::Vector2 boundary = stage->StageBoundary();
  // The start x counts from the camera's left edge at the stage start.
  const float cameraLeft = boundary.x;
  // An empty entry is skipped without closing the gap: heroes A, none, B fill slots 0 and 2. The
  // shorter of the two lists ends the loop.
  for (size_t i = 0; i < heroes.size() && i < slots_.size(); ++i) {
    if (!heroes[i]) continue;
    Engine::PlayerInput* input = MakeInput(static_cast<int>(i));
    spawner_->SpawnPlayer(heroes[i], {cameraLeft + start.x, start.y, start.z}, input, Character::SpawnVariants::Default,
                          false);
    Character::Unit* unit = spawner_->Players().empty() ? nullptr : spawner_->Players().back();
    if (!unit) {
      // No hero came of it, so the input made for it goes too and does not linger without a unit.
      world()->Destroy(input->gameObject());
      continue;
    }
    inputs_.emplace_back(input);
    if (auto* dying = dynamic_cast<DyingHandler*>(unit->MyDyingHandler()))
      dying->OnDieSubscribe(DyingHandler::HandlerCallback::Lambda(
          this, [this](DyingHandler* h) { OnPlayerDie(h->unit()); }, "OnPlayerDie"));
    slots_[i]->StartLevel(true);
    slots_[i]->ReSetPlayer(unit, input, false);
  }
  // Raised after the loop, when each slot that got a hero is already filled, so listeners that
  // read the slots see the whole party.
  spawner_->OnPlayersChange().Invoke();
}

// ---- bounds and camera --------------------------------------------------------------------

void MinimalGameManager::SetBoundsToPlayers() {
  const StageSectionSO* s = stage_.Get() ? stage_->CurrentSection() : nullptr;
  if (!s) return;
  leftX_ = s->LeftBoundAndRot().x;
  rightX_ = s->RightBoundAndRot().x;
  cameraRightLimit_ = rightX_;
  // Both parts must hold. A section with a different enable event starts closed even when its
  // conditions are met, and OnEnemyDie or OnSectionCompleted may open it later.
  rightOpen_ = stage_->NextSectionConditionsAreSatisfied(Alive()) &&
               s->sectionEnableEvent == SectionEnableEvent::ReachedBoundAndEnemiesKilled;
}

void MinimalGameManager::InitSection() { SetBoundsToPlayers(); }

// Averages the players' x: 2, 4 and 9 give 5. With no players it returns the present camera x, so
// the camera stays put and nothing is divided by zero.
float MinimalGameManager::CalculateCameraPosXUnclamped() const {
  const auto players = spawner_->Players();
  if (players.empty()) return CameraX();
  float sum = 0;
  for (auto* p : players) sum += p->transform()->position().x;
  return sum / static_cast<float>(players.size());
}

// Without a camera object the view is taken to rest against the left bound: leftX_ 10 and a half
// width of 8 give 18.
float MinimalGameManager::CameraX() const {
  Engine::GameObject* cam = cameraObject.Get();
  return cam ? cam->transform()->position().x : leftX_ + cameraHalfWidth;
}

void MinimalGameManager::LateUpdate() {
  if (!prepared_) return;
  if (Engine::GameObject* cam = cameraObject.Get()) {
    Engine::Vector3 p = cam->transform()->position();
    const float lo = leftX_ + cameraHalfWidth;
    // std::clamp needs its low end no higher than its high end. In a section narrower than the
    // view, say 0 to 10 with a half width of 8, the high end would be 2; it is raised to 8 and the
    // camera stands still there.
    const float hi = std::max(lo, cameraRightLimit_ - cameraHalfWidth);
    p.x = std::clamp(CalculateCameraPosXUnclamped(), lo, hi);
    cam->transform()->SetPosition(p);
  }
  CheckGroupXPos();
}

// ---- groups -------------------------------------------------------------------------------

Stage::ChangeSectionCallback MinimalGameManager::SectionCallback() {
  // This callback and the next capture a bare this pointer, so the Stage must not call them after
  // the manager is destroyed.
  return [this](float t) { ChangeSection(t); };
}
Stage::ChangeSectionGroupCallback MinimalGameManager::GroupCallback() {
  return [this](StageEventKey key) { ChangeGroup(key); };
}

// A request, not an order: the Stage decides whether the event fits, and the group's spawning
// starts in ChangeGroup through the callback.
void MinimalGameManager::TryGroup(GroupEnableEvent e) {
  if (Stage* stage = stage_.Get()) stage->TryToChangeGroup(GroupCallback(), e, Alive());
}

void MinimalGameManager::CheckGroupXPos() {
  Stage* stage = stage_.Get();
  const EnemySpawnGroup* next = stage ? stage->NextSectionGroup() : nullptr;
  if (!next || spawner_->Players().empty()) return;
  const GroupEnableEvent e = next->enemiesEnableEvent;
  // Just these two kinds depend on position. Asking for the others here would repeat the request
  // every frame.
  if (e != GroupEnableEvent::ReachedXPos && e != GroupEnableEvent::SpawnBeforeSection) return;
  // The unclamped average is used on purpose: with a right limit of 20 and a half width of 8 the
  // camera stops at 12, yet players averaging 16 still set off a group placed at 15.
  if (CalculateCameraPosXUnclamped() > next->xPos) TryGroup(e);
}

void MinimalGameManager::IrregularGroupChange() { TryGroup(GroupEnableEvent::InvokeFromIrregulerSource); }

void MinimalGameManager::SubscribeEvent(StageEventKey eventType, std::function<void()> action,
                                        std::function<bool()> canExecuteAction) {
  // The first subscription for a key stays; a later one for the same key is dropped without
  // replacing it.
  stageEvents_.try_emplace(eventType, std::move(action), std::move(canExecuteAction));
}

void MinimalGameManager::ChangeGroup(StageEventKey eventType) {
  Stage* stage = stage_.Get();
  const EnemySpawnGroup* group = stage ? stage->CurrentSectionGroup() : nullptr;
  if (!group) return;
  std::function<void()> action;
  std::function<bool()> canExecute;
  // The pair is copied out, so the entry remains for later groups with the same key. An unknown
  // key leaves both functions empty, and the group is spawned all the same.
  if (auto it = stageEvents_.find(eventType); it != stageEvents_.end()) std::tie(action, canExecute) = it->second;
  StartRoutine(spawner_->SpawnEnemies(*group, group->delay, std::move(action), std::move(canExecute)));
  // A group without enemies brings no death to call OnEnemyDie, so the next group is requested
  // right here. Several empty groups in a row can pass through this line one inside the other.
  if (group->enemySpawn.empty()) TryGroup(GroupEnableEvent::EnemiesKilled);
}

void MinimalGameManager::AfterEnemySpawn(Character::Unit& unit) {
  // Pairs with OnEnemyDie, which takes the same handler off the remaining set; an enemy not added
  // here would not hold the section back.
  if (Stage* stage = stage_.Get()) stage->AddEnemyToRemaining(unit.MyDyingHandler());
}

void MinimalGameManager::OnEnemyDie(DyingHandler& handler) {
  Stage* stage = stage_.Get();
  if (!stage) return;
  // Must come first: the condition check and the group request below have to see the remaining set
  // without this enemy.
  stage->RemoveEnemyFromRemaining(&handler);
  if (stage->NextSectionConditionsAreSatisfied(Alive())) rightOpen_ = true;
  TryGroup(GroupEnableEvent::EnemiesKilled);
}

// ---- sections -----------------------------------------------------------------------------

bool MinimalGameManager::OnSectionCompleted() {
  Stage* stage = stage_.Get();
  const StageSectionSO* next = stage ? stage->NextSection() : nullptr;
  if (!next) return false;
  if (auto* slots = Engine::ServiceRegistry::Find<ISlotManager>(this)) {
    slots->OnSectionCompleted();
    // The wait set here is lifted in ChangeSection, once the new section has begun.
    if (next->sectionMode != SectionMode::Nothing) slots->SetWait(true);
  }
  // Lets the camera follow players across the border before the section changes. For the two
  // excluded modes the limit stays at the current section's edge.
  if (next->sectionMode != SectionMode::CharacterWalkWithCameraLock &&
      next->sectionMode != SectionMode::CharacterTeleportToSection)
    cameraRightLimit_ = next->RightBoundAndRot().x;
  // This group goes straight to the spawner, with no event action or condition, so its enemies can
  // be present before the section itself changes.
  if (!next->enemySpawnsGroup.empty() &&
      next->enemySpawnsGroup.front().enemiesEnableEvent == GroupEnableEvent::SpawnBeforeSection) {
    const EnemySpawnGroup& first = next->enemySpawnsGroup.front();
    StartRoutine(spawner_->SpawnEnemies(first, first.delay, nullptr, nullptr));
  }
  if (next->sectionEnableEvent == SectionEnableEvent::ReachedBoundAndEnemiesKilled) rightOpen_ = true;
  // Kept last because a change made here can run ChangeSection, which works out the camera limit
  // and rightOpen_ again from the new section. The result tells the caller whether the Stage
  // accepted.
  return stage->TryToChangeSection(SectionCallback(), SectionEnableEvent::EnemiesKilled, Alive());
}

void MinimalGameManager::DoActionBeforeBossSection(SectionMode overrideSectionMode) {
  Stage* stage = stage_.Get();
  const StageSectionSO* next = stage ? stage->NextSection() : nullptr;
  if (!next) return;
  // Nothing serves as "no override", so the next section's own mode applies.
  const SectionMode mode = overrideSectionMode != SectionMode::Nothing ? overrideSectionMode : next->sectionMode;
  if (mode != SectionMode::CharacterTeleportToSection) return;  // players walk to the open bound themselves
  const StageSectionSO* current = stage->CurrentSection();
  const Engine::Vector3 to = next->teleportToPosition;
  // Spreads the players out: k grows by one per occupied slot, so the offsets are 1.5, 2, 2.5 and
  // 3, and an empty slot leaves no gap.
  float k = 3;
  for (const auto& slot : slots_) {
    Character::Unit* u = slot->Unit();
    if (!u) continue;
    const Engine::Vector3 at = u->transform()->position();
    // A zero coordinate means "not set". With x 40 the first player lands at 41.5; with x 0 the
    // current section's right bound is the base. An unset y keeps the unit's own height without an
    // offset, and an unset z starts from -6, giving -4.5 for the first player.
    Engine::Vector3 target{(to.x != 0 ? to.x : (current ? current->RightBoundAndRot().x : at.x)) + 0.5f * k,
                           to.y != 0 ? to.y + 0.5f * k : at.y, (to.z != 0 ? to.z : -6.f) + 0.5f * k};
    Engine::Vector3 onMesh;
    // Snaps the target to walkable ground when a point is found; otherwise the computed position
    // stands.
    if (Pathfinding::HasInstance() && Pathfinding::Instance()->TryNearestPointOnNavMesh(target, 3, onMesh)) target = onMesh;
    if (auto* movement = u->MyCharacterMovement()) movement->TeleportTo(target, false);
    k += 1;
  }
  // Follows the loop because the loop reads the old section's right bound and the next section's
  // target; moving on first would shift both.
  stage->MoveToTheNextSection([this](float) { ChangeSection(0); });
}

void MinimalGameManager::ChangeSection(float /*cameraTransitTime*/) {
  // Lifts the wait from OnSectionCompleted, and does so even if none was set.
  if (auto* slots = Engine::ServiceRegistry::Find<ISlotManager>(this)) slots->SetWait(false);
  SetBoundsToPlayers();
  if (const StageSectionSO* s = stage_.Get() ? stage_->CurrentSection() : nullptr)
    Engine::Log::Info("Stage: section {} ({}) between x {} and {}", stage_->currSectionIdx, s->name(), leftX_, rightX_);
  // While Prepare is still running it starts the music and the first group itself, so both are
  // held back until prepared_ is set.
  if (prepared_) SetSoundtrack();
  // A section whose first group waits for a clear stage starts it at once.
  if (prepared_) TryGroup(GroupEnableEvent::EnemiesKilled);
}

void MinimalGameManager::DrawDebug(Engine::DebugDraw& out) const {
  if (prepared_) Character::DrawStageBounds(out, leftX_, rightX_, CameraLeftX(), CameraRightX());
}

void MinimalGameManager::PlayerHasReachedBound(Character::IUnit& unit) {
  // A unit of another type becomes null here and is turned away by the check in
  // PlayerReachedBound.
  PlayerReachedBound(dynamic_cast<Character::Unit*>(&unit));
}

void MinimalGameManager::PlayerReachedBound(Character::Unit* unit) {
  Stage* stage = stage_.Get();
  const StageSectionSO* current = stage ? stage->CurrentSection() : nullptr;
  if (!unit || !current || current->lockedBoundCheck) return;
  const auto players = spawner_->Players();
  // One player at the edge is not enough. Distances of 0.2 and 0.5 pass, while a single player at
  // 0.6 holds everybody back. The caller's unit only prompts the check; it gets no special weight.
  const bool all = std::none_of(players.begin(), players.end(),
                                [this](Character::Unit* p) { return RightDistance(p->transform()->position()) > 0.5f; });
  if (all) stage->TryToChangeSection(SectionCallback(), SectionEnableEvent::ReachedBoundAndEnemiesKilled, Alive());
}

void MinimalGameManager::OnLevelCompleted(std::shared_ptr<StageSO> nextStage, bool restart, bool won) {
  // A latch: only the first report counts, so a repeated call neither restarts the end music nor
  // stops the sound again.
  if (levelCompleted_) return;
  levelCompleted_ = true;
  Engine::Log::Info("Stage completed (won {}, restart {}); next stage: {}", won, restart,
                    nextStage ? nextStage->StageName() : std::string("none"));
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this);
  if (sound && restart) sound->StopAll(true, 0.25f);
  if (sound && !restart) StartRoutine(LevelEndMusic());
}

Engine::Routine MinimalGameManager::LevelEndMusic() {
  co_await Engine::WaitForSeconds(0.6);
  // Looked up after the pause rather than before it, as a service found earlier could have been
  // withdrawn meanwhile. A missing list, record or sound manager simply means no music.
  auto* lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(this);
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this);
  const auto* music = lists ? lists->SoundtrackList() : nullptr;
  const CustomAudioClip* record = music ? (*music)[Ombrak::Audio::SoundtrackTypes::LevelComplete] : nullptr;
  if (record && sound) sound->PlayMusic(*record, false);
}

void MinimalGameManager::SetSoundtrack() {
  const StageSectionSO* s = stage_.Get() ? stage_->CurrentSection() : nullptr;
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this);
  if (s && sound) sound->PlayMusic(s->soundtrackC, true, 0.5f);
}

void MinimalGameManager::PlayDieSound(Character::Unit& /*unit*/) {
  auto* lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(this);
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this);
  const auto* sfx = lists ? lists->SFXList() : nullptr;
  const CustomAudioClip* record = sfx ? (*sfx)[Ombrak::Audio::SFXTypes::Die] : nullptr;
  // Dying sounds pass the record's first version on as a plain clip.
  if (record && sound) sound->PlayClip(sound->Clip(record->audioClip), Audio::ClipType::SFX, record->volumeMultiplier);
}

// ---- players ------------------------------------------------------------------------------

void MinimalGameManager::OnPlayerDie(Character::Unit* player) {
  // The slot is found by its unit, so a unit that no slot holds costs nobody a life and is left as
  // it is.
  auto slot = std::find_if(slots_.begin(), slots_.end(), [player](const auto& s) { return s->Unit() == player; });
  if (slot == slots_.end()) return;
  // A slot that keeps its own lives has been charged by the death hook already.
  if (!dynamic_cast<IPlayerSlotLives*>(player->MyPlayerSlot())) (*slot)->SetLives((*slot)->Lives() - 1);
  player->gameObject()->SetActive(false);
  // The routine belongs to the manager, because the player's own object has just been switched
  // off. A slot going from 2 lives to 1 respawns; from 1 to 0 it is only logged.
  if ((*slot)->Lives() > 0)
    StartRoutine(Respawn(player));
  else
    Engine::Log::Info("Player {} has no lives left", (*slot)->Index() + 1);
}

// The weak reference is taken by value, so it lives in the routine's frame and reads as null if
// the unit is destroyed during the delay.
Engine::Routine MinimalGameManager::Respawn(Engine::Ref<Character::Unit> player) {
  // Copied before the wait: afterwards the flag must be readable without touching a member, since
  // the manager itself may be gone.
  std::shared_ptr<bool> alive = alive_;
  co_await Engine::WaitForSeconds(respawnDelay);
  Character::Unit* unit = player.Get();
  if (!*alive || !unit) co_return;
  // Comes before the respawn, so the unit does not return with the stats it died with.
  if (auto* stats = unit->MyStats()) stats->ResetValues();
  const Engine::Vector3 start = stage_.Get() ? stage_->PlayerStartPos() : Engine::Vector3{};
  // Counts from the camera's present left edge, not the stage's: an edge at 30 and a start x of 2
  // put the player at 32, inside the current view.
  spawner_->RespawnPlayer(unit, {CameraLeftX() + start.x, start.y, start.z});
  // Searched again rather than carried over the wait, as the slot may have been given another unit
  // by then.
  auto slot = std::find_if(slots_.begin(), slots_.end(), [unit](const auto& s) { return s->Unit() == unit; });
  if (slot != slots_.end()) (*slot)->ReSetPlayer(unit, (*slot)->InputController(), true);
  spawner_->OnPlayersChange().Invoke();
}

// ---- what a death asks of the stage ------------------------------------------------------
// Corpses and blinking go to the effects' controllers when the stage has them; the pause, the
// black screen and the lose screen have no subsystem on this stage yet: their steps are logged.

void MinimalGameManager::AddDyingEnemy(Character::Unit* unit) {
  // Players run the same dying start; the dying set is the enemies'.
  const auto players = spawner_->Players();
  if (std::find(players.begin(), players.end(), unit) == players.end()) spawner_->AddDyingEnemy(unit);
}
void MinimalGameManager::RemoveDyingEnemy(Character::Unit* unit) { spawner_->RemoveDyingEnemy(unit); }
void MinimalGameManager::RemoveEnemy(Character::Unit* unit) { spawner_->RemoveEnemy(unit); }
void MinimalGameManager::RemovePlayer(Character::Unit* unit) { spawner_->RemovePlayer(unit); }
void MinimalGameManager::PlayersChanged() { spawner_->OnPlayersChange().Invoke(); }
std::vector<Character::Unit*> MinimalGameManager::Players() const { return spawner_->Players(); }
std::vector<Character::Unit*> MinimalGameManager::Enemies() const { return spawner_->Enemies(); }

// Goes by slots, not by the spawner's list, so a player waiting to respawn still counts. Lives of
// 2, 0 and 1 plus an empty slot give 2.
int MinimalGameManager::PlayersLeft() const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->Unit() && s->Lives() > 0; }));
}

// False means the callback was neither run nor stored, so the caller has to finish the body
// itself. On true it has been handed on to the blinking controller.
bool MinimalGameManager::StartBlinking(Character::CharacterVisual& visual, std::function<void()> then,
                                       float startFrequency, float endFrequency, float delay) {
  auto* blinking = Engine::ServiceRegistry::Find<IBlinkingService>(this);
  if (!blinking) {
    Engine::Log::Info("Game manager: no blinking on this stage; the body goes at once");
    return false;
  }
  blinking->Blinking().StartBlinking(&visual, std::move(then), startFrequency, endFrequency, delay);
  return true;
}

void MinimalGameManager::SetupBody(Engine::Vector3 position, const std::vector<Engine::SpriteRenderer*>& sprites) {
  if (auto* bodies = Engine::ServiceRegistry::Find<IBodiesService>(this)) bodies->Bodies().SetupBody(position, sprites);
  else Engine::Log::Info("Game manager: no corpses on this stage; none left at x {}", position.x);
}

std::vector<SlotCard> MinimalGameManager::Cards() const {
  std::vector<SlotCard> cards;
  // Empty slots get a card too, so a card's position equals its slot index.
  for (const auto& s : slots_)
    cards.push_back({s->Unit() ? SlotCardState::Spawn : SlotCardState::Inactive, s->Lives()});
  return cards;
}

void MinimalGameManager::DisconnectFromSlot(int index) {
  Engine::Log::Info("Game manager: player {} leaves the slot (not built yet)", index + 1);
}
void MinimalGameManager::BlockPause() { Engine::Log::Info("Game manager: pause blocked (no pause menu yet)"); }
void MinimalGameManager::SetBlackScreen(float in, float hold, float out) {
  Engine::Log::Info("Game manager: black screen {} / {} / {} s (no fader yet)", in, hold, out);
}
void MinimalGameManager::SetSavingBlocked(bool blocked) {
  Engine::Log::Info("Game manager: slot snapshots {} (none taken yet)", blocked ? "blocked" : "unblocked");
}
void MinimalGameManager::DisconnectAllPlayers(bool /*destroy*/) {
  Engine::Log::Info("Game manager: every player leaves (not built yet)");
}
void MinimalGameManager::GoToLose(float delay) {
  Engine::Log::Info("Game manager: lose screen in {} s (not built yet)", delay);
}

// ---- views --------------------------------------------------------------------------------

int MinimalGameManager::PlayerCount() const { return static_cast<int>(spawner_->Players().size()); }

bool MinimalGameManager::IsBonusLevel() const {
  const Stage* stage = stage_.Get();
  return stage && stage->stageSO && stage->stageSO->IsBonusLevel();
}

std::string MinimalGameManager::StageName() const {
  const Stage* stage = stage_.Get();
  return stage && stage->stageSO ? stage->stageSO->StageName() : std::string();
}

// An unknown team gives null, not an empty collection, so callers must test the result.
std::shared_ptr<Character::TeamCollection> MinimalGameManager::GetTeamCollection(int team) const {
  auto it = spawner_->Teams().find(team);
  return it == spawner_->Teams().end() ? nullptr : it->second;
}

// Gives 0 until Prepare has found the Stage, so 0 alone does not prove that a section is running.
int MinimalGameManager::CurrentSection() const { return stage_.Get() ? stage_->currSectionIdx : 0; }

// Callers may ask before the Stage is found; they get the Default surface until then.
Core::SurfaceType MinimalGameManager::DefaultSurface() const {
  const Stage* stage = stage_.Get();
  return stage && stage->stageSO ? stage->stageSO->DefaultSurface() : Core::SurfaceType::Default;
}

}  // namespace Core::Stages
