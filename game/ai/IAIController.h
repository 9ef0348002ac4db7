#pragma once
// The AI object an action-list controller asks to think each frame.
#include "engine/core/Reflected.h"

namespace Core {

class IAIController : public Engine::Reflected {
 public:
  ~IAIController() override = default;
  /// Called by the controller every frame.
  virtual void Evaluate() = 0;
  virtual void Decide() = 0;
};

}  // namespace Core
