/*
 * Builds the stage's navigation mesh when the stage-start list runs, and answers position and path
 * queries against it. Waking offers the component as the path service and lists the build, at once
 * or after polling for the registry; destruction undoes both. The queries use the engine's static
 * mesh calls with all areas allowed, while the surface held here serves for building.
 */
#include "game/stage/Pathfinding.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "game/core/StageChangeRegistry.h"

namespace Core {

ENGINE_REGISTER_CLASS(Pathfinding, "Core.Pathfinding");

namespace {
// Registration and removal both make their action here, so the registry is handed the same target,
// method and name each time.
OrderedActionList::Action BuildAction(Pathfinding* p) {
  return OrderedActionList::Action(p, &Pathfinding::BuildOnStageStart, "BuildNavMesh");
}
}  // namespace

void Pathfinding::Awake() {
  Singleton::Awake();
  if (IsDestroyRequested()) return;
  navMesh = GetComponent<Engine::NavMeshSurface>();
  path = {};
  world()->services().Provide<Character::IPathService>(this);
  if (StageChangeRegistry::HasInstance())
    RegisterBuild(StageChangeRegistry::Instance());
  else
    StartRoutine(RegisterWhenReady());
}

// Up to 100 waits of 0.05 s give the registry about 5 seconds to arrive. The loop also ends when
// the tries run out, hence the second test; then no build is listed.
Engine::Routine Pathfinding::RegisterWhenReady() {
  // As long as the game manager waits for the lists before it prepares the stage.
  for (int i = 0; i < 100 && !StageChangeRegistry::HasInstance(); ++i) co_await Engine::WaitForSeconds(0.05f);
  if (StageChangeRegistry::HasInstance()) RegisterBuild(StageChangeRegistry::Instance());
}

void Pathfinding::BuildOnStageStart() {
  // At once: the players spawn in the stage-play list right after, on the same frame whatever
  // the worker's speed, so a run plays the same for the same seed.
  BuildNavMesh(false);
}

bool Pathfinding::IsBuilding() const {
  const Engine::NavMeshSurface* surface = navMesh.Get();
  return surface && surface->IsBuilding();
}

void Pathfinding::RegisterBuild(StageChangeRegistry* registry) {
  // A repeat call with the same registry changes nothing, so the build is not listed twice.
  if (!registry || registry_.Get() == registry) return;
  registry->RegisterOnStageStart(BuildAction(this), BuildOrder);
  registry_ = registry;
}

void Pathfinding::OnDestroy() {
  // The stage-start list outlives the stage scene; it must not build through a gone component.
  if (StageChangeRegistry* registry = registry_.Get()) registry->RemoveFromOnStageStart(BuildAction(this), BuildOrder, true);
  registry_ = nullptr;
  world()->services().Withdraw<Character::IPathService>(this);
  Singleton::OnDestroy();
}

void Pathfinding::BuildNavMesh(bool async) {
  Engine::NavMeshSurface* surface = navMesh.Get();
  if (!surface) {
    Engine::Log::WarningOn(this, "Pathfinding: no navigation surface on {}; nothing built", gameObject()->name());
    return;
  }
  if (async)
    surface->BuildNavMeshAsync();
  else
    surface->BuildNavMesh();
}

bool Pathfinding::TryNearestPointOnNavMesh(Engine::Vector3 pos, float scanDistance, Engine::Vector3& out) const {
  Engine::NavMeshHit hit;
  if (Engine::NavMesh::SamplePosition(pos, hit, scanDistance, Engine::NavMesh::AllAreas) ||
      Engine::NavMesh::SamplePosition(pos, hit, 2 * scanDistance, Engine::NavMesh::AllAreas)) {
    out = hit.position;
    return true;
  }
  return false;
}

Engine::Vector3 Pathfinding::NearestPointOnNavMesh(Engine::Vector3 pos, float scanDistance) const {
  Engine::Vector3 out;
  return TryNearestPointOnNavMesh(pos, scanDistance, out) ? out : Engine::Vector3{};
}

Engine::Vector3 Pathfinding::FindFarthestPointOnNavMeshRandomDirection(Engine::Vector3 sourcePosition, float maxRange,
                                                                       int maxIterations) const {
  Engine::Vector3 best = sourcePosition;
  float bestDistance = 0;
  // One number is drawn per try, even when the sample misses, so changing maxIterations shifts
  // what later users of the world's generator get.
  Engine::Rng& rng = world()->GetRandom();
  for (int i = 0; i < maxIterations; ++i) {
    const float angle = rng.Range(0.f, 360.f);
    const Engine::Vector3 direction = Engine::Quaternion::Euler(0, angle, 0) * Engine::Vector3{0, 0, 1};
    Engine::NavMeshHit hit;
    // The search radius equals the throw distance, so maxRange does not cap the result: with 10, a
    // hit may lie beside the source or nearly 20 away.
    if (!Engine::NavMesh::SamplePosition(sourcePosition + direction * maxRange, hit, maxRange, Engine::NavMesh::AllAreas))
      continue;
    const float d = (hit.position - sourcePosition).magnitude();
    if (d > bestDistance) {
      best = hit.position;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<Engine::Vector3> Pathfinding::GetPath(Engine::Vector3 start, Engine::Vector3 end, bool ensureEndIsOnNavMesh) {
  path.ClearCorners();
  if (!Engine::NavMesh::CalculatePath(start, end, Engine::NavMesh::AllAreas, path) && ensureEndIsOnNavMesh) {
    Engine::NavMeshHit hit;
    // Each end moves on its own; one with no mesh within reach keeps its place for the second try.
    if (Engine::NavMesh::SamplePosition(start, hit, 4, Engine::NavMesh::AllAreas)) start = hit.position;
    if (Engine::NavMesh::SamplePosition(end, hit, 4, Engine::NavMesh::AllAreas)) end = hit.position;
    path.ClearCorners();
    Engine::NavMesh::CalculatePath(start, end, Engine::NavMesh::AllAreas, path);
  }
  DebugPath(path.corners);
  // Returned as a copy, because the next call clears the shared path.
  return path.corners;
}

bool Pathfinding::IsOnNavMesh(Engine::Vector3 point, float maxError) {
  Engine::NavMeshHit hit;
  // The mesh search box reaches past its corners; only a point within the error counts.
  bool found = Engine::NavMesh::SamplePosition({point.x, 0, point.z}, hit, maxError, Engine::NavMesh::AllAreas);
  const float dx = hit.position.x - point.x, dz = hit.position.z - point.z;
  // Height plays no part. With maxError 0.5, offsets of 0.3 and 0.3 pass (0.18 against 0.25),
  // while 0.4 and 0.4 fail (0.32) though each is below 0.5.
  found = found && dx * dx + dz * dz <= maxError * maxError;
  Engine::NavigationSystem::Of(*world()).ShowMark(*world(), point, found);
  return found;
}

void Pathfinding::DebugPath(const std::vector<Engine::Vector3>& points) const {
  constexpr Engine::Color kRed{1, 0, 0, 1};
  if (points.size() > 1) Engine::NavigationSystem::Of(*world()).ShowTimedPath(*world(), points, kRed, 0.3f);
}

}  // namespace Core
