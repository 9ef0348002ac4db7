#pragma once
// The tree variable through which every task reaches its unit's controller: bound to the
// tree's "myController", which the controller sets at its first frame.
#include "engine/behaviour/SharedVariable.h"
#include "engine/scene/Ref.h"

namespace Core::AI {

class BehaviourTreeAIController;

class SharedBehaviourTreeAIController : public Engine::BT::SharedVariable<Engine::Ref<BehaviourTreeAIController>> {
 public:
  static constexpr const char* VariableName = "myController";
  explicit SharedBehaviourTreeAIController(Engine::BT::Task* owner) : SharedVariable(owner, VariableName) {}
  /// The controller, or none while the tree has none (or it is gone).
  BehaviourTreeAIController* Get() const;
};

}  // namespace Core::AI
