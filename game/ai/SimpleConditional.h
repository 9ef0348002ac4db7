#pragma once
// Base of the game's conditions: they read their unit through the controller.
#include "engine/behaviour/Task.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/ai/SharedBehaviourTreeAIController.h"

namespace Core::AI {

class SimpleConditional : public Engine::BT::Conditional {
 public:
  using TaskStatus = Engine::BT::TaskStatus;
  SharedBehaviourTreeAIController myController{this};

  void VisitFields(Engine::FieldVisitor& v) override {
    Conditional::VisitFields(v);
    v.Field("myController", myController);
  }
};

}  // namespace Core::AI
