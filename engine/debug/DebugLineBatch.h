#pragma once
// A debug view turned into plain line segments (vertex pairs) and anchored labels, ready for
// a line draw. Shapes are outlined: boxes by their edges, spheres and capsules by circles.
#include <string>
#include <vector>

#include "engine/debug/DebugDraw.h"
#include "engine/render/Vertex.h"

namespace Engine {

class DebugLineBatch final : public DebugDraw {
 public:
  struct Label {
    Vector3 at;
    std::string text;
    Color color;
  };
  /// Segments of a circle outline.
  static constexpr int kCircleSegments = 16;

  void Clear();
  /// Two vertices per segment.
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<Label>& labels() const { return labels_; }

  void Line(Vector3 from, Vector3 to, Color color) override;
  void Box(Vector3 center, Vector3 halfExtents, Quaternion rotation, Color color) override;
  void Sphere(Vector3 center, float radius, Color color) override;
  void Capsule(Vector3 a, Vector3 b, float radius, Color color) override;
  void Text(Vector3 at, std::string_view text, Color color) override;

 private:
  /// An arc about `center` in the plane of the unit vectors `u` and `v`, from angle 0 to `turns` x 2 pi.
  void Arc(Vector3 center, Vector3 u, Vector3 v, float radius, float turns, Color color);
  std::vector<Vertex> vertices_;
  std::vector<Label> labels_;
};

}  // namespace Engine
