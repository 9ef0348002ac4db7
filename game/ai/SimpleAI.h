#pragma once
// An older AI object with the same interface. It needs its controller at construction, so no
// class-type reference can choose it, and nothing in the game creates it.
#include "game/ai/IAIController.h"

namespace Core {

class SimpleAIController;

class SimpleAI : public IAIController {
 public:
  explicit SimpleAI(SimpleAIController* controller) : controller_(controller) {}
  void Evaluate() override {}
  void Decide() override {}

 private:
  SimpleAIController* controller_;
};

}  // namespace Core
