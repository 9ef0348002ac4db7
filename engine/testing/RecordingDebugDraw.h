#pragma once
// A debug-draw sink that keeps every primitive as drawn, for tests of what a view shows.
#include <string>
#include <vector>

#include "engine/debug/DebugDraw.h"

namespace Engine::Testing {

class RecordingDebugDraw final : public DebugDraw {
 public:
  enum class Kind { Line, Box, Sphere, Capsule, Text };
  struct Primitive {
    Kind kind;
    Vector3 a;            // line start, centre, capsule end, text anchor
    Vector3 b;            // line end, box half extents, other capsule end
    float radius = 0;
    Quaternion rotation;  // boxes
    std::string text;
    Color color;
  };

  void Line(Vector3 from, Vector3 to, Color c) override { items.push_back({Kind::Line, from, to, 0, {}, {}, c}); }
  void Box(Vector3 center, Vector3 half, Quaternion r, Color c) override {
    items.push_back({Kind::Box, center, half, 0, r, {}, c});
  }
  void Sphere(Vector3 center, float radius, Color c) override {
    items.push_back({Kind::Sphere, center, {}, radius, {}, {}, c});
  }
  void Capsule(Vector3 a, Vector3 b, float radius, Color c) override {
    items.push_back({Kind::Capsule, a, b, radius, {}, {}, c});
  }
  void Text(Vector3 at, std::string_view text, Color c) override {
    items.push_back({Kind::Text, at, {}, 0, {}, std::string(text), c});
  }

  /// The primitives of one kind and colour.
  std::vector<Primitive> Of(Kind kind, Color color) const {
    std::vector<Primitive> out;
    for (auto& p : items)
      if (p.kind == kind && p.color == color) out.push_back(p);
    return out;
  }

  std::vector<Primitive> items;
};

}  // namespace Engine::Testing
