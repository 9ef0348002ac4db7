/*
 * Fixes the child index at 0 and copies the status the child reports into executionStatus, from
 * which a derived task can work out its own answer.
 */
#pragma once
// Base of the game's single-child decorators: one child, its last result kept.
#include "engine/behaviour/ParentTask.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/ai/SharedBehaviourTreeAIController.h"

namespace Core::AI {

class SimpleComposite : public Engine::BT::Composite {
 public:
  using TaskStatus = Engine::BT::TaskStatus;
  TaskStatus executionStatus = TaskStatus::Inactive;
  SharedBehaviourTreeAIController myController{this};

  void VisitFields(Engine::FieldVisitor& v) override {
    Composite::VisitFields(v);
    v.Field("myController", myController);
  }
  int MaxChildren() const override { return 1; }
  int CurrentChildIndex() const override { return 0; }
  void OnChildExecuted(TaskStatus status) override { executionStatus = status; }
  // Reset so that the next run does not start with the previous run's child result.
  void OnEnd() override { executionStatus = TaskStatus::Inactive; }
};

}  // namespace Core::AI
