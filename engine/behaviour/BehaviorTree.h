#pragma once
// One unit's instance of a behaviour-tree asset: its own task objects, its shared variables,
// and the tick that advances it. The tree is ticked only by the world's BehaviorManager (the
// game decides when); a disabled component is not ticked, and disabling it ends the running
// tasks, so it starts from the root when enabled again. The instance is made at the first tick
// (or by Load): variables set before then are bound when the tasks are made, before OnAwake.
// A tick waits until every enabled component of the tree's object has had its Start, so the
// components that set the tree's variables there have done so before the tasks wake.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/behaviour/TaskStatus.h"
#include "engine/scene/Component.h"

namespace Engine::BT {

class BehaviorTreeAsset;
class ParentTask;
class Task;

class BehaviorTree : public Component {
 public:
  BehaviorTree();
  ~BehaviorTree() override;

  /// The tree to run (data: a path).
  std::shared_ptr<BehaviorTreeAsset> behavior;
  /// A finished tree starts over at its next tick (OnBehaviorRestart first).
  bool restartWhenComplete = true;

  void VisitFields(FieldVisitor& v) override;

  /// The variable `name` of this instance, made on first use; tasks bound to it share it.
  template <class T>
  std::shared_ptr<T> Variable(const std::string& name);
  template <class T>
  void SetVariableValue(const std::string& name, T value) {
    *Variable<T>(name) = std::move(value);
  }

  /// Makes the instance when it is not made yet; false when there is no tree to make.
  bool Load();
  bool IsLoaded() const { return root_ != nullptr; }
  /// Advances the tree by one tick (`tick` grows by one per manager tick). Nothing while the
  /// component is disabled or its object inactive, nor before its object's components started.
  void Tick(uint64_t tick);
  /// Ends the running tasks and starts over from the root at the next tick.
  void Restart();
  /// Makes a task held by another task's field (not a child) part of this instance: its
  /// variables are bound and it wakes. Call from the holder's OnAwake.
  void Adopt(Task& t);

  Task* Root() const { return root_.get(); }
  /// Every task in pre-order (the root first).
  const std::vector<Task*>& Tasks() const { return tasks_; }
  /// The root's status after the last tick.
  TaskStatus Status() const { return status_; }

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Var {
    std::type_index type;
    std::shared_ptr<void> value;
  };
  void ReportTypeClash(const std::string& name) const;
  TaskStatus RunTask(Task& t);
  TaskStatus RunParent(ParentTask& p);
  TaskStatus RunParallel(ParentTask& p);
  bool CheckAborts(ParentTask& p, int active);
  void Interrupt(Task& t, bool aborted);
  void StopAll();
  bool ObjectStarted() const;
  void Collect(Task& t, ParentTask* parent);

  std::unique_ptr<Task> root_;
  std::vector<Task*> tasks_;
  std::unordered_map<std::string, Var> variables_;
  TaskStatus status_ = TaskStatus::Inactive;
  bool finished_ = false;
  uint64_t tick_ = 0;
};

template <class T>
std::shared_ptr<T> BehaviorTree::Variable(const std::string& name) {
  auto it = variables_.find(name);
  if (it == variables_.end()) {
    auto value = std::make_shared<T>();
    variables_.emplace(name, Var{std::type_index(typeid(T)), value});
    return value;
  }
  if (it->second.type != std::type_index(typeid(T))) {
    ReportTypeClash(name);
    return std::make_shared<T>();
  }
  return std::static_pointer_cast<T>(it->second.value);
}

}  // namespace Engine::BT
