/*
 * Turns a collider's transform and shape description into world-space centres, sizes and capsule
 * end points. FrameOf runs first; the size helpers take its frame and rely on its scale being
 * non-negative.
 */
#include "engine/physics/detail/ColliderFrame.h"

#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/scene/Transform.h"

namespace Engine::detail {
ColliderFrame FrameOf(const Collider& c, const ColliderShape& d) {
  Transform* t = c.transform();
  ColliderFrame f{t->position(), t->rotation(), t->lossyScale()};
  // Reset before the centre is worked out, so a controller's centre offset is not turned either.
  if (dynamic_cast<const CharacterController*>(&c)) f.rot = Quaternion::identity();
  // The centre moves with the signed scale; sizes use its magnitude.
  f.origin = f.origin + f.rot * Vector3::Scale(d.center, f.scale);
  f.scale = Abs(f.scale);
  return f;
}

Vector3 BoxHalfExtents(const ColliderShape& d, const ColliderFrame& f) { return Vector3::Scale(d.size, f.scale) * 0.5f; }

float SphereRadius(const ColliderShape& d, const ColliderFrame& f) {
  // The largest axis wins: radius 0.5 at scale (1, 2, 3) gives 1.5.
  return d.radius * std::max({f.scale.x, f.scale.y, f.scale.z});
}

CapsuleSegment CapsuleOf(const ColliderShape& d, const ColliderFrame& f) {
  const Vector3& s = f.scale;
  int axis = std::clamp(d.direction, 0, 2);
  float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  CapsuleSegment c;
  c.radius = d.radius * across;
  // The end spheres' centres sit half the height in, less a radius.
  float half = std::max(0.f, d.height * s[axis] * 0.5f - c.radius);
  Vector3 dir = axis == 0 ? Vector3::right() : axis == 1 ? Vector3::up() : Vector3::forward();
  dir = f.rot * dir;
  // Height 2, radius 0.5, upright at scale (1, 2, 1): ends 1.5 either side; when too short, both
  // ends coincide, a sphere.
  c.a = f.origin - dir * half;
  c.b = f.origin + dir * half;
  return c;
}

}  // namespace Engine::detail
