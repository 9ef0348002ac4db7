#pragma once
// Triangles in local space. Built-in shapes are centred on the origin.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Vertex.h"

namespace Engine {

class Mesh {
 public:
  /// A 1x1 quad in the xy plane facing -z.
  static std::shared_ptr<Mesh> Quad();
  /// A 1x1x1 box.
  static std::shared_ptr<Mesh> Box();
  /// A 10x10 plane in the xz plane facing up.
  static std::shared_ptr<Mesh> Plane();
  /// A mesh from vertices and triangle indices (three per triangle; bad indices are logged and dropped).
  [[nodiscard]] static std::shared_ptr<Mesh> FromVertices(std::vector<Vector3> vertices, std::vector<uint32_t> triangles,
                                            std::vector<Vector2> uv = {}, std::vector<Vector3> normals = {});

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<uint32_t> triangles;

  /// Recomputes bounds and marks the mesh changed; call after editing the arrays.
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  uint32_t version() const { return version_; }
  /// The draw vertices (uv missing reads as 0, colour white).
  void Build(std::vector<Vertex>& out) const;

 private:
  Bounds bounds_;
  uint32_t version_ = 1;
};

}  // namespace Engine
