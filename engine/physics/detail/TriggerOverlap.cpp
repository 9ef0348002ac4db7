#include "engine/physics/detail/TriggerOverlap.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/BoxGap.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace Engine::detail {
namespace {

// Well beyond the backend's own precision: within it of the boundary, the backend decides.
constexpr btScalar kSure = 0.005f;

// The backend keeps a contact point while both its distance along the normal and its drift stay
// under the contact threshold, so a point kept between shapes this far apart cannot exist.
btScalar KeepDistance(const ColliderEntry& a, const ColliderEntry& b) {
  return std::max(a.keepThreshold, b.keepThreshold) * btScalar(1.4143) + kSure;
}

bool IsUprightController(const ColliderEntry& e) {
  return e.isController && e.bodySlot < 0 && e.object && e.shape && e.shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
         static_cast<const btCapsuleShape*>(e.shape.get())->getUpAxis() == 1;
}

// Separating-axis test of two boxes: the largest gap along the fifteen axes. Every gap along a
// unit axis is at most the true distance, and no axis with a gap means the boxes overlap by at
// least the least overlap found.
btScalar BoxBoxGap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
  const btVector3 a[3] = {ta.getBasis().getColumn(0), ta.getBasis().getColumn(1), ta.getBasis().getColumn(2)};
  const btVector3 b[3] = {tb.getBasis().getColumn(0), tb.getBasis().getColumn(1), tb.getBasis().getColumn(2)};
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  btScalar gap = -BT_LARGE_FLOAT;
  auto along = [&](const btVector3& l) {
    btScalar pa = 0, pb = 0;
    for (int i = 0; i < 3; ++i) {
      pa += ha[i] * std::fabs(l.dot(a[i]));
      pb += hb[i] * std::fabs(l.dot(b[i]));
    }
    gap = std::max(gap, std::fabs(l.dot(d)) - pa - pb);
  };
  for (int i = 0; i < 3; ++i) along(a[i]);
  for (int i = 0; i < 3; ++i) along(b[i]);
  // Boxes square to the world axes (turned about an axis by half turns, as flipped units are)
  // are settled by the face axes; the edge axes only repeat them.
  auto square = [](const btVector3* m) {
    for (int i = 0; i < 3; ++i) {
      btVector3 c = m[i].absolute();
      int big = c.maxAxis();
      for (int k = 0; k < 3; ++k)
        if (k != big && c[k] > btScalar(1e-5)) return false;
    }
    return true;
  };
  if (square(a) && square(b)) return gap;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      btVector3 c = a[i].cross(b[j]);
      btScalar len2 = c.length2();
      if (len2 > btScalar(1e-8)) along(c / std::sqrt(len2));
    }
  return gap;
}

btScalar PointBoxDistance(const btVector3& p, const btVector3& h) {
  btVector3 out(std::max(std::fabs(p.x()) - h.x(), btScalar(0)), std::max(std::fabs(p.y()) - h.y(), btScalar(0)),
                std::max(std::fabs(p.z()) - h.z(), btScalar(0)));
  return out.length();
}

OverlapVerdict BoxBox(const ColliderEntry& a, const ColliderEntry& b) {
  auto* sa = static_cast<const btBoxShape*>(a.shape.get());
  auto* sb = static_cast<const btBoxShape*>(b.shape.get());
  // Boxes meet as full boxes in the backend.
  btScalar gap = BoxBoxGap(a.object->getWorldTransform(), sa->getHalfExtentsWithMargin(), b.object->getWorldTransform(),
                           sb->getHalfExtentsWithMargin());
  if (gap < -kSure) return OverlapVerdict::Touching;
  if (gap > KeepDistance(a, b)) return OverlapVerdict::Apart;
  return OverlapVerdict::Unsure;
}

OverlapVerdict CapsuleBox(const ColliderEntry& capsuleEntry, const ColliderEntry& boxEntry) {
  auto* capsule = static_cast<const btCapsuleShape*>(capsuleEntry.shape.get());
  auto* box = static_cast<const btBoxShape*>(boxEntry.shape.get());
  const btTransform& pose = boxEntry.object->getWorldTransform();
  const btVector3 centre = capsuleEntry.object->getWorldTransform().getOrigin();
  const btVector3 up(0, capsule->getHalfHeight(), 0);
  // The capsule's core in the box's frame.
  const btVector3 p0 = pose.invXform(centre - up), p1 = pose.invXform(centre + up);
  const btScalar r = capsule->getRadius();
  // The backend sees the box with rounded edges: its inner box grown by its margin.
  const btScalar m = box->getMargin();
  const btVector3 inner = box->getHalfExtentsWithoutMargin();
  const btVector3 seg = p1 - p0;
  const btScalar len2 = seg.length2();
  const btScalar tc = len2 > 0 ? std::clamp(-p0.dot(seg) / len2, btScalar(0), btScalar(1)) : btScalar(0);
  const btVector3 samples[] = {p0, p1, p0 + seg * btScalar(0.5), p0 + seg * tc};
  for (const btVector3& s : samples)
    if (PointBoxDistance(s, inner) < r + m - kSure) return OverlapVerdict::Touching;
  // Apart: the gap between the box around the core and the whole box bounds the distance.
  if (GapToBox({p0, p1}, box->getHalfExtentsWithMargin()) > r + KeepDistance(capsuleEntry, boxEntry))
    return OverlapVerdict::Apart;
  return OverlapVerdict::Unsure;
}

}  // namespace

OverlapVerdict ClearOverlap(const ColliderEntry& a, const ColliderEntry& b) {
  if (IsOwnBox(a) && IsOwnBox(b)) return BoxBox(a, b);
  if (IsUprightController(a) && IsOwnBox(b)) return CapsuleBox(a, b);
  if (IsOwnBox(a) && IsUprightController(b)) return CapsuleBox(b, a);
  return OverlapVerdict::Unsure;
}

}  // namespace Engine::detail
