#pragma once
// Where a collider's shape sits in the world, worked out once for the queries, the bounds and
// the debug view so they all show what physics uses. Private to the physics module.
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace Engine::detail {

inline Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

struct ColliderFrame {
  Vector3 origin;  // the shape's centre
  Quaternion rot;
  Vector3 scale;  // absolute lossy scale
};

/// A controller's frame never turns: its capsule stays upright in physics.
ColliderFrame FrameOf(const Collider& c, const ColliderShape& d);

Vector3 BoxHalfExtents(const ColliderShape& d, const ColliderFrame& f);
float SphereRadius(const ColliderShape& d, const ColliderFrame& f);

struct CapsuleSegment {
  Vector3 a, b;  // end sphere centres
  float radius = 0;
};
CapsuleSegment CapsuleOf(const ColliderShape& d, const ColliderFrame& f);

}  // namespace Engine::detail
