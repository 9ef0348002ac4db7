#pragma once
// Base of the game's action tasks: the gate that keeps an action off the floor while another
// holds it, the status dispatch at the end of an update, and the actions run when it ends.
#include <memory>
#include <vector>

#include "engine/behaviour/Task.h"
#include "game/ai/SharedBehaviourTreeAIController.h"

namespace Core::AI {

class SimpleAction : public Engine::BT::Action {
 public:
  using TaskStatus = Engine::BT::TaskStatus;
  SharedBehaviourTreeAIController myController{this};
  /// May run while another action holds the floor.
  bool expropriatingAction = false;
  /// Updated once each, in order, when this action ends with Success or Failure.
  std::vector<std::unique_ptr<Engine::BT::Action>> onEndActions;
  TaskStatus currentTaskStatus = TaskStatus::Inactive;

  void VisitFields(Engine::FieldVisitor& v) override;
  /// Makes the end actions part of the tree (subclasses call this first).
  void OnAwake() override;
  /// The gate: Failure while another action holds the floor and this one may not take it.
  TaskStatus OnUpdate() override;

  virtual TaskStatus OnEndOfUpdate(TaskStatus& status);
  virtual void OnInactive() {}
  virtual void OnRunning() {}
  virtual void OnFailure();
  virtual void OnSuccess();

 protected:
  void CallActionsOnEnd();
};

}  // namespace Core::AI
