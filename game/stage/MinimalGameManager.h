#pragma once
// A small game manager for stages until the full one is built: it prepares the stage (the
// navigation mesh first, then the runner, its pools and the lifecycle lists), spawns the
// scene's heroes into the slots, follows them with the camera, keeps the section's bounds,
// starts groups as the camera passes their x and as enemies die, opens the right bound when
// a section is clear and enters the next section when the players reach it. Transitions are
// immediate (no walking in, no black screen), and there is no intro, music or level end
// beyond its log line.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/debug/DebugDraw.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterServices.h"
#include "game/combat/IDeathFlow.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"
#include "game/stage/StageServices.h"

namespace Engine {
class PlayerInput;
}

namespace Core::Stages {

class Stage;

class MinimalGameManager : public Engine::Component,
                           public IGameManager,
                           public ICameraManager,
                           public Character::IGameService,
                           public Character::IPlayerCountSource,
                           public Character::IStageBounds,
                           public Character::IStageSurface,
                           public IDeathFlow,
                           public Engine::DebugDrawSource {
 public:
  ENGINE_CLONEABLE(MinimalGameManager)
  MinimalGameManager();
  MinimalGameManager(const MinimalGameManager& o);
  ~MinimalGameManager() override;

  // ---- scene values --------------------------------------------------------------------------
  /// One hero per joining player, in slot order.
  std::vector<std::shared_ptr<Character::CharacterSO>> heroes;
  /// The players' action maps (under the assets folder).
  std::string inputActions = "input/PlayerControls.json";
  Engine::Ref<Engine::GameObject> cameraObject;
  /// Half the width the camera sees at the players' depth.
  float cameraHalfWidth = 7;
  /// Seconds between a player's death and the respawn.
  float respawnDelay = 1;

  // ---- state ---------------------------------------------------------------------------------
  Stage* StageRunner() const { return stage_.Get(); }
  bool IsPrepared() const { return prepared_; }
  bool IsLevelCompleted() const override { return levelCompleted_; }
  bool RightBoundOpen() const { return rightOpen_; }
  float LeftBoundX() const { return leftX_; }
  float RightBoundX() const { return rightX_; }
  /// The player-input objects made for the heroes, in slot order.
  const std::vector<Engine::Ref<Engine::PlayerInput>>& Inputs() const { return inputs_; }

  // ---- what the stage loop calls ---------------------------------------------------------
  void CheckGroupXPos();
  void IrregularGroupChange() override;
  /// A player's death has run its course: a life of its slot (unless the slot keeps its own),
  /// then the respawn.
  void OnPlayerDie(Character::Unit* player);
  /// Stage events by key: run when a group with that key has spawned, and asked before.
  void SubscribeEvent(StageEventKey eventType, std::function<void()> action,
                      std::function<bool()> canExecuteAction) override;
  void PlayerReachedBound(Character::Unit* unit);

  // ---- IGameManager ---------------------------------------------------------------------------
  bool PreventChangingSection() const override { return false; }
  bool OnSectionCompleted() override;
  void DoActionBeforeBossSection(SectionMode overrideSectionMode) override;
  void ChangeSection(float cameraTransitTime) override;
  void ChangeGroup(StageEventKey eventType) override;
  void OnLevelCompleted(std::shared_ptr<StageSO> nextStage, bool restart, bool won) override;
  const std::array<std::shared_ptr<PlayerSlot>, 4>& Slots() const override { return slots_; }
  CharacterSpawner* Spawner() const override { return spawner_.get(); }
  Engine::Component* RoutineHost() override { return this; }
  void AfterEnemySpawn(Character::Unit& unit) override;

  // ---- ICameraManager -------------------------------------------------------------------------
  float CameraX() const override;
  float CalculateCameraPosXUnclamped() const override;
  void SetMaxSpeedLimit(bool max) override { maxSpeed_ = max; }

  // ---- the character core's views ------------------------------------------------------------
  int PlayerCount() const override;
  bool IsBonusLevel() const override;
  std::string StageName() const override;
  Engine::Component* RoutineHost() const override { return const_cast<MinimalGameManager*>(this); }
  std::shared_ptr<Character::TeamCollection> GetTeamCollection(int team) const override;
  Engine::Multicast<int>& OnPlayerCountChanged() override { return spawner_->OnPlayerCountChanged; }
  float LeftDistance(Engine::Vector3 p) const override { return p.x - leftX_; }
  float RightDistance(Engine::Vector3 p) const override { return rightX_ - p.x; }
  float CameraLeftX() const override { return CameraX() - cameraHalfWidth; }
  float CameraRightX() const override { return CameraX() + cameraHalfWidth; }
  bool RightBlocksPlayer(const Character::IUnit&) const override { return !rightOpen_; }
  void PlayerHasReachedBound(Character::IUnit& unit) override;
  int CurrentSection() const override;
  Core::SurfaceType DefaultSurface() const override;

  // ---- IDeathFlow: what the stage has of a death today -------------------------------------
  void AddDyingEnemy(Character::Unit* unit) override;
  void RemoveDyingEnemy(Character::Unit* unit) override;
  void RemoveEnemy(Character::Unit* unit) override;
  void RemovePlayer(Character::Unit* unit) override;
  void PlayersChanged() override;
  std::vector<Character::Unit*> Players() const override;
  std::vector<Character::Unit*> Enemies() const override;
  void OnEnemyDie(DyingHandler& handler) override;
  void PlayDieSound(Character::Unit& unit) override;
  /// Cross-fades to the current section's music.
  void SetSoundtrack();
  int PlayersLeft() const override;
  bool StartBlinking(Character::CharacterVisual& visual, std::function<void()> then, float startFrequency,
                     float endFrequency, float delay) override;
  void SetupBody(Engine::Vector3 position, const std::vector<Engine::SpriteRenderer*>& sprites) override;
  std::vector<SlotCard> Cards() const override;
  void DisconnectFromSlot(int index) override;
  void BlockPause() override;
  void SetBlackScreen(float in, float hold, float out) override;
  void SetSavingBlocked(bool blocked) override;
  void DisconnectAllPlayers(bool destroy) override;
  void GoToLose(float delay) override;

  /// The section's bounds and the camera's edges, once the stage is prepared.
  void DrawDebug(Engine::DebugDraw& out) const override;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  Engine::Routine Prepare();
  Engine::Routine Respawn(Engine::Ref<Character::Unit> player);
  Engine::Routine LevelEndMusic();
  void SpawnHeroes();
  void InitSection();
  void SetBoundsToPlayers();
  int Alive() const { return spawner_->NumberOfEnemiesAlive(); }
  void TryGroup(GroupEnableEvent e);
  Engine::PlayerInput* MakeInput(int slot);
  Stage::ChangeSectionCallback SectionCallback();
  Stage::ChangeSectionGroupCallback GroupCallback();

  std::unique_ptr<CharacterSpawner> spawner_;
  std::array<std::shared_ptr<PlayerSlot>, 4> slots_;
  Engine::Ref<Stage> stage_;
  std::vector<Engine::Ref<Engine::PlayerInput>> inputs_;
  std::map<StageEventKey, std::pair<std::function<void()>, std::function<bool()>>> stageEvents_;
  bool prepared_ = false;
  bool levelCompleted_ = false;
  bool rightOpen_ = false;
  bool maxSpeed_ = false;
  float leftX_ = -1e9f, rightX_ = 1e9f;
  /// The camera may follow up to here (the next section's right bound once a section is clear).
  float cameraRightLimit_ = 1e9f;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Core::Stages
