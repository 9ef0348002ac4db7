/*
 * Provides the three-float value type used for points, directions and scales, and builds on
 * Vector2 for conversion. Products, projection and reflection are plain component arithmetic,
 * while the length-based helpers go through magnitude() and normalized(). The named axis vectors
 * fix the convention that rotation code builds on: x right, y up, z forward.
 */
#pragma once
#include <cmath>

#include "engine/math/Vector2.h"

namespace Engine {

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Converts implicitly because nothing is lost, z being 0; the way back is explicit because it
  // drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  constexpr explicit operator Vector2() const { return {x, y}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  /// Equal within 1e-5 on the squared distance, the usual vector comparison.
  bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  // Indices other than 0 and 1 all give z, without a range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  // Lengths up to 1e-5 give the zero vector, so callers can detect a useless direction by its
  // squared length, as Quaternion::LookRotation does.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  void Normalize() { *this = normalized(); }
  void Set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both inputs, and zero when they are parallel. Order matters: right x up gives
  // forward (0,0,1), and swapping them gives (0,0,-1).
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // Clamping t keeps the result between a and b; LerpUnclamped leaves t as it is.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Shortens only vectors longer than max and keeps their direction; max must not be negative
  // because the test squares it.
  static Vector3 ClampMagnitude(Vector3 v, float max) {
    return v.sqrMagnitude() > max * max ? v.normalized() * max : v;
  }
  static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.magnitude();
    // Arriving returns target itself, so repeated steps end exactly there without rounding drift.
    // The zero test keeps the division below valid even for a negative step.
    if (m <= maxDelta || m == 0) return target;
    return cur + d / m * maxDelta;
  }
  // Dividing by the squared length means onNormal need not be of unit length: (3,4,0) onto (2,0,0)
  // gives 6 / 4 = 1.5 times the normal, which is (3,0,0). A near-zero normal gives zero.
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    float s = onNormal.sqrMagnitude();
    return s < 1e-12f ? Vector3{} : onNormal * (Dot(v, onNormal) / s);
  }
  // Removes the part along n; with a near-zero n the projection is zero and v comes back
  // unchanged.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
  // Needs a unit n, since its length enters squared. (1,-1,0) against (0,1,0) has dot -1 and gives
  // (1,1,0).
  static Vector3 Reflect(Vector3 dir, Vector3 n) { return dir - n * (2 * Dot(dir, n)); }
  static float Angle(Vector3 from, Vector3 to);
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector3Int {
  int x = 0, y = 0, z = 0;
  bool operator==(const Vector3Int&) const = default;
};

}  // namespace Engine
