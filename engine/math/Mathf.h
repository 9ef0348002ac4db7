/*
 * Scalar float helpers for clamping, interpolation, wrapping and angles in degrees. The angle
 * functions rest on Repeat and DeltaAngle, which reduce a difference to the shortest turn before
 * anything is interpolated or stepped.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// The smallest positive denormal float, far too small to serve as a comparison tolerance;
// Approximately has its own.
inline constexpr float Epsilon = 1.401298e-45f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Returning target itself avoids overshoot. A negative maxDelta moves away from it.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
/// Sign of v, with Sign(0) = 1.
inline float Sign(float v) { return v >= 0 ? 1.f : -1.f; }
inline bool Approximately(float a, float b) {
  // The tolerance scales with the larger magnitude, and a tiny floor covers values near zero.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.17549435e-38f * 8);
}
// Floor makes negative input wrap upwards: -90 with length 360 gives 270. The clamp absorbs
// rounding at the ends.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.f);
  // For t = 5 and length 3, Repeat leaves 5 and the result is 3 - 2 = 1.
  return length - std::fabs(t - length);
}
inline float DeltaAngle(float cur, float target) {
  // The result lies above -180 and up to 180: from 350 to 10 is +20, from 10 to 350 is -20.
  float d = Repeat(target - cur, 360.f);
  return d > 180.f ? d - 360.f : d;
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowardsAngle(float cur, float target, float maxDelta) {
  float d = DeltaAngle(cur, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // Heads for cur + d, so the result may leave 0 to 360: from 358 towards 20 by 5 gives 363.
  return MoveTowards(cur, cur + d, maxDelta);
}
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.f * t * t * t + 3.f * t * t;
  return to * t + from * (1.f - t);
}
// Under the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

/// Critically damped spring towards target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
/// Smooth 2D noise in [0, 1].
float PerlinNoise(float x, float y);

}  // namespace Engine::Mathf
