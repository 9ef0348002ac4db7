#pragma once
// A curve of keyframes with tangents, evaluated as cubic Hermite segments between keys and
// clamped to the first and last value outside them. An infinite tangent holds the value
// (a step). Stored as {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}]}.
#include <vector>

namespace Engine {

class FieldVisitor;

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  void VisitFields(FieldVisitor& v);
};

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);

  /// Value at `time`; 0 for a curve without keys.
  float Evaluate(float time) const;
  int length() const { return static_cast<int>(keys.size()); }
  void AddKey(float time, float value);

  void VisitFields(FieldVisitor& v);
};

}  // namespace Engine
