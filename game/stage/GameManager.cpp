/*
 * Brings one stage from scene load to running play and answers what other systems ask about it.
 * Awake publishes the object in the service registry and hooks the stage lists; Start runs
 * Prepare, which waits for the list registry and then calls StartStep to build the companions and
 * enter the section. StartStep launches LoadingCheck, which waits for streamed assets and raises
 * the loaded, started and play lists in that order. Players and enemies live in characterSpawner,
 * and prepared_ holds back the per-frame group check until StartStep is through. Lifecycle steps
 * run inside Guard, so an exception is logged and the stage goes on.
 */
#include "game/stage/GameManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "game/audio/OmbrakObjListManager.h"
#include "game/audio/SoundManager.h"
#include "engine/input/PlayerInput.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/StageBoundsDebugDraw.h"
#include "game/character/Unit.h"
#include "game/character/UnitAttachmentViews.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/pools/PoolManager.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/core/streaming/AtlasManager.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "game/fx/EffectManager.h"
#include "game/fx/StageEffectServices.h"
#include "game/stage/CameraManager.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/ObstaclesManager.h"
#include "game/stage/Pathfinding.h"

namespace Core {

ENGINE_REGISTER_CLASS(GameManager, "Core.GameManager");

namespace {
// Built in one place so that registering in RegisterLists and removing in OnDestroy name the same
// target, method and label.
OrderedActionList::Action InPlayAction(GameManager* gm) {
  return OrderedActionList::Action(gm, &GameManager::SetInPlay, "SetInPlay");
}
OrderedActionList::Action SoundtrackAction(GameManager* gm) {
  return OrderedActionList::Action(gm, &GameManager::SetSoundtrack, "SetSoundtrack");
}
}  // namespace

// The spawner and the four slots exist from construction on, which is why the methods below use
// characterSpawner without a null test. Each slot gets a points counter of its own.
GameManager::GameManager() : characterSpawner(std::make_unique<CharacterSpawner>(this)) {
  for (int i = 0; i < 4; ++i) slots_[i] = std::make_shared<PlayerSlot>(i, std::make_shared<PointsCounter>());
}

// Copies the scene values only. Listeners, timers and progress flags start at their defaults, and
// the spawner and slots are made anew, so a clone shares neither players nor points with its
// source.
GameManager::GameManager(const GameManager& o)
    : Singleton<GameManager>(o),
      stage(o.stage),
      bounds(o.bounds),
      canGoBackwards(o.canGoBackwards),
      dialogueManager(o.dialogueManager),
      isFinalLevel(o.isFinalLevel),
      slowdownEffectController(o.slowdownEffectController),
      depthMin(o.depthMin),
      depthMax(o.depthMax),
      characterSpawner(std::make_unique<CharacterSpawner>(this)),
      isTestStage_(o.isTestStage_) {
  // The copied controller would otherwise keep pointing at the manager it was copied from.
  slowdownEffectController.gameManager = this;
  for (int i = 0; i < 4; ++i) slots_[i] = std::make_shared<PlayerSlot>(i, std::make_shared<PointsCounter>());
}

// alive_ is a shared flag: code that holds a copy of the pointer can still read it after the
// manager is gone. OnDestroy clears it too; this covers an object destroyed without that call.
GameManager::~GameManager() { *alive_ = false; }

// The strings are the field keys and stand apart from the member names, as "IsTestStage" for
// isTestStage_ shows. Runtime state is left out.
void GameManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("stage", stage);
  v.Field("bounds", bounds);
  v.Field("canGoBackwards", canGoBackwards);
  v.Field("dialogueManager", dialogueManager);
  v.Field("IsTestStage", isTestStage_);
  v.Field("isFinalLevel", isFinalLevel);
  v.Field("slowdownEffectController", slowdownEffectController);
  v.Field("depthMin", depthMin);
  v.Field("depthMax", depthMax);
}

// ---- wake, start, frame, destroy ------------------------------------------------------------

