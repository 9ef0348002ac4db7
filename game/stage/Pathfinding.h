#pragma once
// The stage's navigation mesh as the game asks it: built at every stage start (after every
// other stage-start action, and before the players spawn), and queried for spawn points, teleports, scripted walks and the AI.
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterServices.h"
#include "game/core/Singleton.h"

namespace Engine {
class NavMeshSurface;
}

namespace Core {

class StageChangeRegistry;

class Pathfinding : public Singleton<Pathfinding>, public Character::IPathService {
 public:
  ENGINE_CLONEABLE(Pathfinding)
  /// Its order in the stage-start list: after every other stage-start action.
  static constexpr int BuildOrder = 11111;

  /// The surface component on the same object.
  Engine::Ref<Engine::NavMeshSurface> navMesh;
  /// Reused by every GetPath.
  Engine::NavMeshPath path;

  void Awake() override;
  void OnDestroy() override;
  /// Puts the build in `registry`'s stage-start list, once (the managers' scene may arrive
  /// after this component woke).
  void RegisterBuild(StageChangeRegistry* registry);

  /// On a worker (the mesh in place stays until the new one is in).
  void BuildNavMesh() { BuildNavMesh(true); }
  /// The stage-start build, at once, before anyone spawns.
  void BuildOnStageStart();
  void BuildNavMesh(bool async);
  /// A build handed to the worker has not been installed yet.
  bool IsBuilding() const;
  /// The mesh point nearest to `pos` within `scanDistance`, else within twice that; false and
  /// `out` untouched when none is found.
  [[nodiscard]] bool TryNearestPointOnNavMesh(Engine::Vector3 pos, float scanDistance, Engine::Vector3& out) const;
  /// As above, the zero vector when none is found.
  Engine::Vector3 NearestPointOnNavMesh(Engine::Vector3 pos, float scanDistance) const;
  /// Of `maxIterations` random directions, the farthest mesh point sampled around source +
  /// direction x maxRange; `sourcePosition` when none is found.
  Engine::Vector3 FindFarthestPointOnNavMeshRandomDirection(Engine::Vector3 sourcePosition, float maxRange,
                                                            int maxIterations) const;
  /// Path corners from `start` to `end`; with `ensureEndIsOnNavMesh` a failed path is tried
  /// again between the nearest mesh points within 4 units. Empty when there is no path.
  std::vector<Engine::Vector3> GetPath(Engine::Vector3 start, Engine::Vector3 end, bool ensureEndIsOnNavMesh) override;
  /// Whether the mesh has a point within `maxError` of (point x, 0, point z).
  bool IsOnNavMesh(Engine::Vector3 point, float maxError) override;
  /// Shows the corners in the debug view.
  void DebugPath(const std::vector<Engine::Vector3>& points) const;

  bool NearestWalkable(Engine::Vector3 p, float radius, Engine::Vector3& out) override {
    return TryNearestPointOnNavMesh(p, radius, out);
  }

 private:
  /// The managers' scene arrives after a stage scene started alone: register once it is in.
  Engine::Routine RegisterWhenReady();
  Engine::Ref<StageChangeRegistry> registry_;
};

}  // namespace Core
