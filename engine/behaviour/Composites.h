#pragma once
// The runtime's own composites: a sequence (children in order until one fails), a selector
// (children in order until one succeeds) and a parallel (all children each tick; fails at the
// first failure, succeeds when all have succeeded).
#include "engine/behaviour/ParentTask.h"

namespace Engine::BT {

class Sequence : public Composite {
 public:
  int CurrentChildIndex() const override { return currentChildIndex; }
  bool CanExecute() const override;
  void OnChildExecuted(TaskStatus status) override;
  void OnConditionalAbort(int childIndex) override;
  using ParentTask::OnConditionalAbort;
  void OnStart() override;
  void OnEnd() override;

 protected:
  int currentChildIndex = 0;
  TaskStatus executionStatus = TaskStatus::Inactive;
};

class Selector : public Sequence {
 public:
  bool CanExecute() const override;
};

class Parallel : public Composite {
 public:
  bool RunsChildrenTogether() const override { return true; }
};

}  // namespace Engine::BT