void GameManager::Awake() {
  // Set ahead of Singleton::Awake so that the base class finds the value in place when it runs.
  _DontDestroyOnLoad = false;
  Singleton::Awake();
  // The base Awake can leave this object marked for destruction; it must then neither publish
  // itself as a service nor hook a list.
  if (IsDestroyRequested()) return;
  auto& services = world()->services();
  services.Provide<IGameManager>(this);
  services.Provide<IStageRunner>(this);
  services.Provide<Character::IGameService>(this);
  services.Provide<Character::IPlayerCountSource>(this);
  services.Provide<Character::IStageBounds>(this);
  services.Provide<Character::IStageSurface>(this);
  services.Provide<Character::IMinionSpawner>(this);
  services.Provide<IDeathFlow>(this);
  services.Provide<IObstacleDamage>(this);
  // The AI reads the spawner's enemies and players through it.
  services.Provide<Core::AI::ICharacterRoster>(this);
  // The lists live in the managers' scene, which may arrive after a stage scene started alone.
  if (StageChangeRegistry::HasInstance()) RegisterLists(StageChangeRegistry::Instance());
  // The manager listens to its own event, so its camera step runs along with the outside listeners
  // of a completed section.
  onSectionCompleted.Add(Engine::Callback<>(this, &GameManager::CameraOnSectionCompleted, "CameraOnSectionCompleted"));
  // The reference is a plain component, so the cast yields null both when it is unset and when it
  // is of another kind; the stage then runs without dialogue handling.
  if (auto* dialogue = dynamic_cast<IDialogueManager*>(dialogueManager.Get()))
    dialogue->OnDialogueUpdate().Add(
        Engine::Callback<IDialogueManager::DialogueStage>(this, &GameManager::OnDialogueUpdateAction, "OnDialogueUpdateAction"));
  // ChaseMode is static and outlives a stage, so a value set in an earlier one would carry over
  // without this reset.
  Character::CharacterMovement::ChaseMode = false;
}

// Called from Awake and again from Prepare, since the registry may appear between the two. A null
// registry or a second call does nothing, so the actions go in once. The numbers 1 and 1000 have
// to match those passed on removal in OnDestroy.
void GameManager::RegisterLists(StageChangeRegistry* registry) {
  if (!registry || listsRegistered_) return;
  registry->RegisterOnStagePlay(InPlayAction(this), 1);
  registry->RegisterOnStagePlay(SoundtrackAction(this), 1000);
  registry_ = registry;
  listsRegistered_ = true;
}

