#pragma once
// Box tests shared by the controller's sweep bounds and the trigger overlap checks. Private to
// the physics module.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/physics/detail/PhysicsImpl.h"

namespace Engine::detail {

/// A box collider on its own backend object (not part of a body's compound shape).
inline bool IsOwnBox(const ColliderEntry& e) {
  return e.desc.kind == ColliderShape::Kind::Box && e.bodySlot < 0 && e.object && e.shape &&
         e.shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

/// The gap between the box around `points` and the box of half extents `half`, both in that
/// box's frame: never more than the true distance from any point to the box.
inline btScalar GapToBox(std::initializer_list<btVector3> points, const btVector3& half) {
  btVector3 lo = *points.begin(), hi = lo;
  for (const btVector3& p : points) {
    lo.setMin(p);
    hi.setMax(p);
  }
  btScalar gap2 = 0;
  for (int k = 0; k < 3; ++k) {
    const btScalar g = std::max({btScalar(0), lo[k] - half[k], -half[k] - hi[k]});
    gap2 += g * g;
  }
  return std::sqrt(gap2);
}

}  // namespace Engine::detail
