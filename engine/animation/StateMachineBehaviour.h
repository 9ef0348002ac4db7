#pragma once
// A record on an animator state. One instance per state per animator, made through the class
// registry from the class name in the controller data, so each object has its own. The
// fields the data sets are listed by the class's VisitFields, like any serialisable class.
// The animator calls it during its update in the frame's animation pass.
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/core/Reflected.h"

namespace Engine {

class Animator;

class StateMachineBehaviour : public Reflected {
 public:
  /// The state became current (or next, when a cross-fade starts) on `layerIndex`.
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  /// Once per animation pass while the state plays.
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  /// The state stopped being current; comes before the enter of the state that follows.
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
};

}  // namespace Engine
