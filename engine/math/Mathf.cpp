/*
 * Implements the heavier maths: a damped spring, gradient noise and angles between vectors. The
 * vector functions build on the scalar ones, with Vector3 damping running the scalar spring once
 * per axis and the signed angles giving a sign to the unsigned result.
 */
#include "engine/math/Mathf.h"

#include "engine/math/Vector3.h"

namespace Engine {
namespace Mathf {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // Keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
  float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  // Limits the distance the spring sees, which caps the speed. The target is then moved to match,
  // while original keeps the real one for the overshoot test.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step has passed the real target, from either side. The result then snaps to it
  // and velocity becomes zero; the deltaTime check avoids dividing zero by zero.
  if ((original - current > 0) == (out > original)) {
    out = original;
    velocity = deltaTime > 0 ? (out - original) / deltaTime : 0.f;
  }
  return out;
}

namespace {
// Ken Perlin's reference permutation.
const int kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
// The mask keeps the index in 0 to 255 for negative cells too (-1 becomes 255), so the noise
// repeats every 256 units on each axis.
int P(int i) { return kPerm[i & 255]; }
// Eases t with zero slope at 0 and 1, so neighbouring cells join without visible creases.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
// Dot product of the offset with one of eight directions picked by the low three bits of the hash.
float Grad(int h, float x, float y) {
  switch (h & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}
}  // namespace

float PerlinNoise(float x, float y) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float xf = x - std::floor(x), yf = y - std::floor(y);
  float u = Fade(xf), v = Fade(yf);
  // Hashes the four cell corners, the first letter standing for x and the second for y. Adjacent
  // cells compute the same hash for a shared corner, which keeps the noise continuous. At whole
  // coordinates n is 0, so the result is exactly 0.5.
  int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1), ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
  float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
  float x2 = LerpUnclamped(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
  float n = LerpUnclamped(x1, x2, v);  // about [-1, 1]
  return Clamp01((n + 1.f) * 0.5f);
}

}  // namespace Mathf

float Vector2::Angle(Vector2 from, Vector2 to) {
  float d = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (d < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos would return NaN.
  return std::acos(Mathf::Clamp(Dot(from, to) / d, -1.f, 1.f)) * Mathf::Rad2Deg;
}
float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // Positive is counter-clockwise with y up: (1, 0) to (0, 1) gives +90. Opposite vectors give
  // +180, as Sign(0) is 1.
  float s = Mathf::Sign(from.x * to.y - from.y * to.x);
  return Angle(from, to) * s;
}
float Vector3::Angle(Vector3 from, Vector3 to) {
  float d = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (d < 1e-15f) return 0;
  return std::acos(Mathf::Clamp(Dot(from, to) / d, -1.f, 1.f)) * Mathf::Rad2Deg;
}
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // The axis only chooses the sign; the angle is not projected onto the plane around it.
  float s = Mathf::Sign(Dot(axis, Cross(from, to)));
  return Angle(from, to) * s;
}
Vector3 Vector3::SmoothDamp(Vector3 c, Vector3 t, Vector3& vel, float st, float ms, float dt) {
  // Each axis is damped on its own, so ms bounds the speed per axis, not the length of the
  // velocity.
  return {Mathf::SmoothDamp(c.x, t.x, vel.x, st, ms, dt), Mathf::SmoothDamp(c.y, t.y, vel.y, st, ms, dt),
          Mathf::SmoothDamp(c.z, t.z, vel.z, st, ms, dt)};
}

}  // namespace Engine
