#pragma once
// A tree's request for its unit's fact update (the stagger applies as to the controller's own).
#include "game/ai/SharedBehaviourTreeAIController.h"
#include "engine/behaviour/Task.h"

namespace Core::AI {

class GatherInfo : public Engine::BT::Action {
 public:
  SharedBehaviourTreeAIController myController{this};
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::BT::TaskStatus OnUpdate() override;
};

}  // namespace Core::AI
