/*
 * Watches the camera and the count of remaining enemies, and runs waves in a routine once both
 * have been quiet long enough. StartUp waits for players, indexes the settings by section and
 * hooks the game manager's events; until then canActivate keeps Update idle. Update restarts the
 * idle clock, lastTimeMoved, when the camera moves and starts Waves when that clock runs out.
 * Waves loops without an end of its own, so the manager's events stop it through Deactivate. The
 * settings are looked up again through CurrentData as the stage moves on, and a section without
 * settings gets no waves.
 */
#include "game/stage/rules/IdleEnemySpawner.h"

#include <limits>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterSO.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/core/MonoExtensions.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/GameManager.h"
#include "game/stage/Pathfinding.h"
#include "game/stage/Stage.h"

ENGINE_REGISTER_CLASS(IdleEnemySpawnerData, "IdleEnemySpawnerData");

void IdleEnemySpawnerData::CharacterData::VisitFields(Engine::FieldVisitor& v) { v.Field("Characters", Characters); }

void IdleEnemySpawnerData::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("IsInCameraViewOffset", IsInCameraViewOffset);
  v.Field("EnemiesLimitToSpawnTrigger", EnemiesLimitToSpawnTrigger);
  v.Field("AfkTimeToActivate", AfkTimeToActivate);
  v.Field("StartSpawningWavesTime", StartSpawningWavesTime);
  v.Field("SpawnEnemiesAfterWaveKilledTime", SpawnEnemiesAfterWaveKilledTime);
  v.Field("Characters", Characters);
}

namespace Ombrak {

using Core::Character::Unit;

ENGINE_REGISTER_CLASS(IdleEnemySpawner, "Ombrak.IdleEnemySpawner");

void SectionSpawnerData::VisitFields(Engine::FieldVisitor& v) {
  v.Field("Section", Section);
  v.Field("Data", Data);
}

void IdleEnemySpawner::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("inspectorData", inspectorData);
}

// The service is registered under its interface, so the result is null both when none is found and
// when it is another implementation. Callers have to check it.
Core::GameManager* IdleEnemySpawner::Manager() const {
  return dynamic_cast<Core::GameManager*>(Engine::ServiceRegistry::Find<Core::IGameManager>(this));
}

Core::Stages::Stage* IdleEnemySpawner::StageRunner() const {
  Core::GameManager* gm = Manager();
  return gm ? gm->Stage() : nullptr;
}

// Without entries StartUp never runs, so no events are hooked and no camera is stored.
void IdleEnemySpawner::Awake() {
  if (!inspectorData.empty()) StartRoutine(StartUp());
}

Engine::Routine IdleEnemySpawner::StartUp() {
  for (;;) {
    // Looked up anew each frame, because the manager may appear, or get its players, later than
    // this component.
    Core::GameManager* gm = Manager();
    if (gm && !gm->Players().empty()) break;
    co_await Engine::NextFrame();
  }
  Core::GameManager* gm = Manager();
  for (Unit* p : gm->Players())
    if (p && p->MyController()) players.emplace_back(p->MyController());
  camera = Engine::Camera::main(*world());
  // Entries lacking a section or data are dropped. emplace keeps the first entry when a section is
  // listed twice.
  for (const SectionSpawnerData& entry : inspectorData)
    if (entry.Section && entry.Data) datas.emplace(entry.Section.get(), entry.Data);
  Hook();
  canActivate = true;
}

void IdleEnemySpawner::Hook() {
  Core::GameManager* gm = Manager();
  if (!gm) return;
  // Remembered so that OnDestroy unsubscribes from this same manager without asking the registry
  // again.
  hooked_ = gm;
  gm->onSectionStarted.Add(Engine::Callback<>(this, &IdleEnemySpawner::OnSectionStarted, "OnSectionStarted"));
  // Completing a section blocks new activations but leaves a running wave run alone; that one ends
  // with the next section start, a group change or the level's end.
  gm->onSectionCompleted.Add(Engine::Callback<>(this, &IdleEnemySpawner::DisableCanActivate, "DisableCanActivate"));
  gm->onGroupChanged.Add(Engine::Callback<>(this, &IdleEnemySpawner::Deactivate, "Deactivate"));
  gm->onLevelCompleted.Add(Engine::Callback<>(this, &IdleEnemySpawner::OnLevelCompleted, "OnLevelCompleted"));
}