void GameManager::OnDestroy() {
  *alive_ = false;
  // Uses the registry remembered by RegisterLists, so nothing is removed if the lists were never
  // registered.
  if (StageChangeRegistry* registry = registry_.Get()) {
    registry->RemoveFromOnStagePlay(InPlayAction(this), 1, true);
    registry->RemoveFromOnStagePlay(SoundtrackAction(this), 1000, true);
  }
  if (auto* dialogue = dynamic_cast<IDialogueManager*>(dialogueManager.Get()))
    dialogue->OnDialogueUpdate().RemoveTarget(this);
  // Takes back the services from Awake as well as the two added in StartStep, before the base
  // class finishes the teardown, so that look-ups stop finding this object.
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

void GameManager::Start() { StartRoutine(Prepare()); }

// Waits for the registry for at most 100 checks of 0.05 s, about 5 s. If it still is not there the
// stage is prepared all the same, but LoadingCheck then ends without raising the lifecycle lists.
Engine::Routine GameManager::Prepare() {
  StageChangeRegistry* registry = StageChangeRegistry::Instance();
  for (int i = 0; !registry && i < LoadChecks; ++i) {
    co_await Engine::WaitForSeconds(LoadCheckInterval);
    registry = StageChangeRegistry::Instance();
  }
  RegisterLists(registry);
  // A stage left unset in the scene is looked for on this same object.
  if (!stage.Get()) stage = GetComponent<Stages::Stage>();
  // Leaving here skips StartStep, so prepared_ stays false and UpdateStep does nothing for the
  // rest of the stage.
  if (!stage.Get() || !stage->stageSO) {
    Engine::Log::ErrorOn(this, "GameManager: no stage runner with stage data in the scene; nothing is played");
    co_return;
  }
  if (Pathfinding::HasInstance() && registry) Pathfinding::Instance()->RegisterBuild(registry);
  Guard("the start step", [this] { StartStep(); });
}

// Expects a stage with data, which Prepare has checked. The order matters: the camera, obstacles,
// enemy pool and bound listener are set up before InitSection enters the section, and prepared_
// comes after it, so an exception on the way leaves the per-frame group check off.
void GameManager::StartStep() {
  Stages::Stage* s = stage.Get();
  // The stage's own: its blinking routines run here and stop with the stage; corpses are the
  // effects' pooled copies, so a stage played without the effects leaves none.
  ownBlinking_ = std::make_unique<BlinkingController>(this);
  if (auto* fx = dynamic_cast<EffectManager*>(Engine::ServiceRegistry::Find<IEffectService>(this)))
    ownBodies_ = std::make_unique<BodiesController>(fx);
  world()->services().Provide<IBlinkingService>(this);
  world()->services().Provide<IBodiesService>(this);
  blinkingManager = Blinking();
  bodiesController = Bodies();
  // The spawner is made with the manager: the character core asks for its lists from the start.
  if (ICameraManager* cam = Camera()) {
    const Engine::Vector2 boundary = s->StageBoundary();
    // Only a CameraMovement gets a CameraManager around it; another camera implementation receives
    // the stage limits directly. ResetCameraPlayers follows the same split.
    if (auto* movement = dynamic_cast<CameraMovement*>(cam))
      cameraManager = std::make_unique<CameraManager>(movement, boundary, this);
    else
      cam->SetBounds(boundary.x, boundary.y, 0);
  }
  obstaclesManager = std::make_unique<Core::ObstaclesManager>(this);
  obstaclesManager->Init();
  s->StageInit();
  s->GenerateEnemyPool();
  if (auto* ui = Engine::ServiceRegistry::Find<IInGameInterface>(this)) ui->OnStageStart();
  // The routine begins with a wait, so the rest of this method, including the section entry, is
  // done before any lifecycle list is raised.
  StartRoutine(LoadingCheck());
  // Spawning by input and respawning reach the camera through this listener; the PlayerCard
  // overload of SpawnPlayer calls ResetCameraPlayers itself.
  characterSpawner->OnPlayersChange().Add(Engine::Callback<>::Lambda(
      this,
      [this] {
        ResetCameraPlayers();
      },
      "ResetPlayers"));
  if (GameBound* right = Bound(GameBound::BoundType::Right))
    right->onPlayerTriggerEvent.Add(
        Engine::Callback<Character::Unit*>(this, &GameManager::PlayerReachedBound, "PlayerReachedBound"));
  if (ICameraManager* cam = Camera()) cam->SetBackwardBlock(!canGoBackwards);
  InitSection();
  prepared_ = true;
  Engine::Log::Info("GameManager: stage {} prepared in section {}", s->stageSO->StageName(), s->currSectionIdx);
}

// Checks up to 100 times, 0.05 s apart, and a manager that is absent counts as ready. After about
// 5 s the stage goes on even if something is still loading. The log shows the time left: 0.05 *
// (100 - 0) = 5 s on the first failed check, 0.05 s on the last.
Engine::Routine GameManager::LoadingCheck() {
  co_await Engine::WaitForSeconds(LoadCheckInterval);
  for (int i = 0;;) {
    const bool animators = !AnimatorManager::HasInstance() || AnimatorManager::Instance()->IsReady();
    const bool atlases = !AtlasManager::HasInstance() || AtlasManager::Instance()->IsReady();
    const bool intros = !stage.Get() || stage->IntrosLoaded();
    if (animators && atlases && intros) break;
    Engine::Log::Info(
        "GameManager: Wait for atlases and animators to finish loading, force invoke "
        "`StageChangeRegistry.Instance.OnStageLoadedInvoke()` in {0}s",
        LoadCheckInterval * static_cast<float>(LoadChecks - i));
    if (++i >= LoadChecks) break;
    co_await Engine::WaitForSeconds(LoadCheckInterval);
  }
  // Keeps the lists from being raised a second time should the routine be started again.
  if (stageLoadedRun_) co_return;
  stageLoadedRun_ = true;
  StageChangeRegistry* registry = registry_.Get();
  if (!registry) co_return;
  // Each list has its own Guard and the result is ignored, so a listener that throws in one list
  // does not keep the next list from being raised.
  Guard("the stage-loaded list", [registry] { registry->OnStageLoadedInvoke(); });
  // The stage intro and the opening sequence belong to the story subsystem; without them the
  // stage starts and plays at once.
  if (Engine::ServiceRegistry::Find<IIntroController>(this)) co_return;
  Guard("the stage-start list", [registry] { registry->OnStageStartedInvoke(); });
  // A rebuild handed to the worker is installed before anyone spawns.
  while (Pathfinding::HasInstance() && Pathfinding::Instance()->IsBuilding()) co_await Engine::NextFrame();
  // This list holds SetInPlay and SetSoundtrack from RegisterLists, so the level clock and the
  // music start here.
  Guard("the stage-play list", [registry] { registry->OnStagePlayInvoke(); });
  Engine::Log::Info("Stage {}: play starts with {} player(s)", stage->stageSO->StageName(), Players().size());
  // A section whose first group waits for a clear stage starts it at once.
  TryGroup(Stages::GroupEnableEvent::EnemiesKilled);
}

// Before StartStep has finished there may be no section to test positions against.
void GameManager::UpdateStep() {
  if (prepared_) CheckGroupXPos();
}

// Returns true when f ran to its end and false after an exception of any type, which is logged and
// goes no further. The releases below happen whether or not f itself had set the blocks, so a
// caller that wants a block to survive a failure must set it after the guarded step.
bool GameManager::Guard(const char* step, const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Engine::Log::ErrorOn(this, "GameManager: {} failed in {}: {}", step, Where(), e.what());
  } catch (...) {
    Engine::Log::ErrorOn(this, "GameManager: {} failed in {}", step, Where());
  }
  // Nothing may stay frozen behind a failed step; a block a pending section change or the level
  // end owns stays until its owner lets go.
  if (levelCompleted || levelEnding_) return false;
  SetPlayersBlocked(false);
  if (!sectionPausePending_) {
    pauseBlocked = false;
    if (auto* slots = SlotManager()) slots->SetWait(false);
  }
  return false;
}

