/*
 * Evaluates one track at a given time by binary search over its time-sorted keys, blending the
 * numeric kinds toward the following key and holding bool and sprite keys.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

namespace Engine {

AnimatedValue AnimationClip::Sample(const AnimationTrack& t, float time) {
  AnimatedValue v;
  v.kind = t.kind;
  if (t.keys.empty()) return v;
  // Last key at or before `time`; before the first key the first key holds.
  auto it = std::upper_bound(t.keys.begin(), t.keys.end(), time, [](float x, const AnimationKey& k) { return x < k.time; });
  size_t i = it == t.keys.begin() ? 0 : size_t(it - t.keys.begin()) - 1;
  const AnimationKey& a = t.keys[i];
  const AnimationKey* b = (i + 1 < t.keys.size() && time >= a.time) ? &t.keys[i + 1] : nullptr;
  float u = 0;
  // Keys at 1 s and 3 s sampled at 1.5 s give u = 0.25, a quarter of the way to the second key.
  if (b && b->time > a.time) u = std::clamp((time - a.time) / (b->time - a.time), 0.f, 1.f);
  switch (t.kind) {
    case AnimatedKind::Float: v.f = b ? a.floatValue + (b->floatValue - a.floatValue) * u : a.floatValue; break;
    case AnimatedKind::Color: v.color = b ? Color::Lerp(a.colorValue, b->colorValue, u) : a.colorValue; break;
    case AnimatedKind::Vector: v.vector = b ? Vector3::Lerp(a.vectorValue, b->vectorValue, u) : a.vectorValue; break;
    case AnimatedKind::Bool: v.b = a.boolValue; break;
    case AnimatedKind::Sprite:
      // Both pointers lead into the track itself, so the value must not outlive the clip.
      v.sprite = &a.sprite;
      v.key = &a;
      break;
  }
  return v;
}

}  // namespace Engine
