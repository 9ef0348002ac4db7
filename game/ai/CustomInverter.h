/*
 * Lets its child run until OnChildExecuted stores a finished result, which CanExecute then
 * refuses. Decorate changes only the result handed on, and OnEnd clears the stored one so that the
 * next run can start.
 */
#pragma once
// One child; Failure and Success swapped, other results passed on.
#include "engine/behaviour/ParentTask.h"

namespace Core::AI {

class CustomInverter : public Engine::BT::Composite {
 public:
  using TaskStatus = Engine::BT::TaskStatus;
  TaskStatus executionStatus = TaskStatus::Inactive;

  int MaxChildren() const override { return 1; }
  int CurrentChildIndex() const override { return 0; }
  bool CanExecute() const override {
    return executionStatus == TaskStatus::Running || executionStatus == TaskStatus::Inactive;
  }
  // Stores the child's own result, not the swapped one; Running keeps the child runnable.
  void OnChildExecuted(TaskStatus status) override { executionStatus = status; }
  TaskStatus Decorate(TaskStatus status) override {
    if (status == TaskStatus::Failure) return TaskStatus::Success;
    if (status == TaskStatus::Success) return TaskStatus::Failure;
    return status;
  }
  void OnEnd() override { executionStatus = TaskStatus::Inactive; }
};

}  // namespace Core::AI
