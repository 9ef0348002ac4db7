#pragma once
// Uniform random source: integer ranges exclude the upper bound, float ranges include both.
// One stream per world (seeded per run); objects that need their own stream hold an Rng.
#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Rng {
 public:
  explicit Rng(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  /// [0, 1]
  float Value();
  /// [0, 1): a chance roll that a chance of 1 always passes.
  float Fraction();
  /// The [0, 1) fraction a raw draw maps to (24 bits: every value exact in a float).
  static float FractionOf(uint32_t draw) { return static_cast<float>(draw >> 8) * (1.0f / 16777216.0f); }
  /// [min, max) for ints; returns min when max <= min.
  int Range(int min, int max);
  /// [min, max] for floats.
  float Range(float min, float max);
  Vector2 InsideUnitCircle();
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

/// The current world's stream.
class Random {
 public:
  static Rng& Stream();
  static void InitState(uint64_t seed) { Stream().Seed(seed); }
  static float Value() { return Stream().Value(); }
  static float Fraction() { return Stream().Fraction(); }
  static int Range(int min, int max) { return Stream().Range(min, max); }
  static float Range(float min, float max) { return Stream().Range(min, max); }
  static Vector2 InsideUnitCircle() { return Stream().InsideUnitCircle(); }
  static Vector3 InsideUnitSphere() { return Stream().InsideUnitSphere(); }
  static Vector3 OnUnitSphere() { return Stream().OnUnitSphere(); }
};

}  // namespace Engine
