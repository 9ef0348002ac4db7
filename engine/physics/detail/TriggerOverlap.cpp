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
// under the manifold's contact threshold, so a point kept between shapes this far apart cannot
// exist, and it adds none that far either.
btScalar KeepDistance(btScalar threshold) { return threshold * btScalar(1.4143) + kSure; }

// IsOwnBox and an upright controller's capsule, with the shape's part kept by NoteShape.
bool OwnBox(const ColliderEntry& e) {
  return e.overlap.shapeForm == OverlapFacts::Form::Box && e.bodySlot < 0 && e.object && e.shape;
}
bool UprightController(const ColliderEntry& e) {
  return e.overlap.shapeForm == OverlapFacts::Form::UprightCapsule && e.isController && e.bodySlot < 0 && e.object &&
         e.shape;
}

// Boxes square to the world axes (turned about an axis by half turns, as flipped units are)
// are settled by the face axes; the edge axes only repeat them.
bool Square(const btVector3* m) {
  for (int i = 0; i < 3; ++i) {
    btVector3 c = m[i].absolute();
    int big = c.maxAxis();
    for (int k = 0; k < 3; ++k)
      if (k != big && c[k] > btScalar(1e-5)) return false;
  }
  return true;
}

// Whether the axes are exactly the world axes, signs and order aside; if so, `worldHalf` gets
// the half extent along each world axis. Such a box's projections below are exact, so the
// separating-axis sums reduce to these extents bit for bit.
bool Aligned(const btVector3* m, const btVector3& half, btVector3& worldHalf) {
  bool rowTaken[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) {
    int row = -1;
    for (int k = 0; k < 3; ++k) {
      const btScalar v = std::fabs(m[i][k]);
      if (v == btScalar(1) && row < 0) {
        row = k;
      } else if (v != btScalar(0)) {
        return false;
      }
    }
    if (row < 0 || rowTaken[row]) return false;
    rowTaken[row] = true;
    worldHalf[row] = half[i];
  }
  return true;
}

void Prepare(ColliderEntry& e, uint64_t step) {
  OverlapFacts& f = e.overlap;
  if (f.step == step) return;
  f.step = step;
  f.form = OverlapFacts::Form::Other;
  f.square = f.aligned = false;
  if (OwnBox(e)) {
    f.form = OverlapFacts::Form::Box;
    const btMatrix3x3& basis = e.object->getWorldTransform().getBasis();
    f.origin = e.object->getWorldTransform().getOrigin();
    for (int i = 0; i < 3; ++i) f.axes[i] = basis.getColumn(i);
    for (int i = 0; i < 3; ++i) {
      btScalar reach = 0;
      for (int m = 0; m < 3; ++m) reach += f.half[m] * std::fabs(f.axes[i].dot(f.axes[m]));
      f.ownReach[i] = reach;
    }
    f.square = Square(f.axes);
    f.aligned = Aligned(f.axes, f.half, f.worldHalf);
  } else if (UprightController(e)) {
    f.form = OverlapFacts::Form::UprightCapsule;
    f.origin = e.object->getWorldTransform().getOrigin();
  }
}

