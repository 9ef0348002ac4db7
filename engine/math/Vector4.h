/*
 * Provides a four-float value type for homogeneous coordinates, with the same tolerant comparison
 * and clamped blend as the smaller vectors. Length, dot product and comparison all include w.
 */
#pragma once
#include <cmath>

#include "engine/math/Vector3.h"

namespace Engine {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // The default w of 0 makes a direction, which a matrix translation does not move; pass 1 for a
  // point.
  constexpr Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}
  // Drops w without dividing by it, so a perspective result must be divided first.
  constexpr explicit operator Vector3() const { return {x, y, z}; }

  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  bool operator==(Vector4 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  // Indices other than 0, 1 and 2 all give w.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
};

}  // namespace Engine
