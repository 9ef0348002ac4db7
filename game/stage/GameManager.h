#pragma once
// The hub of one stage: it owns the character spawner, prepares the stage runner and its enemy
// pools, waits for the stage's streamed assets, publishes the stage lifecycle, spawns and
// respawns players, carries the stage from group to group and section to section (bounds,
// camera limits, music, transitions) and ends the level. It holds the four player slots.
// The tutorial and the bonus games derive from it: their steps are virtual.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/debug/DebugDraw.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/routines/Task.h"
#include "engine/scene/Ref.h"
#include "game/ai/ICharacterRoster.h"
#include "game/character/CharacterServices.h"
#include "game/combat/IDeathFlow.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneFlowServices.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameBound.h"
#include "game/combat/CombatServices.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/SlowdownEffectController.h"
#include "game/stage/Stage.h"
#include "game/stage/StageServices.h"
#include "game/fx/StageEffectServices.h"

namespace Engine {
class PlayerInput;
class Renderer;
}  // namespace Engine

namespace Core {

class BlinkingController;
class BodiesController;
class CameraManager;
class ObstaclesManager;
class StageChangeRegistry;

class GameManager : public Singleton<GameManager>,
                    public IGameManager,
                    public IStageRunner,
                    public Character::IGameService,
                    public Character::IPlayerCountSource,
                    public Character::IStageBounds,
                    public Character::IStageSurface,
                    public Character::IMinionSpawner,
                    public IDeathFlow,
                    public IObstacleDamage,
                    public IBlinkingService,
                    public IBodiesService,
                    public Core::AI::ICharacterRoster,
                    public Engine::DebugDrawSource {
 public:
  ENGINE_CLONEABLE(GameManager)
  GameManager();
  GameManager(const GameManager& o);
  ~GameManager() override;

  /// Times of the loading check: its interval and how many checks before the stage goes anyway.
  static constexpr float LoadCheckInterval = 0.05f;
  static constexpr int LoadChecks = 100;
  /// How long a transition waits at most for the players to be back to idle or moving.
  static constexpr float TransitionReadySafety = 10;
  /// Soundtrack-list entries of the level-end music.
  static constexpr int LevelCompleteSoundtrack = 102;
  static constexpr int BonusLevelCompleteSoundtrack = 104;
  /// The scene after the last stage.
  static constexpr const char* OutroScene = "OutroArcade";

  // ---- scene values --------------------------------------------------------------------------
  Engine::Ref<Stages::Stage> stage;
  /// Index 0 the left bound, 1 the right bound.
  std::vector<Engine::Ref<GameBound>> bounds;
  bool canGoBackwards = false;
  /// The scene's dialogue manager (a component providing `IDialogueManager`); may be absent.
  Engine::Ref<Engine::Component> dialogueManager;
  bool isFinalLevel = false;
  /// The finishing-blow slow-down and its switches.
  SlowdownEffectController slowdownEffectController{this};
  /// The depth (z) range of the stage's floor, the band enemies keep to.
  float depthMin = -10, depthMax = 0;
  bool IsTestStage() const { return isTestStage_; }
  void SetIsTestStage(bool v) { isTestStage_ = v; }

  // ---- companions (the start step makes or finds them) ----------------------------------------
  /// The blinking-out and the corpses, made by the start step: the blinking runs on this object
  /// and stops with the stage; corpses only when the managers bring the effects.
  BlinkingController* blinkingManager = nullptr;
  BodiesController* bodiesController = nullptr;

  // ---- state ---------------------------------------------------------------------------------
  Engine::RoutineHandle doActionBeforeBossCoroutine;
  Engine::Multicast<> onSectionStarted;
  Engine::Multicast<> onGroupChanged;
  Engine::Multicast<> onSectionCompleted;
  Engine::Multicast<Character::Unit*> OnPlayerReachedBound;
  Engine::Multicast<> onLevelCompleted;
  std::map<Stages::StageEventKey, std::pair<std::function<void()>, std::function<bool()>>> stageEvents;
  bool pauseBlocked = false;
  bool levelCompleted = false;
  bool preventChangingSection = false;
  int blockBoundCheck = 0;
  float levelStartTime = 0;
  float levelEndTime = -1;
  bool ShakeOnHitEnabled = true;
  bool InPlay = false;
  bool DialogueActive = false;
  bool isBonusLevelComplete = false;
  bool isSecretLevelOne = false;
  /// Raised for a teleport transition with (walk, teleport, finish, seconds in full black); the
  /// transition screen runs them. Without a listener the game manager runs them at once.
  Engine::Multicast<std::function<void()>, std::function<void()>, std::function<void()>, float> OnBeforeBossFight;

  // ---- properties ----------------------------------------------------------------------------
  Stages::Stage* Stage() const { return stage.Get(); }
  CharacterSpawner* Spawner() const override { return characterSpawner.get(); }
  /// The blinking and corpse controllers (the registry's before the start step made them), the
  /// finishing-blow slow-down and the obstacles; none where the scene has none.
  BlinkingController* Blinking() const;
  BodiesController* Bodies() const;
  BlinkingController* StageBlinking() override { return ownBlinking_.get(); }
  BodiesController* StageBodies() override { return ownBodies_.get(); }
  ISlowdownEffectController* Slowdown() const;
  const std::array<std::shared_ptr<PlayerSlot>, 4>& Slots() const override { return slots_; }
  bool IsInPlay() const override { return InPlay; }
  void SetSlot(int index, std::shared_ptr<PlayerSlot> slot) override;
  std::vector<Character::Unit*> Players() const override;
  GameBound* Bound(GameBound::BoundType boundType) const;
  bool TeamCollection(int team, std::shared_ptr<Character::TeamCollection>& outCollection) const;
  Engine::Multicast<Character::EnemyCharacterStats*>& OnBossSpawn() { return characterSpawner->OnBossSpawn(); }
  Engine::Multicast<bool>& OnBossStartActions() { return characterSpawner->OnBossStartActions(); }
  /// The stage has been prepared (the start step has run).
  bool IsPrepared() const { return prepared_; }
  bool IsLevelCompleted() const override { return levelCompleted; }
  bool PreventChangingSection() const override { return preventChangingSection; }

  void SubscribeOnGroupChanged(Engine::Callback<> a) { onGroupChanged.Add(std::move(a)); }
  void UnsubscribeOnGroupChanged(const Engine::Callback<>& a) { onGroupChanged.Remove(a); }
  void SubscribeOnSectionStarted(Engine::Callback<> a) { onSectionStarted.Add(std::move(a)); }
  void UnsubscriveOnSectionStarted(const Engine::Callback<>& a) { onSectionStarted.Remove(a); }
  void SubscribeOnSectionCompleted(Engine::Callback<> a) { onSectionCompleted.Add(std::move(a)); }
  void UnsubscriveOnSectionCompleted(const Engine::Callback<>& a) { onSectionCompleted.Remove(a); }

  // ---- players -------------------------------------------------------------------------------
  Character::CharacterBehaviour* SpawnPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                             Engine::PlayerInput* input);
  Character::CharacterBehaviour* SpawnPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                             PlayerCard& card, bool isReconnected);
  Character::Unit* SpawnSlotPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO, PlayerCard& card,
                                   bool isReconnected) override;
  void RespawnPlayer(Character::Unit* unit) override;
  /// An object of `poolableObj`'s pool, activated at `position`; a character is registered as an
  /// enemy. None when the pool yields none.
  Engine::GameObject* Spawn(IPoolable* poolableObj, Engine::Vector3 position, Engine::Quaternion rotation);
  void AfterEnemySpawn(Character::Unit& unit) override;
  /// Where players (re)spawn: the stage's start point from the camera's left edge, within the
  /// current section's bounds less 3.
  Engine::Vector3 PlayerStartPosition() const;

  using Character::IGameService::IsObjectVisibleForCamera;
  /// Whether the point is inside the main camera's picture (depth not tested).
  bool IsObjectVisibleForCamera(Engine::Vector3 worldPosition) const;

  void SetInPlay();
  float LevelTime(bool& outFinished) const override;
  void BlockBound(bool b) { blockBoundCheck += b ? 1 : -1; }
  void StartBossIntro();
  void EndBossIntro(Character::EnemyCharacterStats* bossStats);
  void SetSoundtrack();
  void SetDialogues();
  void OnDialogueUpdateAction(IDialogueManager::DialogueStage dialogueStage);

  // ---- groups, sections and bounds ----------------------------------------------------------
  void CheckGroupXPos();
  void OnEnemyDie(DyingHandler& handler) override;
  void OnGroupCameOutEmpty() override;
  void IrregularGroupChange() override;
  /// Lifts a stage event's hold on group changes and tries the group (or section end) that
  /// waited for the enemies to be down.
  void ResumeGroupChanges();
  void ChangeGroup(Stages::StageEventKey eventType) override;
  void ChangeSection(float cameraTransitTime) override;
  void SubscribeEvent(Stages::StageEventKey eventType, std::function<void()> action,
                      std::function<bool()> canExecuteAction) override;
  bool OnSectionCompleted() override;
  void PlayerReachedBound(Character::Unit* unit);
  void ForceReachedBound(Character::Unit* unit);
  void InitSection();
  void SetBoundsToPlayers();
  void SetCamera(float cameraTransitTime);
  void DoActionBeforeBossSection(Stages::SectionMode overrideSectionMode) override;
  Engine::Routine GrimReaperFadeInOut(Engine::Ref<Engine::GameObject> obj, float fadeInDuration, float visibleDuration,
                                      float fadeOutDuration);

  // ---- level end ----------------------------------------------------------------------------
  Engine::Task<void> OnLevelCompletedAsync(std::shared_ptr<Stages::StageSO> nextStage, bool restart, bool won);
  void OnLevelCompleted(std::shared_ptr<Stages::StageSO> nextStage, bool restart, bool won) override;
  /// The running level end, if any.
  const Engine::Task<void>& LevelEndTask() const { return levelEnd_; }

  // ---- IStageRunner (the scene changer's restart and next stage) -----------------------------
  void OnLevelCompleted(std::shared_ptr<Engine::DataAsset> stage, bool restart, bool won) override;
  std::shared_ptr<Engine::DataAsset> CurrentStage() const override;
  std::shared_ptr<Engine::DataAsset> NextStage() const override;

  // ---- the character core's views ----------------------------------------------------------
  int PlayerCount() const override { return static_cast<int>(Players().size()); }
  bool IsBonusLevel() const override;
  std::string StageName() const override;
  std::string StageObjectName() const override;
  bool IsSecretLevelOne() const override { return isSecretLevelOne; }
  Engine::Component* RoutineHost() override { return this; }
  Engine::Component* RoutineHost() const override { return const_cast<GameManager*>(this); }
  std::shared_ptr<Character::TeamCollection> GetTeamCollection(int team) const override;
  Engine::Multicast<int>& OnPlayerCountChanged() override { return characterSpawner->OnPlayerCountChanged; }
  float LeftDistance(Engine::Vector3 p) const override;
  float RightDistance(Engine::Vector3 p) const override;
  float CameraLeftX() const override;
  float CameraRightX() const override;
  float DepthMinZ() const override { return depthMin; }
  float DepthMaxZ() const override { return depthMax; }
  bool LeftBlocksPlayer(const Character::IUnit&) const override;
  bool RightBlocksPlayer(const Character::IUnit&) const override;
  void PlayerHasReachedBound(Character::IUnit& unit) override;
  int CurrentSection() const override;
  Core::SurfaceType DefaultSurface() const override;
  /// A boss's minion call: the camera's x, and each minion from its pool as an enemy.
  float CameraX() const override;
  void SpawnEnemy(const std::shared_ptr<Character::CharacterSO>& character, Engine::Vector3 position,
                  Character::SpawnVariants variant) override;
  void TrySlowdown(const Character::BaseCharacterPlaystyleSO* attacker) override;
  /// Every visible obstacle of the stage takes `damage` from `from` at once (IObstacleDamage).
  void DealDamageToAllObstaclesInstant(float damage, const Engine::Component* from) override;
  Core::ObstaclesManager* ObstaclesManager() const { return obstaclesManager.get(); }

  // ---- IDeathFlow ----------------------------------------------------------------------------
  void PlayDieSound(Character::Unit& unit) override;
  /// The "Die" sound effect of the object list, on the sound manager of `near`'s world.
  static void PlayListDieSound(const Engine::Component* near);
  void AddDyingEnemy(Character::Unit* unit) override;
  void RemoveDyingEnemy(Character::Unit* unit) override;
  void RemoveEnemy(Character::Unit* unit) override;
  void RemovePlayer(Character::Unit* unit) override;
  void PlayersChanged() override;
  std::vector<Character::Unit*> Enemies() const override;
  /// ICharacterRoster: live enemies plus those still waiting out a spawn delay.
  int NumberOfEnemiesAlive() const override { return Alive(); }
  int PlayersLeft() const override;
  bool IsFinalLevel() const override { return isFinalLevel; }
  bool LockCorpsMovement() const override;
  Engine::Vector2 RangeXLockedForBodySpawn() const override;
  bool StartBlinking(Character::CharacterVisual& visual, std::function<void()> then, float startFrequency,
                     float endFrequency, float delay) override;
  void SetupBody(Engine::Vector3 position, const std::vector<Engine::SpriteRenderer*>& sprites) override;
  std::vector<SlotCard> Cards() const override;
  void DisconnectFromSlot(int index) override;
  void BlockPause() override { pauseBlocked = true; }
  void SetBlackScreen(float in, float hold, float out) override;
  void SetSavingBlocked(bool blocked) override;
  void DisconnectAllPlayers(bool destroy) override;
  void GoToLose(float delay) override;

  void DrawDebug(Engine::DebugDraw& out) const override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  /// The start step: companions, the runner's first section and pools, the loading check.
  virtual void StartStep();
  /// The per-frame step.
  virtual void UpdateStep();
  void Start() override;
  void Update() override { UpdateStep(); }

 private:
  Engine::Routine Prepare();
  Engine::Routine LoadingCheck();
  Engine::Routine PreSpawn(Stages::EnemySpawnGroup group);
  Engine::Routine DoActionBeforeBossSectionRoutine(Stages::SectionMode overrideSectionMode);
  Engine::Task<void> WaitForLoadingManager();
  void RegisterLists(StageChangeRegistry* registry);
  void CameraOnSectionCompleted();
  void OpenRightBound(bool open);
  void TryGroup(Stages::GroupEnableEvent e);
  bool TrySection(Stages::SectionEnableEvent e);
  int Alive() const { return characterSpawner->NumberOfEnemiesAlive(); }
  Stages::Stage::ChangeSectionCallback SectionCallback();
  Stages::Stage::ChangeSectionGroupCallback GroupCallback();
  void SetPlayersBlocked(bool blocked);
  void TeleportWalk();
  void TeleportFinish();
  void TeleportPlayers(const Stages::StageSectionSO* next, const Stages::StageSectionSO* current);
  void WalkPlayersIn(const Stages::StageSectionSO* next, Stages::SectionMode mode);
  /// Runs a step of preparation or play; an error is logged with the stage and section, and the
  /// pause block and the players' block it may have left are released.
  bool Guard(const char* step, const std::function<void()>& f);
  std::string Where() const;
  ICameraManager* Camera() const;
  void ResetCameraPlayers();
  ISlotManager* SlotManager() const;
  const Stages::StageSectionSO* Current() const;
  const Stages::StageSectionSO* Next() const;

  std::unique_ptr<CharacterSpawner> characterSpawner;
  std::unique_ptr<BlinkingController> ownBlinking_;
  std::unique_ptr<BodiesController> ownBodies_;
  std::unique_ptr<CameraManager> cameraManager;
  std::unique_ptr<Core::ObstaclesManager> obstaclesManager;
  std::array<std::shared_ptr<PlayerSlot>, 4> slots_;
  bool isTestStage_ = false;
  bool prepared_ = false;
  bool listsRegistered_ = false;
  bool stageLoadedRun_ = false;
  /// Groups of the next section waiting out their delay before they spawn hidden.
  int preSpawnPending_ = 0;
  /// The section entered last has been completed.
  bool sectionCompleted_ = false;
  /// A completed section's transition holds the pause block until the next section is entered.
  bool sectionPausePending_ = false;
  /// The level end has begun (before `levelCompleted` is set, its listeners run).
  bool levelEnding_ = false;
  Engine::Ref<StageChangeRegistry> registry_;
  Engine::Task<void> levelEnd_;
  /// The arrival actions of the players walking into the next section.
  std::vector<std::shared_ptr<Engine::Callback<>>> arrivals_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Core
