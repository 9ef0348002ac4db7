/*
 * Builds keyframe curves and evaluates them by binary search, which needs the keys in time order.
 * Reading and AddKey keep that order; code that fills the keys directly must do so itself.
 */
#include "engine/assets/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/serialization/FieldVisitor.h"

namespace Engine {

void Keyframe::VisitFields(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("value", value);
  v.Field("inTangent", inTangent);
  v.Field("outTangent", outTangent);
}

void AnimationCurve::VisitFields(FieldVisitor& v) {
  v.Field("keys", keys);
  if (v.IsReading())
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // From (0,0) to (2,4) the slope is 2; equal times get 0 instead of a division by zero.
  float s = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve({{t0, v0, 0, s}, {t1, v1, s, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) { return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}}); }

void AnimationCurve::AddKey(float time, float value) {
  Keyframe k{time, value, 0, 0};
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& x) { return t < x.time; });
  keys.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  // These two clamps ensure that the search below finds a key with another before it.
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, hence the dt factor. Halfway between values 0 and 10
  // with flat tangents, both value weights are 0.5, giving 5.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace Engine