// Called while a failure is being reported, so it has to cope with a missing stage or missing
// stage data itself.
std::string GameManager::Where() const {
  const Stages::Stage* s = stage.Get();
  if (!s || !s->stageSO) return "no stage";
  return "stage " + s->stageSO->StageName() + ", section " + std::to_string(s->currSectionIdx);
}

// ---- look-ups ---------------------------------------------------------------------------------

void GameManager::ResetCameraPlayers() {
  if (cameraManager) {
    cameraManager->ResetPlayers();
  } else if (ICameraManager* cam = Camera()) {
    cam->ResetPlayers();
  }
}

// These look-ups run afresh on each call instead of caching, so a service that arrives late is
// found. The result may be null and callers test it.
ICameraManager* GameManager::Camera() const { return Engine::ServiceRegistry::Find<ICameraManager>(this); }
ISlotManager* GameManager::SlotManager() const { return Engine::ServiceRegistry::Find<ISlotManager>(this); }
const Stages::StageSectionSO* GameManager::Current() const { return stage.Get() ? stage->CurrentSection() : nullptr; }
const Stages::StageSectionSO* GameManager::Next() const { return stage.Get() ? stage->NextSection() : nullptr; }

// Returns a copy, so a loop over it is not upset when the spawner's list changes meanwhile. The
// pointers do not own the units.
std::vector<Character::Unit*> GameManager::Players() const { return characterSpawner->Players(); }

