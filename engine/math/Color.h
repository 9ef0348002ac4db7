/*
 * A float RGBA value with componentwise arithmetic that treats alpha like the other channels.
 * Results are not clamped, so sums and products may leave the 0 to 1 range.
 */
#pragma once
#include <algorithm>
#include <cstdint>

namespace Engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  bool operator==(Color o) const {
    // Compares squared differences, so channels less than about 0.00001 apart are equal. Such
    // equality is not transitive and does not suit hashing.
    auto near = [](float p, float q) { return (p - q) * (p - q) < 1e-10f; };
    return near(r, o.r) && near(g, o.g) && near(b, o.b) && near(a, o.a);
  }
  static constexpr Color Lerp(Color x, Color y, float t) {
    // Clamping t keeps the result between x and y.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return x + (y - x) * t;
  }
  /// 0xRRGGBBAA
  static constexpr Color FromRGBA32(uint32_t v) {
    // 0xFF8000FF gives red 1, green 128/255 (about 0.502), blue 0 and alpha 1.
    return {((v >> 24) & 255) / 255.f, ((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
  }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // A slightly warm yellow, not the pure 1, 1, 0.
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

}  // namespace Engine