void IdleEnemySpawner::OnDestroy() {
  if (Core::GameManager* gm = hooked_.Get()) {
    gm->onSectionStarted.RemoveTarget(this);
    gm->onSectionCompleted.RemoveTarget(this);
    gm->onGroupChanged.RemoveTarget(this);
    gm->onLevelCompleted.RemoveTarget(this);
  }
  players.clear();
  datas.clear();
  controllerMovedDelegates.clear();
}

void IdleEnemySpawner::OnSectionStarted() {
  EnableCanActivate();
  Deactivate();
}

void IdleEnemySpawner::OnLevelCompleted() {
  Deactivate();
  DisableCanActivate();
}

// The early return pairs each end event with an earlier activation. The flag is cleared before the
// event is raised, so listeners already see the spawner as inactive.
void IdleEnemySpawner::Deactivate() {
  if (!activated) return;
  if (waveRoutine_) StopRoutine(waveRoutine_);
  waveRoutine_ = {};
  activated = false;
  OnSpawnerEnded.Invoke();
}

void IdleEnemySpawner::OnPlayerAdded(Unit* player) {
  if (player && player->MyController()) players.emplace_back(player->MyController());
}

void IdleEnemySpawner::OnControllerMoved(const Core::Character::MoveInstance& move, Core::Character::Controller* controller) {
  MonoExtensions::PlayUniqueCoroutine(this, directionRoutine_,
                                      ReleaseDirection(Engine::Ref<Core::Character::Controller>(controller), move.time));
}

// While the controller's direction is longer than about 0.001, lastTimeMoved is renewed every
// frame, which holds off the idle timeout. The controller is fetched through the Ref after each
// wait because it may be destroyed in between.
Engine::Routine IdleEnemySpawner::ReleaseDirection(Engine::Ref<Core::Character::Controller> controller, float moveTime) {
  co_await Engine::WaitForEndOfFrame();
  for (;;) {
    Core::Character::Controller* c = controller.Get();
    if (!c) co_return;
    if (c->direction.sqrMagnitude() < 1e-6f) {
      lastTimeMoved = moveTime;
      co_return;
    }
    lastTimeMoved = Engine::Time::time();
    co_await Engine::NextFrame();
  }
}

IdleEnemySpawnerData* IdleEnemySpawner::CurrentData() const {
  Core::Stages::Stage* s = StageRunner();
  const Core::Stages::StageSectionSO* section = s ? s->CurrentSection() : nullptr;
  auto it = section ? datas.find(section) : datas.end();
  return it == datas.end() ? nullptr : it->second.get();
}

// Tells whether more enemies remain than the limit: with a limit of 2, three remaining give true
// and two give false. It is also false without a stage or data, so false alone does not prove that
// waves may come.
bool IdleEnemySpawner::EnemiesAlive() const {
  Core::Stages::Stage* s = StageRunner();
  const IdleEnemySpawnerData* data = CurrentData();
  return s && data && s->RemainingEnemiesInThisSection() > data->EnemiesLimitToSpawnTrigger;
}

// With a last movement at 10 s and AfkTimeToActivate 5, this is true until 15 s. Without data it
// is false, which is why Update checks CurrentData first.
bool IdleEnemySpawner::ScreenMoved() const {
  const IdleEnemySpawnerData* data = CurrentData();
  return data && Engine::Time::time() < lastTimeMoved + data->AfkTimeToActivate;
}

void IdleEnemySpawner::Update() {
  Core::GameManager* gm = Manager();
  if (!canActivate || !gm || !gm->InPlay || !CurrentData() || activated || EnemiesAlive()) return;
  if (Engine::Camera* cam = camera.Get()) {
    const float magnitude = cam->transform()->position().sqrMagnitude();
    // The threshold is the smallest positive float, so any difference in the squared length counts
    // as movement. Movement during frames that returned early above shows up here at the next
    // check, and the idle time then starts from that check.
    if (std::fabs(magnitude - lastCameraMagnitude) >= std::numeric_limits<float>::denorm_min()) {
      lastTimeMoved = Engine::Time::time();
      lastCameraMagnitude = magnitude;
    }
  }
  if (!ScreenMoved()) waveRoutine_ = StartRoutine(Waves());
}

// Runs until Deactivate stops it. The first wave is skipped if too many enemies are alive again
// after the opening delay; later waves come after their delay without a second check.
Engine::Routine IdleEnemySpawner::Waves() {
  activated = true;
  currentPatternIndex = 0;
  OnSpawnerStarted.Invoke();
  const IdleEnemySpawnerData* data = CurrentData();
  co_await Engine::WaitForSeconds(data ? data->StartSpawningWavesTime : 0);
  if (!EnemiesAlive()) SpawnWave();
  for (;;) {
    if (!EnemiesAlive()) {
      data = CurrentData();
      co_await Engine::WaitForSeconds(data ? data->SpawnEnemiesAfterWaveKilledTime : 0);
      SpawnWave();
    }
    // Gives up the frame while enemies are still alive; without it the loop would spin forever
    // inside one frame.
    co_await Engine::NextFrame();
  }
}

