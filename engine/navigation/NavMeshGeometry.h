#pragma once
// Plain copy of the floor geometry a navigation mesh is built from, world space. Safe to hand
// to a worker thread: it refers to no engine object.
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

namespace Engine {

class World;
struct NavMeshBuildSettings;

struct NavMeshGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three indices each
  /// World boxes whose area is cut out of the mesh (carving obstacles).
  std::vector<Bounds> excluded;

  void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
  void AddBox(Vector3 center, Vector3 right, Vector3 up, Vector3 forward, Vector3 half);
  size_t TriangleCount() const { return triangles.size() / 3; }

  /// Gathers the solid colliders on `settings.layerMask` and the carving obstacles of `world`.
  static NavMeshGeometry Collect(World& world, const NavMeshBuildSettings& settings);
};

}  // namespace Engine
