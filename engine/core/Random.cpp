/*
 * Turns one 32-bit generator into floats, integer ranges and points in a circle or sphere. Draws
 * advance shared state, so a seed repeats its results only when the calls come in the same order.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "engine/scene/World.h"

namespace Engine {

void Rng::Seed(uint64_t seed) {
  // PCG32: small, fast and identical on every platform.
  state_ = 0;
  // The increment must be odd for the generator to reach its full period.
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed;
  NextU32();
}

uint32_t Rng::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask keeps a rotation of 0 from becoming an undefined shift by 32.
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

float Rng::Value() { return static_cast<float>(NextU32() / 4294967295.0); }

float Rng::Fraction() { return FractionOf(NextU32()); }

int Rng::Range(int min, int max) {
  if (max <= min) return min;
  // 64 bits, as max - min can overflow an int. Range(3, 7) has span 4, so a draw of 10 gives 3 + 2
  // = 5.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextU32() % span));
}

float Rng::Range(float min, float max) { return min + (max - min) * Value(); }

Vector2 Rng::InsideUnitCircle() {
  float a = Range(0.f, 6.2831853f);
  // The root spreads points evenly by area: a Value of 0.25 gives radius 0.5, which encloses a
  // quarter of the disc.
  float r = std::sqrt(Value());
  return {r * std::cos(a), r * std::sin(a)};
}

Vector3 Rng::OnUnitSphere() {
  float z = Range(-1.f, 1.f);
  float a = Range(0.f, 6.2831853f);
  float r = std::sqrt(std::max(0.f, 1.f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

Vector3 Rng::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Rng& Random::Stream() {
  if (auto* w = World::Current()) return w->GetRandom();
  static Rng fallback;
  return fallback;
}

}  // namespace Engine
