#pragma once
// Navigation queries on the current world's navigation meshes, main thread only.
#include <vector>

#include "engine/math/Vector3.h"

namespace Engine {

struct NavMeshHit {
  Vector3 position;
  float distance = 0;
  bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() { corners.clear(); }
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  /// Nearest mesh point within `maxDistance` of `source`; hit.hit says whether one was found.
  static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
  /// Path corners between two points on the mesh (all areas). True for complete and partial
  /// paths; false, with status PathInvalid, when an end is off the mesh or no mesh exists.
  static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
  /// A uniformly random point of the mesh, from the world's random generator.
  static bool RandomPoint(Vector3& out);
  /// Of `maxIterations` random directions around `source`, the mesh point sampled within
  /// `maxRange` of source + direction * maxRange that is farthest from source; `source`
  /// itself when none is found.
  static Vector3 FarthestPointInRandomDirection(Vector3 source, float maxRange, int maxIterations);
  /// Whether any navigation mesh is installed.
  static bool HasData();
};

}  // namespace Engine