// The enum value is the index into bounds. A list that is too short gives null: with one entry,
// Right asks for index 1 and 1 < 1 fails.
GameBound* GameManager::Bound(GameBound::BoundType boundType) const {
  const size_t i = static_cast<size_t>(boundType);
  return i < bounds.size() ? bounds[i].Get() : nullptr;
}

// On a miss outCollection is left untouched; GetTeamCollection relies on this to return an empty
// pointer for an unknown team.
bool GameManager::TeamCollection(int team, std::shared_ptr<Character::TeamCollection>& outCollection) const {
  auto it = characterSpawner->Teams().find(team);
  if (it == characterSpawner->Teams().end()) return false;
  outCollection = it->second;
  return true;
}

std::shared_ptr<Character::TeamCollection> GameManager::GetTeamCollection(int team) const {
  std::shared_ptr<Character::TeamCollection> out;
  TeamCollection(team, out);
  return out;
}

// ---- players ----------------------------------------------------------------------------------

Engine::Vector3 GameManager::PlayerStartPosition() const {
  const Stages::Stage* s = stage.Get();
  const Engine::Vector3 start = s ? s->PlayerStartPos() : Engine::Vector3{};
  const ICameraManager* cam = Camera();
  // The start x is an offset from the camera's left edge, or from the stage's left boundary
  // without a camera, and is then kept 3 inside the section's bounds. With offset 2, camera edge
  // 10 and bounds 15 and 40, x is 12, the range is 18 to 37, and the player appears at 18.
  float x = start.x + (cam ? cam->LeftVisibleX() : (s ? s->StageBoundary().x : 0));
  if (const Stages::StageSectionSO* section = Current()) {
    const float lo = section->LeftBoundAndRot().x + 3, hi = section->RightBoundAndRot().x - 3;
    if (x < lo)
      x = lo;
    else if (x > hi)
      x = hi;
  }
  return {x, start.y, start.z};
}

Character::CharacterBehaviour* GameManager::SpawnPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                                         Engine::PlayerInput* input) {
  Character::CharacterBehaviour* behaviour = characterSpawner->SpawnPlayer(
      characterSO, PlayerStartPosition(), input, Character::SpawnVariants::Default, false);
  // The section may already be clear when a player joins, so the right bound is opened for the
  // newcomer as well, and a group waiting for a clear stage gets its chance.
  if (stage.Get() && stage->NextSectionConditionsAreSatisfied(Alive())) {
    OpenRightBound(true);
    TryGroup(Stages::GroupEnableEvent::EnemiesKilled);
  }
  characterSpawner->OnPlayersChange().Invoke();
  return behaviour;
}

Character::CharacterBehaviour* GameManager::SpawnPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                                         PlayerCard& card, bool isReconnected) {
  Character::CharacterBehaviour* behaviour = characterSpawner->SpawnPlayer(
      characterSO, PlayerStartPosition(), card.Input, Character::SpawnVariants::Default, false);
  const auto players = Players();
  // Takes the last unit of the list as the one just spawned, which relies on the spawner appending
  // new players. A failed spawn gives null, and the card and slot stay as they were.
  Character::Unit* unit = behaviour && !players.empty() ? players.back() : nullptr;
  if (unit && card.Slot) {
    card.Slot->ReSetPlayer(unit, card.Input, isReconnected);
    // The branch below tests the parameter, so clearing the card's flag here does not affect it.
    card.IsReconnected = false;
    // A returning player gets back the share of health kept in the slot: 200 hp at a fraction of
    // 0.25 becomes 50.
    if (isReconnected)
      if (auto* stats = unit->MyStats()) stats->SetHP(stats->hp * card.Slot->HealthFraction(), true, false);
  }
  if (unit)
    if (auto* indicator = unit->CharacterIndicator()) indicator->SetPlayerColor(card.PlayerColor);
  if (stage.Get() && stage->NextSectionConditionsAreSatisfied(Alive())) OpenRightBound(true);
  ResetCameraPlayers();
  return behaviour;
}

