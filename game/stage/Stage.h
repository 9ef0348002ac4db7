#pragma once
// Where a stage is: which story path, which section of it and which enemy group of that
// section. It decides when the next group may start, when the stage may move on to the next
// section, when a path is finished, and switches between the main and a secret path. Moving
// players and the camera is the game manager's, through the two callbacks it hands in.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/stage/PoolCreator.h"
#include "game/stage/StageSO.h"

namespace Core {
class IDyingHandler;
class IGameManager;
class IIdleEnemySpawner;
}  // namespace Core

namespace Core::Stages {

class Stage : public Engine::Component {
 public:
  ENGINE_CLONEABLE(Stage)
  Stage() = default;
  Stage(const Stage& o) : Engine::Component(o), stageSO(o.stageSO) {}

  using ChangeSectionCallback = std::function<void(float cameraTransitTime)>;
  using ChangeSectionGroupCallback = std::function<void(StageEventKey eventType)>;

  /// The stage data (scene value).
  std::shared_ptr<StageSO> stageSO;
  Engine::Ref<Engine::Component> idleEnemySpawner;
  /// Dying handlers of the enemies registered during the stage; no rule reads it.
  std::vector<Engine::Ref<Engine::Component>> sectionEnemiesRemaining;
  int currSectionIdx = -1;
  int currGrpIdx = -1;
  int mainPathSectionIdx = -1;
  /// Run when the stage enters section s of path p, at [p][s]; filled by the pool planning.
  SectionActionGrid onChangedSection;
  /// Raised with the new section index after each section change.
  Engine::Multicast<int> OnChangeCurrentSection;

  StageSO::PathID CurrPathID() const { return currPathID_; }
  void SetCurrPathID(StageSO::PathID id) { currPathID_ = id; }

  // ---- read ----------------------------------------------------------------------------------
  const StageSectionSO* CurrentSection() const;
  const StageSectionSO* NextSection() const;
  const EnemySpawnGroup* CurrentSectionGroup() const;
  const EnemySpawnGroup* NextSectionGroup() const;
  int RemainingEnemiesInThisSection() const;
  const std::shared_ptr<StageSO>& CurrentStage() const { return stageSO; }
  bool InstantPlay() const { return stageSO && stageSO->InstantPlay(); }
  Engine::Vector3 PlayerStartPos() const { return stageSO ? stageSO->PlayerStartPos() : Engine::Vector3{}; }
  Engine::Vector2 StageBoundary() const { return stageSO ? stageSO->StageBoundary() : Engine::Vector2{}; }
  bool IntrosLoaded() const { return !stageSO || stageSO->IntrosLoaded(); }
  /// The stage's intros, then its loaded streamed intros, each once.
  std::vector<std::shared_ptr<IntroSO>> Intros() const;
  /// The intros of the next stage's data.
  std::vector<std::shared_ptr<IntroSO>> NextStageIntros() const;

  // ---- operations ------------------------------------------------------------------------------
  void StageInit();
  void SectionsInit();
  void MoveToTheNextSection(const ChangeSectionCallback& callback);
  bool TryToChangeSection(const ChangeSectionCallback& callback, SectionEnableEvent enableEvent, int enemiesAlive);
  bool NextSectionConditionsAreSatisfied(int enemiesAlive) const;
  void TryToChangeGroup(const ChangeSectionGroupCallback& callback, GroupEnableEvent enableEvent, int enemiesAlive);
  void MoveToTheNextGroup(const ChangeSectionGroupCallback& callback, GroupEnableEvent enableEvent, int enemiesAlive);
  void ResetGroup() { currGrpIdx = -1; }
  bool ChangeStoryPath(StageSO::PathID newPathID, int index, SectionMode mode);
  bool CanChanceStoryPath(StageSO::PathID pathID) const;
  void OnLevelCompleted();
  void GenerateEnemyPool();
  void AddEnemyToRemaining(IDyingHandler* dyingHandler);
  void RemoveEnemyFromRemaining(IDyingHandler* dyingHandler);
  void SubscribeOnIdleEnemySpawnerStarted(Engine::Callback<> action);
  void UnsibscribeIdleEnemySpawnerStarted(const Engine::Callback<>& action);
  void SubscribeOnIdleEnemySpawnerEnded(Engine::Callback<> action);
  void UnsibscribeIdleEnemySpawnerEnded(const Engine::Callback<>& action);
  /// Lifts the camera's speed limit for `frameCount` frames (run on any component).
  static Engine::Routine WaitFrames(int frameCount);

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  const std::vector<std::shared_ptr<StageSectionSO>>* CurrentPath() const;
  IGameManager* GameManager() const;
  int SpawnedPlayers() const;
  IIdleEnemySpawner* IdleSpawner() const;
  StageSO::PathID currPathID_ = StageSO::PathID::Main;
};

}  // namespace Core::Stages