// Two or more compositions follow the pattern 0, 1, 0, 1, 1, 0, 0, 1 and then wrap around, so
// indices stay within the first two. A single composition is returned without advancing the
// pattern, and an empty list gives null.
const IdleEnemySpawnerData::CharacterData* IdleEnemySpawner::NextComposition(const IdleEnemySpawnerData& data) {
  if (data.Characters.empty()) return nullptr;
  if (data.Characters.size() == 1) return &data.Characters.front();
  const int index = pattern[currentPatternIndex];
  currentPatternIndex = (currentPatternIndex + 1) % static_cast<int>(std::size(pattern));
  return &data.Characters[static_cast<size_t>(index)];
}

// Walks outward from the edge: from x = 10 with a step to the right it tries 10, 11, 12, 13 and
// 14. Visibility is tested on the snapped point, since snapping to the mesh can bring it back into
// the picture. `out` is written only on success.
bool IdleEnemySpawner::FindSpawnPoint(Engine::Vector3 edge, Engine::Vector3 step, Engine::Vector3& out) const {
  Core::Pathfinding* nav = Core::Pathfinding::HasInstance() ? Core::Pathfinding::Instance() : nullptr;
  Core::GameManager* gm = Manager();
  if (!nav || !gm) return false;
  for (int i = 0; i < SpawnPointTries; ++i) {
    Engine::Vector3 onMesh;
    if (!nav->TryNearestPointOnNavMesh(edge + step * (SpawnPointStep * static_cast<float>(i)), NavMeshScan, onMesh)) continue;
    if (!gm->IsObjectVisibleForCamera(onMesh)) {
      out = onMesh;
      return true;
    }
  }
  return false;
}

void IdleEnemySpawner::SpawnWave() {
  IdleEnemySpawnerData* data = CurrentData();
  Engine::Camera* cam = camera.Get();
  Core::GameManager* gm = Manager();
  if (!data || !cam || !gm) return;
  // Taken before a place is searched, so a wave that finds no spawn point still uses up its turn
  // in the pattern.
  const IdleEnemySpawnerData::CharacterData* wave = NextComposition(*data);
  if (!wave) return;
  // The picture's edges where the players walk: at the near clip plane of a perspective camera
  // they lie a hand's width from its centre, and every floor point near them is on screen.
  const Core::CameraMovement* rig = Core::CameraMovement::HasInstance() ? Core::CameraMovement::Instance() : nullptr;
  const float depth = rig ? rig->followDepth : cam->nearClipPlane;
  const Engine::Vector3 rightEdge = cam->ViewportToWorldPoint({1, 0.5f, depth});
  const Engine::Vector3 leftEdge = cam->ViewportToWorldPoint({0, 0.5f, depth});
  const Engine::Vector3 right = Engine::Vector3::right();
  std::vector<Engine::Vector3> candidates;
  Engine::Vector3 found;
  // The offset is added on the right and subtracted on the left, so a positive x leads outward on
  // both sides: edges at 10 and -10 with offset 1 start the searches at 11 and -11.
  if (FindSpawnPoint(rightEdge + data->IsInCameraViewOffset, right, found)) candidates.push_back(found);
  if (FindSpawnPoint(leftEdge - data->IsInCameraViewOffset, -right, found)) candidates.push_back(found);
  if (candidates.empty()) {
    Engine::Log::ErrorOn(this, "Couldn't find position to spawn zombies");
    return;
  }
  // One side is drawn for the whole wave; its enemies then each get their own place, derived from
  // this point.
  const Engine::Vector3 point = candidates[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
  Core::Pathfinding* nav = Core::Pathfinding::HasInstance() ? Core::Pathfinding::Instance() : nullptr;
  for (const auto& character : wave->Characters) {
    if (!character) continue;
    const Engine::Vector3 at = nav ? nav->FindFarthestPointOnNavMeshRandomDirection(point, 0.5f, 5) : point;
    Engine::GameObject* go = gm->Spawn(character.get(), at, Engine::Quaternion::identity());
    Unit* unit = go ? go->GetComponent<Unit>() : nullptr;
    if (unit && unit->MyStats()) unit->MyStats()->NoPoints = true;
  }
}

}  // namespace Ombrak