// Separating-axis test of two boxes: the largest gap along the fifteen axes. Every gap along a
// unit axis is at most the true distance, and no axis with a gap means the boxes overlap by at
// least the least overlap found.
btScalar BoxBoxGap(const OverlapFacts& fa, const OverlapFacts& fb) {
  const btVector3* a = fa.axes;
  const btVector3* b = fb.axes;
  const btVector3& ha = fa.half;
  const btVector3& hb = fb.half;
  const btVector3 d = fb.origin - fa.origin;
  btScalar gap = -BT_LARGE_FLOAT;
  if (fa.aligned && fb.aligned) {
    for (int k = 0; k < 3; ++k) gap = std::max(gap, std::fabs(d[k]) - fa.worldHalf[k] - fb.worldHalf[k]);
    return gap;
  }
  // Along a face axis: the axis' own box reaches its own extent; the other box reaches by
  // |a_i . b_j|, the same products whichever box's axis it is.
  btScalar across[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) across[i][j] = std::fabs(a[i].dot(b[j]));
  for (int i = 0; i < 3; ++i) {
    btScalar pb = 0;
    for (int m = 0; m < 3; ++m) pb += hb[m] * across[i][m];
    gap = std::max(gap, std::fabs(a[i].dot(d)) - fa.ownReach[i] - pb);
  }
  for (int j = 0; j < 3; ++j) {
    btScalar pa = 0;
    for (int m = 0; m < 3; ++m) pa += ha[m] * across[m][j];
    gap = std::max(gap, std::fabs(b[j].dot(d)) - pa - fb.ownReach[j]);
  }
  if (fa.square && fb.square) return gap;
  auto along = [&](const btVector3& l) {
    btScalar pa = 0, pb = 0;
    for (int i = 0; i < 3; ++i) {
      pa += ha[i] * std::fabs(l.dot(a[i]));
      pb += hb[i] * std::fabs(l.dot(b[i]));
    }
    gap = std::max(gap, std::fabs(l.dot(d)) - pa - pb);
  };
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

OverlapVerdict BoxBox(const ColliderEntry& a, const ColliderEntry& b, btScalar threshold) {
  btScalar gap = BoxBoxGap(a.overlap, b.overlap);
  if (gap < -kSure) return OverlapVerdict::Touching;
  if (gap > KeepDistance(threshold)) return OverlapVerdict::Apart;
  return OverlapVerdict::Unsure;
}

OverlapVerdict CapsuleBox(const ColliderEntry& capsuleEntry, const ColliderEntry& boxEntry, btScalar threshold) {
  auto* capsule = static_cast<const btCapsuleShape*>(capsuleEntry.shape.get());
  auto* box = static_cast<const btBoxShape*>(boxEntry.shape.get());
  const btTransform& pose = boxEntry.object->getWorldTransform();
  const btVector3 centre = capsuleEntry.overlap.origin;
  const btVector3 up(0, capsule->getHalfHeight(), 0);
  // The capsule's core in the box's frame.
  const btVector3 p0 = pose.invXform(centre - up), p1 = pose.invXform(centre + up);
  const btScalar r = capsule->getRadius();
  // Apart: the gap between the box around the core and the whole box bounds the distance. Most
  // pairs are, and the touching test below cannot pass for them (it needs the core within the
  // radius of the whole box), so this goes first.
  if (GapToBox({p0, p1}, boxEntry.overlap.half) > r + KeepDistance(threshold)) return OverlapVerdict::Apart;
  // The backend sees the box with rounded edges: its inner box grown by its margin.
  const btScalar m = box->getMargin();
  const btVector3 inner = box->getHalfExtentsWithoutMargin();
  const btVector3 seg = p1 - p0;
  const btScalar len2 = seg.length2();
  const btScalar tc = len2 > 0 ? std::clamp(-p0.dot(seg) / len2, btScalar(0), btScalar(1)) : btScalar(0);
  const btVector3 samples[] = {p0, p1, p0 + seg * btScalar(0.5), p0 + seg * tc};
  for (const btVector3& s : samples)
    if (PointBoxDistance(s, inner) < r + m - kSure) return OverlapVerdict::Touching;
  return OverlapVerdict::Unsure;
}

}  // namespace

void NoteShape(ColliderEntry& e) {
  OverlapFacts& f = e.overlap;
  f.shapeForm = OverlapFacts::Form::Other;
  if (!e.shape) return;
  if (e.desc.kind == ColliderShape::Kind::Box && e.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    f.shapeForm = OverlapFacts::Form::Box;
    // Boxes meet as full boxes in the backend.
    f.half = static_cast<const btBoxShape*>(e.shape.get())->getHalfExtentsWithMargin();
  } else if (e.shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
             static_cast<const btCapsuleShape*>(e.shape.get())->getUpAxis() == 1) {
    f.shapeForm = OverlapFacts::Form::UprightCapsule;
  }
}

OverlapVerdict ClearOverlap(ColliderEntry& a, ColliderEntry& b, uint64_t step, btScalar threshold) {
  using Form = OverlapFacts::Form;
  Prepare(a, step);
  Prepare(b, step);
  const Form fa = a.overlap.form, fb = b.overlap.form;
  if (fa == Form::Box && fb == Form::Box) return BoxBox(a, b, threshold);
  if (fa == Form::UprightCapsule && fb == Form::Box) return CapsuleBox(a, b, threshold);
  if (fa == Form::Box && fb == Form::UprightCapsule) return CapsuleBox(b, a, threshold);
  return OverlapVerdict::Unsure;
}

}  // namespace Engine::detail