Character::Unit* GameManager::SpawnSlotPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                              PlayerCard& card, bool isReconnected) {
  if (!SpawnPlayer(characterSO, card, isReconnected)) return nullptr;
  const auto players = Players();
  return players.empty() ? nullptr : players.back();
}

// An index outside 0 to 3 or a null slot is ignored. Loops over slots_ use the entries without a
// null test and depend on this.
void GameManager::SetSlot(int index, std::shared_ptr<PlayerSlot> slot) {
  if (index < 0 || index >= static_cast<int>(slots_.size()) || !slot) return;
  slots_[static_cast<size_t>(index)] = std::move(slot);
}

void GameManager::RespawnPlayer(Character::Unit* unit) {
  if (!unit) return;
  characterSpawner->RespawnPlayer(unit, PlayerStartPosition());
  const Stages::StageSO* data = stage.Get() ? stage->stageSO.get() : nullptr;
  // The instant variant is set on each player in the list, not just on the one respawned.
  if (data && (data->InstantPlayerSpawn() || data->IsBonusLevel()))
    for (Character::Unit* p : Players())
      if (auto* bridge = p->Animator()) bridge->SpawnVariant = Character::SpawnVariants::Instant;
  characterSpawner->OnPlayersChange().Invoke();
  if (data && data->InstantHideWait())
    if (auto* slots = SlotManager()) slots->SetWaitDelay(false, 1.8f);
}

// Returns null for a null argument, a missing pool manager or a pool that yields nothing. A
// character is registered with the spawner before it is activated, so its first active moment
// already finds it among the enemies.
Engine::GameObject* GameManager::Spawn(IPoolable* poolableObj, Engine::Vector3 position, Engine::Quaternion rotation) {
  PoolManager* pools = poolableObj ? PoolManager::Instance() : nullptr;
  Engine::GameObject* go = pools ? pools->GetItem(poolableObj, position, rotation, true, false) : nullptr;
  if (!go) return nullptr;
  if (auto* characterSO = dynamic_cast<Character::CharacterSO*>(poolableObj)) {
    // A new enemy means the section is not clear, so the right bound closes again.
    OpenRightBound(false);
    // shared_from_this needs the character data to be owned by a shared_ptr already; otherwise it
    // throws std::bad_weak_ptr.
    auto shared = std::static_pointer_cast<Character::CharacterSO>(characterSO->shared_from_this());
    characterSpawner->SpawnEnemy(go->GetComponent<Character::Unit>(), shared);
  }
  go->SetActive(true);
  return go;
}

void GameManager::AfterEnemySpawn(Character::Unit& unit) {
  if (Stages::Stage* s = stage.Get()) s->AddEnemyToRemaining(unit.MyDyingHandler());
}

bool GameManager::IsObjectVisibleForCamera(Engine::Vector3 worldPosition) const {
  Engine::Camera* camera = Engine::Camera::main(*world());
  if (!camera) return false;
  // Viewport coordinates run from 0 to 1 across the picture. The upper edge is excluded: x = 0
  // counts as visible, x = 1 does not.
  const Engine::Vector3 v = camera->WorldToViewportPoint(worldPosition);
  return v.x >= 0 && v.x < 1 && v.y >= 0 && v.y < 1;
}

// ---- play ---------------------------------------------------------------------------------------

void GameManager::SetInPlay() {
  // Starts the level clock; a further call would restart it. The -1 in levelEndTime marks a level
  // that has not ended.
  InPlay = true;
  levelStartTime = Engine::Time::time();
  levelEndTime = -1;
}

// Gives the final time once an end is recorded, else the time so far. Started at 12 and ended at
// 75 it gives 63 and finished; still running at time 20 it gives 8.
float GameManager::LevelTime(bool& outFinished) const {
  outFinished = levelEndTime != -1;
  return outFinished ? levelEndTime - levelStartTime : Engine::Time::time() - levelStartTime;
}

