#pragma once
// Company for players who stop advancing: in a section with idle-spawner data, once the live
// enemies are down to a limit and the camera has stood still for a while, waves of enemies come
// from just outside the picture, one after another as each is killed down to the limit, until a
// new section starts, the enemy group changes or the level ends. Wave enemies give no points.
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Callback.h"
#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/MoveInstance.h"
#include "game/stage/StageServices.h"

namespace Engine {
class Camera;
}
namespace Core {
class GameManager;
namespace Character {
class CharacterSO;
class Controller;
}  // namespace Character
namespace Stages {
class Stage;
class StageSectionSO;
}  // namespace Stages
}  // namespace Core

/// One section's idle-spawner settings.
class IdleEnemySpawnerData : public Engine::DataAsset {
 public:
  /// The enemies of one wave, in spawn order.
  struct CharacterData {
    std::vector<std::shared_ptr<Core::Character::CharacterSO>> Characters;
    void VisitFields(Engine::FieldVisitor& v);
  };

  /// How far outside the picture's edges the search for a spawn point starts.
  Engine::Vector3 IsInCameraViewOffset{1, 0, 0};
  /// The section counts as cleared while at most this many enemies are alive.
  int EnemiesLimitToSpawnTrigger = 0;
  /// Seconds the camera must stand still.
  float AfkTimeToActivate = 5;
  /// Seconds between activation and the first wave.
  float StartSpawningWavesTime = 5;
  /// Seconds between a wave being killed down to the limit and the next one.
  float SpawnEnemiesAfterWaveKilledTime = 5;
  /// Wave compositions; only the first two are ever used.
  std::vector<CharacterData> Characters;

  void VisitFields(Engine::FieldVisitor& v) override;
};

namespace Ombrak {

struct SectionSpawnerData {
  std::shared_ptr<Core::Stages::StageSectionSO> Section;
  std::shared_ptr<IdleEnemySpawnerData> Data;
  void VisitFields(Engine::FieldVisitor& v);
};

class IdleEnemySpawner : public Engine::Component, public Core::IIdleEnemySpawner {
 public:
  ENGINE_CLONEABLE(IdleEnemySpawner)
  IdleEnemySpawner() = default;
  IdleEnemySpawner(const IdleEnemySpawner& o) : Engine::Component(o), inspectorData(o.inspectorData) {}

  /// Tries per side, and the step between tries, of the search for a spawn point.
  static constexpr int SpawnPointTries = 5;
  static constexpr float SpawnPointStep = 1;
  static constexpr float NavMeshScan = 10;

  Engine::Multicast<> OnSpawnerStarted;
  Engine::Multicast<> OnSpawnerEnded;

  // ---- scene values --------------------------------------------------------------------------
  std::vector<SectionSpawnerData> inspectorData;

  // ---- state ---------------------------------------------------------------------------------
  std::map<const Core::Stages::StageSectionSO*, std::shared_ptr<IdleEnemySpawnerData>> datas;
  Engine::Ref<Engine::Camera> camera;
  std::vector<Engine::Ref<Core::Character::Controller>> players;
  std::vector<Engine::Callback<>> controllerMovedDelegates;
  int currentPatternIndex = 0;
  float lastTimeMoved = 0;
  float lastCameraMagnitude = 0;
  bool activated = false;
  bool canActivate = false;
  /// The order in which a data asset's first two wave compositions are used.
  static constexpr int pattern[8] = {0, 1, 0, 1, 1, 0, 0, 1};

  void EnableCanActivate() { canActivate = true; }
  void DisableCanActivate() { canActivate = false; }
  /// Ends a running wave run (raising the end event); nothing otherwise.
  void Deactivate();
  void OnPlayerReachedNextSection() { Deactivate(); }
  void OnPlayerAdded(Core::Character::Unit* player);
  void OnControllerMoved(const Core::Character::MoveInstance& move, Core::Character::Controller* controller);

  /// The data of the running section, or none.
  IdleEnemySpawnerData* CurrentData() const;
  bool EnemiesAlive() const;
  bool ScreenMoved() const;

  Engine::Multicast<>& OnIdleSpawnerStarted() override { return OnSpawnerStarted; }
  Engine::Multicast<>& OnIdleSpawnerEnded() override { return OnSpawnerEnded; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  Core::GameManager* Manager() const;
  Core::Stages::Stage* StageRunner() const;
  void Hook();
  void OnSectionStarted();
  void OnLevelCompleted();
  Engine::Routine StartUp();
  Engine::Routine Waves();
  Engine::Routine ReleaseDirection(Engine::Ref<Core::Character::Controller> controller, float moveTime);
  void SpawnWave();
  const IdleEnemySpawnerData::CharacterData* NextComposition(const IdleEnemySpawnerData& data);
  bool FindSpawnPoint(Engine::Vector3 edge, Engine::Vector3 step, Engine::Vector3& out) const;
  Engine::RoutineHandle waveRoutine_;
  Engine::RoutineHandle directionRoutine_;
  Engine::Ref<Core::GameManager> hooked_;
};

}  // namespace Ombrak
