/*
 * Builds, combines, blends and measures rotations stored as quaternions. The maths assumes unit
 * length, so the look, arc and blend functions normalize their results before returning them.
 * Because q and -q turn a vector the same way, comparing, measuring and blending first deal with
 * the sign of the dot product. RotateTowards measures with Angle and then blends through Slerp,
 * which falls back to Lerp for nearly equal inputs.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;
}  // namespace

// Not commutative: the product applied to a vector rotates by o first and by this one second.
Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Gives q * v * inverse(q) with two cross products, valid only for a unit quaternion. For 90
// degrees about y and v = (0,0,1), t is (1.414,0,0) and the result is (1,0,0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.f;
  return v + t * w + Vector3::Cross(u, t);
}

// With unit inputs the threshold accepts rotations up to about 0.16 degrees apart.
bool Quaternion::operator==(Quaternion o) const { return std::fabs(Dot(*this, o)) > 0.999999f; }

Quaternion Quaternion::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-8f) return identity();
  return {x / m, y / m, z / m, w / m};
}

// The half angle is used because the quaternion acts on both sides of the vector. An axis too
// short to normalize becomes zero and leaves only w.
Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  Vector3 a = axis.normalized();
  float h = deg * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  Quaternion qx = AngleAxis(xDeg, Vector3::right());
  Quaternion qy = AngleAxis(yDeg, Vector3::up());
  Quaternion qz = AngleAxis(zDeg, Vector3::forward());
  // The rightmost factor acts first. eulerAngles() inverts exactly this order, so the two must
  // change together.
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler() above: R = Ry * Rx * Rz.
  Quaternion q = normalized();
  float sinx = 2.f * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sinx = std::clamp(sinx, -1.f, 1.f);
  float ex, ey, ez;
  // Near x = ±90 the y and z turns share one axis and cannot be told apart, so the whole turn goes
  // into y and z becomes 0.
  if (std::fabs(sinx) > 0.9999f) {
    ex = std::copysign(90.f, sinx);
    ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinx) * kRad2Deg;
    ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  // Brings an angle into 0 up to 360, so -30 becomes 330; values a hair below 360 become 0.
  auto wrap = [](float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    if (a >= 359.9999f) a = 0;
    return a;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-10f) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  // With up parallel to forward, or zero, there is no sideways axis, so the shortest arc from +z
  // is used.
  if (r.sqrMagnitude() < 1e-10f) return FromToRotation(Vector3::forward(), f);
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  // Picks a branch whose divisor s stays well above zero. Looking along -z gives diagonal (-1, 1,
  // -1) and trace -1, so the m11 branch runs with s = 4 and yields (0, 1, 0, 0).
  if (tr > 0) {
    float s = std::sqrt(tr + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite directions the cross product and 1 + d both vanish, so a half turn about some
  // perpendicular axis is chosen; up replaces right when a lies along x.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // Normalizing (cross, 1 + dot) yields the half-angle form without trigonometry: at 90 degrees
  // both parts have length 1 and become sin 45 and cos 45.
  return Quaternion{c.x, c.y, c.z, 1.f + d}.normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  // Flipping b keeps its rotation but makes the blend take the shorter way round.
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Here sin(th) nears zero and the divisions below would lose precision.
  if (d > 0.9995f) return Lerp(a, b, t);
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::min(std::fabs(Dot(a, b)), 1.f);
  return d > 0.999999f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDeg) {
  float angle = Angle(from, to);
  // Avoids dividing by zero below, and lands exactly on the target.
  if (angle == 0) return to;
  // The step is a fraction of the gap: 30 degrees allowed out of 90 gives t = 1/3.
  return Slerp(from, to, std::min(1.f, maxDeg / angle));
}

}  // namespace Engine
