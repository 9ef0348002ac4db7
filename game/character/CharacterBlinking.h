#pragma once
// A playstyle's blinking settings: whether a dead character blinks and for how long.
#include "engine/serialization/FieldVisitor.h"

namespace Core::Character {

class CharacterBlinking {
 public:
  bool blinkingAfterDeath = false;
  /// Seconds.
  float blinkingDuration = 0;
  bool BlinkingAfterDeath() const { return blinkingAfterDeath; }
  float BlinkingDuration() const { return blinkingDuration; }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("blinkingAfterDeath", blinkingAfterDeath);
    v.Field("blinkingDuration", blinkingDuration);
  }
};

}  // namespace Core::Character
