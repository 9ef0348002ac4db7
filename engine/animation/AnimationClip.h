#pragma once
// A clip: keyed tracks that write into components of an object tree, and events that call
// named methods on the components of the animated object. Clips are shared, read-only data.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatableProperties.h"
#include "engine/assets/Sprite.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Messages.h"

namespace Engine {

/// One key of a track. Only the field matching the track's kind is read.
struct AnimationKey {
  float time = 0;  // seconds from the clip start
  float floatValue = 0;
  Color colorValue;
  Vector3 vectorValue;
  bool boolValue = false;
  std::string sprite;  // sprite asset path, or "atlas.json#name"
  // The sprite found for `sprite`, looked up once on first use.
  mutable std::shared_ptr<Sprite> spriteAsset;
  mutable bool spriteLooked = false;
};

/// Writes one property of one component on the object at `path` (child names joined by '/',
/// empty for the animated object itself). Float, colour and vector keys are blended linearly
/// between keys; bool and sprite keys hold until the next key. In data, a sprite track may
/// name an "atlas" and give its frames by the names inside it.
struct AnimationTrack {
  std::string path;
  std::string component;  // "Transform", "GameObject", "SpriteRenderer", ...
  std::string property;   // "localPosition", "active", "sprite", ...
  AnimatedKind kind = AnimatedKind::Float;
  std::vector<AnimationKey> keys;  // sorted by time
};

/// Calls `functionName` on the components of the animated object when the clip passes `time`.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  MessageArg arg;
};

struct AnimationClip {
  std::string name;
  float length = 0;      // seconds
  float frameRate = 60;  // frames per second the clip was authored at
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time

  /// Value of track `t` at clip time `time` (seconds, already wrapped or clamped).
  static AnimatedValue Sample(const AnimationTrack& t, float time);
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace Engine
