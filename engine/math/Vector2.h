/*
 * Provides a two-float value type with arithmetic, length, blending and stepping helpers, plus an
 * integer pair. Operations return new values except the compound assignments, Normalize and the
 * mutable index. Helpers that need a direction go through magnitude() or normalized(), which is
 * where very short vectors are handled.
 */
#pragma once
#include <cmath>

namespace Engine {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
  /// Equal within 1e-5 on the squared distance, the usual vector comparison.
  bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  // Index 0 is x and every other index is y; there is no range check.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  // A length of 1e-5 or less gives the zero vector instead of a division by almost nothing, so the
  // result is not always of unit length.
  Vector2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector2{};
  }
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  // A t outside 0 to 1 extrapolates: 1.5 ends half the distance beyond b.
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // Comparing squares spares the root for vectors already short enough. Squaring drops the sign of
  // max, so it must not be negative.
  static Vector2 ClampMagnitude(Vector2 v, float max) {
    return v.sqrMagnitude() > max * max ? v.normalized() * max : v;
  }
  // Never overshoots for a positive step: from (0,0) towards (10,0) with 3 gives (3,0), and with
  // 12 gives the target itself. A negative step moves away from the target.
  static Vector2 MoveTowards(Vector2 cur, Vector2 target, float maxDelta) {
    Vector2 d = target - cur;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0) return target;
    return cur + d / m * maxDelta;
  }
  static float Angle(Vector2 from, Vector2 to);
  static float SignedAngle(Vector2 from, Vector2 to);
  // A quarter turn counterclockwise with y up: (1,0) becomes (0,1).
  static Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  // Works per component, so the result may equal neither input; fmin ignores a NaN when the other
  // value is a number.
  static Vector2 Min(Vector2 a, Vector2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
  static Vector2 Max(Vector2 a, Vector2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

// Integer pair, compared exactly, unlike the tolerant comparison of Vector2.
struct Vector2Int {
  int x = 0, y = 0;
  bool operator==(const Vector2Int&) const = default;
};

}  // namespace Engine
