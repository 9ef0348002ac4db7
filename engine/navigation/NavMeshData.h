#pragma once
// A built navigation mesh and its query object. Built from plain geometry (any thread);
// queried on the main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshGeometry.h"

namespace Engine {

namespace detail {
struct NavMeshDataImpl;
}

class NavMeshData {
 public:
  ~NavMeshData();
  /// Builds a mesh; none when the geometry has no walkable area. The reason is logged, or, when
  /// `error` is given (worker threads: the log is main-thread only), stored there instead.
  static std::shared_ptr<NavMeshData> Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                            std::string* error = nullptr);

  /// Nearest point of the mesh within `maxDistance` of `p`.
  bool SamplePosition(Vector3 p, float maxDistance, Vector3& out) const;
  /// Path corners from `a` to `b`; `partial` when `b` cannot be reached and the path ends
  /// at the closest reachable point. False when either end is not on the mesh.
  bool CalculatePath(Vector3 a, Vector3 b, std::vector<Vector3>& corners, bool& partial) const;
  bool RandomPoint(Rng& rng, Vector3& out) const;
  int PolygonCount() const;
  /// The mesh's polygons as outlines: every polygon edge in world space, shared ones twice.
  std::vector<std::pair<Vector3, Vector3>> PolygonEdges() const;
  const NavMeshBuildSettings& settings() const { return settings_; }

 private:
  NavMeshData();
  std::unique_ptr<detail::NavMeshDataImpl> impl_;
  NavMeshBuildSettings settings_;
};

}  // namespace Engine
