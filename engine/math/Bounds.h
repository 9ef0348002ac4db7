/*
 * Stores a box as centre and half-size and derives its corners on demand, so the containment,
 * overlap, distance and growth operations work from min() and max().
 */
#pragma once
// Axis-aligned box by centre and extents.
#include <cmath>

#include "engine/math/Vector3.h"

namespace Engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;
  constexpr Bounds() = default;
  // Takes the full size, not the extents: size 4 is stored as extents 2.
  constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 mn, Vector3 mx) {
    // Extents come first because the centre is built from them: corners 2 and 6 give extents 2,
    // then centre 4.
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }
  bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  Vector3 ClosestPoint(Vector3 p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }
  float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
  // Boxes that merely touch count as intersecting.
  bool Intersects(const Bounds& o) const {
    Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& o) {
    Encapsulate(o.min());
    Encapsulate(o.max());
  }
  // Grows the full size by amount, so each face moves out by half of it.
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

}  // namespace Engine
