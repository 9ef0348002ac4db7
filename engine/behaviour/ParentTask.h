#pragma once
// Tasks with children. The runtime runs a parent's children while CanExecute holds, taking the
// child at CurrentChildIndex; after each child's update it calls OnChildExecuted(status) and
// Decorate(status) (Running included). A child that runs on keeps its parent Running. When the
// parent can run no child now (CanExecute false, no such child, or that child already ran in
// this tick, whether it started or finished then) it reports OverrideStatus(last decorated
// status); Running keeps it active.
#include <memory>
#include <vector>

#include "engine/behaviour/Task.h"

namespace Engine::BT {

class ParentTask : public Task {
 public:
  std::vector<std::unique_ptr<Task>> children;

  virtual int MaxChildren() const { return 1 << 30; }
  virtual int CurrentChildIndex() const { return 0; }
  virtual bool CanExecute() const { return true; }
  virtual TaskStatus Decorate(TaskStatus status) { return status; }
  virtual void OnChildExecuted(TaskStatus /*status*/) {}
  virtual TaskStatus OverrideStatus(TaskStatus status) { return status; }
  /// A conditional abort makes this parent go on from child `childIndex`.
  virtual void OnConditionalAbort(int /*childIndex*/) {}
  using Task::OnConditionalAbort;
  /// Runs every child in each tick instead (Parallel).
  virtual bool RunsChildrenTogether() const { return false; }

  void VisitFields(FieldVisitor& v) override;
  ParentTask* AsParent() override { return this; }
};

/// Which re-evaluations of conditional children a composite asks for.
enum class AbortType { None = 0, Self = 1, LowerPriority = 2, Both = 3 };
ENGINE_ENUM_NAMES(AbortType, {"None", 0}, {"Self", 1}, {"LowerPriority", 2}, {"Both", 3})

/// A parent of any number of children. `abortType` Self: while one of its later children runs,
/// its conditional children that already ran are re-evaluated each tick and a changed result
/// restarts it from that conditional; LowerPriority: while a later sibling of it runs, its
/// conditional children are re-evaluated and a changed result interrupts that sibling.
class Composite : public ParentTask {
 public:
  AbortType abortType = AbortType::None;
  void VisitFields(FieldVisitor& v) override;
};

/// A parent of one child.
class Decorator : public ParentTask {
 public:
  int MaxChildren() const override { return 1; }
};

}  // namespace Engine::BT
