#pragma once
// A node of a behaviour tree. The runtime calls, in slot order: OnAwake once when the tree
// instance is made, OnStart when the task becomes active, OnUpdate once per tick while it is
// active (Running keeps it active), OnEnd when it stops being active, OnConditionalAbort when a
// conditional abort interrupts the branch it is in (before its OnEnd), OnBehaviorRestart when
// the tree starts over. Task classes are made by name through the class registry and list their
// fields in VisitFields; each tree instance has its own task objects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour/TaskStatus.h"
#include "engine/core/Reflected.h"

namespace Engine {
class GameObject;
class FieldVisitor;
}

namespace Engine::BT {

class BehaviorTree;
class ParentTask;
class SharedVariableBase;

class Task : public Reflected {
 public:
  Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() override = default;

  virtual void OnAwake() {}
  virtual void OnStart() {}
  virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
  virtual void OnEnd() {}
  virtual void OnConditionalAbort() {}
  virtual void OnBehaviorRestart() {}
  /// The editor's reset of the task's values; nothing in the runtime calls it.
  virtual void OnReset() {}

  void VisitFields(FieldVisitor& v) override;

  /// A label for logs and traces (data: "friendlyName").
  std::string friendlyName;

  /// The tree instance this task belongs to, and that tree's object; none before the tree is made.
  BehaviorTree* Owner() const { return owner_; }
  GameObject* gameObject() const;
  ParentTask* Parent() const { return parent_; }
  /// Pre-order index in its tree (the root is 0).
  int Index() const { return index_; }
  bool IsActive() const { return active_; }
  /// The status of its last finished update (Inactive before any).
  TaskStatus LastStatus() const { return lastStatus_; }

  /// True while a conditional abort re-evaluates this task (its OnUpdate is called to compare
  /// with its last result), false in ordinary updates.
  bool Reevaluating() const { return reevaluating_; }

  virtual bool IsConditional() const { return false; }
  virtual ParentTask* AsParent() { return nullptr; }

 private:
  friend class BehaviorTree;
  friend class SharedVariableBase;
  BehaviorTree* owner_ = nullptr;
  ParentTask* parent_ = nullptr;
  int index_ = -1;
  bool active_ = false;
  bool reevaluating_ = false;
  TaskStatus lastStatus_ = TaskStatus::Inactive;
  // Which run of its parent the last status came from: a conditional is re-evaluated by an
  // abort only when it ran in the parent's current (or last) run.
  uint64_t statusRun_ = 0;
  // Counts this task's starts; its children's statusRun_ refer to it.
  uint64_t runs_ = 0;
  uint64_t startTick_ = 0;
  uint64_t lastRunTick_ = 0;
  std::vector<SharedVariableBase*> variables_;
};

/// A leaf that does something.
class Action : public Task {};

/// A leaf that tests something; conditional aborts re-evaluate it.
class Conditional : public Task {
 public:
  bool IsConditional() const override { return true; }
};

}  // namespace Engine::BT
