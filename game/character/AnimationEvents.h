#pragma once
// Forwards the combo-position animation event of a unit's clips to whoever listens.
#include "engine/core/Multicast.h"
#include "engine/scene/Component.h"

namespace Core::Character {

class AnimationEvents : public Engine::Component {
 public:
  ENGINE_CLONEABLE(AnimationEvents)
  Engine::Multicast<> OnComboAttackPositionChanged;
  void CallOnComboAttackPositionChanged() {
    if (OnComboAttackPositionChanged.Count() > 0) OnComboAttackPositionChanged();
  }
};

}  // namespace Core::Character
