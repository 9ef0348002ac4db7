#pragma once
// The one interface debug views draw into: world-space lines, boxes, spheres, capsules and text,
// for the frame being drawn. The window's pass turns them into lines on screen; tests record them.
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

class DebugDraw {
 public:
  virtual ~DebugDraw() = default;
  virtual void Line(Vector3 from, Vector3 to, Color color) = 0;
  /// A box of `halfExtents` along its own axes, turned by `rotation` about `center`.
  virtual void Box(Vector3 center, Vector3 halfExtents, Quaternion rotation, Color color) = 0;
  virtual void Sphere(Vector3 center, float radius, Color color) = 0;
  /// A capsule whose end spheres of `radius` are centred on `a` and `b`.
  virtual void Capsule(Vector3 a, Vector3 b, float radius, Color color) = 0;
  /// Text anchored at a world point; the view keeps it upright and unscaled.
  virtual void Text(Vector3 at, std::string_view text, Color color) = 0;
};

/// Anything that shows itself in the debug view: a world system or a component. It is asked
/// each drawn frame while the view is on, and must only read its state.
class DebugDrawSource {
 public:
  virtual ~DebugDrawSource() = default;
  virtual void DrawDebug(DebugDraw& out) const = 0;
};

/// The colours the views share, so one kind of thing looks the same everywhere.
namespace DebugColors {
inline constexpr Color Solid{0.2f, 0.9f, 0.3f, 1};
inline constexpr Color Trigger{1.0f, 0.85f, 0.1f, 1};
inline constexpr Color Hitbox{1.0f, 0.2f, 0.2f, 1};
inline constexpr Color Navigation{0.2f, 0.6f, 1.0f, 1};
inline constexpr Color Path{1.0f, 0.4f, 1.0f, 1};
inline constexpr Color Bounds{1.0f, 1.0f, 1.0f, 1};
}  // namespace DebugColors

}  // namespace Engine