// Each of the two soundtrack versions has its own clip and cut time, while the volume is shared.
// Without a section or a sound service the music is left as it is.
void GameManager::SetSoundtrack() {
  const Stages::StageSectionSO* section = Current();
  auto* sound = Engine::ServiceRegistry::Find<IStageSound>(this);
  if (!section || !sound) return;
  const CustomAudioClip& c = section->SoundtrackC();
  if (sound->PlayOriginalSoundtrack())
    sound->PlayCrossfade(c.audioClip, c.volumeMultiplier, true, c.cutTime, 0.5f);
  else
    sound->PlayCrossfade(c.vantorAudioClip, c.volumeMultiplier, true, c.cutTimeVantor, 0.5f);
}

void GameManager::PlayDieSound(Character::Unit& /*unit*/) { PlayListDieSound(this); }

// Static, so it works without a manager; near only serves to find the services. If the lists, the
// sound manager or the record is missing, no sound is played.
void GameManager::PlayListDieSound(const Engine::Component* near) {
  auto* lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(near);
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(near);
  const auto* sfx = lists ? lists->SFXList() : nullptr;
  const CustomAudioClip* record = sfx ? (*sfx)[Ombrak::Audio::SFXTypes::Die] : nullptr;
  // A dying sound passes the record's first version on as a plain clip.
  if (record && sound) sound->PlayClip(sound->Clip(record->audioClip), Audio::ClipType::SFX, record->volumeMultiplier);
}

void GameManager::SetDialogues() {
  auto* dialogue = dynamic_cast<IDialogueManager*>(dialogueManager.Get());
  const Stages::StageSectionSO* section = Current();
  if (!dialogue || !section) return;
  // The first slot that holds a unit decides whose dialogue is set; later slots are not looked at.
  // With no unit in any slot nothing is set.
  for (const auto& slot : slots_)
    if (Character::Unit* u = slot->Unit()) {
      dialogue->SetDialogues(section->DialogueSequences(), u->GetCharacterSO());
      return;
    }
}

void GameManager::OnDialogueUpdateAction(IDialogueManager::DialogueStage dialogueStage) {
  if (dialogueStage != IDialogueManager::DialogueStage::Start && dialogueStage != IDialogueManager::DialogueStage::End)
    return;
  // Start sets the player, enemy and pause blocks and End lifts them. Other dialogue stages
  // returned above, so they leave the blocks as they are.
  const bool e = dialogueStage == IDialogueManager::DialogueStage::Start;
  characterSpawner->SetBlockedPlayers(this, e);
  characterSpawner->SetBlockedEnemies(this, e);
  pauseBlocked = e;
  DialogueActive = e;
}

// Start and stop both pass this manager as the source of the block. Players without a controller
// are skipped.
void GameManager::SetPlayersBlocked(bool blocked) {
  for (Character::Unit* p : Players())
    if (auto* c = p->MyController())
      c->SetControllerBlocked(this, blocked ? Character::Controller::BlockMode::StartBlock
                                            : Character::Controller::BlockMode::StopBlock,
                              true);
}

// Pairs with EndBossIntro, which lifts the block. The players are blocked after the guarded
// listeners because Guard releases them on failure; blocking earlier would be undone by a listener
// that throws.
void GameManager::StartBossIntro() {
  if (auto* slots = SlotManager()) slots->SetWait(true);
  Guard("a section-start listener", [this] { onSectionStarted.Invoke(); });
  characterSpawner->OnBossStartActions().Invoke(true);
  SetPlayersBlocked(true);
}

// The boss's stats are announced before the intro is declared over, and the dialogue is set while
// the players are still blocked.
void GameManager::EndBossIntro(Character::EnemyCharacterStats* bossStats) {
  characterSpawner->OnBossSpawn().Invoke(bossStats);
  characterSpawner->OnBossStartActions().Invoke(false);
  SetDialogues();
  SetPlayersBlocked(false);
}

// ---- views ------------------------------------------------------------------------------------

bool GameManager::IsBonusLevel() const {
  const Stages::Stage* s = stage.Get();
  return s && s->stageSO && s->stageSO->IsBonusLevel();
}

std::string GameManager::StageName() const {
  const Stages::Stage* s = stage.Get();
  return s && s->stageSO ? s->stageSO->StageName() : std::string();
}

// The name of the scene object, unlike StageName, which comes from the stage data. Both are empty
// without a stage.
std::string GameManager::StageObjectName() const {
  const Stages::Stage* s = stage.Get();
  return s ? s->gameObject()->name() : std::string();
}

int GameManager::CurrentSection() const { return stage.Get() ? stage->currSectionIdx : 0; }

Core::SurfaceType GameManager::DefaultSurface() const {
  const Stages::Stage* s = stage.Get();
  return s && s->stageSO ? s->stageSO->DefaultSurface() : Core::SurfaceType::Default;
}

void GameManager::TrySlowdown(const Character::BaseCharacterPlaystyleSO* attacker) {
  Slowdown()->TrySlowdown(attacker);
}

// The obstacles manager is made in StartStep; damage dealt before that has no effect.
void GameManager::DealDamageToAllObstaclesInstant(float damage, const Engine::Component* from) {
  if (obstaclesManager) obstaclesManager->DealDamageToAllObstaclesInstant(damage, from);
}

// A bound that is missing or not placed reports 1e9, so much room that it limits nobody.
// RightDistance does the same.
float GameManager::LeftDistance(Engine::Vector3 p) const {
  const GameBound* b = Bound(GameBound::BoundType::Left);
  return b && b->IsActive() ? b->GetDistance(p) : 1e9f;
}
float GameManager::RightDistance(Engine::Vector3 p) const {
  const GameBound* b = Bound(GameBound::BoundType::Right);
  return b && b->IsActive() ? b->GetDistance(p) : 1e9f;
}
// A unit that is not a Character::Unit is never blocked, because the bound works by player slot.
bool GameManager::LeftBlocksPlayer(const Character::IUnit& unit) const {
  const GameBound* b = Bound(GameBound::BoundType::Left);
  const auto* u = dynamic_cast<const Character::Unit*>(&unit);
  return b && u && b->IsPlayerBlocked(*u);
}
bool GameManager::RightBlocksPlayer(const Character::IUnit& unit) const {
  const GameBound* b = Bound(GameBound::BoundType::Right);
  const auto* u = dynamic_cast<const Character::Unit*>(&unit);
  return b && u && b->IsPlayerBlocked(*u);
}
// Without a camera, or with one whose edges do not block, the limits move out to -1e9 on the left
// and 1e9 on the right, so a comparison against them holds nobody back.
float GameManager::CameraLeftX() const {
  const ICameraManager* cam = Camera();
  return cam && cam->EdgesBlockPlayers() ? cam->EdgeX(false) : -1e9f;
}
float GameManager::CameraRightX() const {
  const ICameraManager* cam = Camera();
  return cam && cam->EdgesBlockPlayers() ? cam->EdgeX(true) : 1e9f;
}

// Only the right bound is told. It raises onPlayerTriggerEvent, which StartStep has connected to
// PlayerReachedBound.
void GameManager::PlayerHasReachedBound(Character::IUnit& unit) {
  GameBound* right = Bound(GameBound::BoundType::Right);
  if (auto* u = dynamic_cast<Character::Unit*>(&unit); u && right) right->PlayerHasReachedBound(u);
}

void GameManager::DrawDebug(Engine::DebugDraw& out) const {
  const GameBound* l = Bound(GameBound::BoundType::Left);
  const GameBound* r = Bound(GameBound::BoundType::Right);
  // Both bounds are dereferenced, so nothing is drawn until the stage is prepared and has the two
  // of them.
  if (prepared_ && l && r) Character::DrawStageBounds(out, l->X(), r->X(), CameraLeftX(), CameraRightX());
}

}  // namespace Core
