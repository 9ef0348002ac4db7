/*
 * Runs one instance of a behaviour tree. Tick loads the instance if needed and runs the root;
 * RunTask starts, updates and ends a task, and hands parents to RunParent or RunParallel, which
 * call RunTask for the children. The tick and run counters stamped on each task decide whether it
 * may run again this tick and whether its last result still counts for aborts. Interrupt is the
 * other way a task ends, used for stops, aborts and failed parallels.
 */
#include "engine/behaviour/BehaviorTree.h"

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/behaviour/Composites.h"
#include "engine/behaviour/ParentTask.h"
#include "engine/behaviour/SharedVariable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/serialization/Json.h"

namespace Engine::BT {

ENGINE_REGISTER_CLASS(BehaviorTree, "Engine.BT.BehaviorTree");

namespace {
// Tests one bit of abortType: Both is 3, so it matches Self (1) and LowerPriority (2) alike. Tasks
// that are not composites ask for no aborts.
bool Aborts(const Task& t, AbortType kind) {
  auto* c = dynamic_cast<const Composite*>(&t);
  return c && (static_cast<int>(c->abortType) & static_cast<int>(kind)) != 0;
}
}  // namespace

BehaviorTree::BehaviorTree() = default;
BehaviorTree::~BehaviorTree() = default;

void BehaviorTree::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("behavior", behavior);
  v.Field("restartWhenComplete", restartWhenComplete);
}

void BehaviorTree::Awake() { BehaviorManager::Of(*world()).Add(this); }

void BehaviorTree::OnDestroy() {
  StopAll();
  // GetSystem rather than Of, so that destroying a tree does not create a manager.
  if (auto* m = world()->GetSystem<BehaviorManager>()) m->Remove(this);
}

void BehaviorTree::OnDisable() { StopAll(); }

void BehaviorTree::ReportTypeClash(const std::string& name) const {
  Log::Error("Behaviour tree on {}: variable '{}' is shared by fields of different types; the field keeps its own",
             gameObject() ? gameObject()->name() : std::string("?"), name);
}

void BehaviorTree::Collect(Task& t, ParentTask* parent) {
  t.owner_ = this;
  t.parent_ = parent;
  // Taken before the push, which gives the root 0 and numbers the rest in pre-order.
  t.index_ = static_cast<int>(tasks_.size());
  tasks_.push_back(&t);
  if (ParentTask* p = t.AsParent()) {
    const int most = p->MaxChildren();
    if (static_cast<int>(p->children.size()) > most) {
      Log::Error("Behaviour tree {}: {} takes at most {} children, {} given; the rest are dropped",
                 behavior ? behavior->name() : std::string("?"), ClassRegistry::NameOf(t), most, p->children.size());
      p->children.resize(most);
    }
    // The run and interrupt loops dereference children unchecked, so null entries must go here.
    std::erase_if(p->children, [](const std::unique_ptr<Task>& c) { return !c; });
    for (auto& c : p->children) Collect(*c, p);
  }
}

bool BehaviorTree::Load() {
  if (root_) return true;
  if (!behavior || !behavior->root) return false;
  root_ = ClassRegistry::Create<Task>(ClassRegistry::NameOf(*behavior->root));
  if (!root_) return false;
  // Every instance gets its own task objects, copied field by field from the asset's.
  Serialization::CopyFields(*behavior->root, *root_);
  tasks_.clear();
  Collect(*root_, nullptr);
  // Every field is bound before the first OnAwake, so a value one task writes while waking lands
  // in the slot the others share.
  for (Task* t : tasks_)
    for (SharedVariableBase* var : t->variables_) var->Bind(*this);
  for (Task* t : tasks_) t->OnAwake();
  return true;
}

// The task is not entered in tasks_ or given a parent, so the tree does not run, interrupt or
// restart it; that is left to its holder.
void BehaviorTree::Adopt(Task& t) {
  t.owner_ = this;
  for (SharedVariableBase* var : t.variables_) var->Bind(*this);
  t.OnAwake();
}

bool BehaviorTree::ObjectStarted() const {
  for (Component* c : gameObject()->GetComponents<Component>())
    if (c->IsEnabled() && !c->HasStarted() && !dynamic_cast<Transform*>(c)) return false;  // transforms never start
  return true;
}

void BehaviorTree::Tick(uint64_t tick) {
  if (!IsEnabled() || !gameObject() || !gameObject()->activeInHierarchy()) return;
  // A unit made in the same routine pass as this tick has not started yet: its controller binds
  // the tree's variables in its Start, and the tasks must wake with them.
  if (!IsLoaded() && !ObjectStarted()) return;
  if (!Load()) return;
  // Keeps tick_ strictly growing even if the caller repeats a number: at tick_ 7, another 7 gives
  // 8. Otherwise lastRunTick_ would make children look as if they had already run. The first value
  // is at least 1, which sets it apart from the 0 of a task that has not run.
  tick_ = tick > tick_ ? tick : tick_ + 1;
  if (finished_) {
    if (!restartWhenComplete) return;
    for (Task* t : tasks_) t->OnBehaviorRestart();
    finished_ = false;
  }
  status_ = RunTask(*root_);
  if (status_ != TaskStatus::Running) finished_ = true;
}

void BehaviorTree::Restart() {
  StopAll();
  for (Task* t : tasks_) t->OnBehaviorRestart();
  finished_ = false;
}

void BehaviorTree::StopAll() {
  if (root_) Interrupt(*root_, false);
}

// Ends a branch from the leaves up, so a child's OnEnd comes before its parent's. Inactive tasks
// get no callbacks, and lastStatus_ keeps the last finished result.
void BehaviorTree::Interrupt(Task& t, bool aborted) {
  if (ParentTask* p = t.AsParent())
    for (auto& c : p->children) Interrupt(*c, aborted);
  if (!t.active_) return;
  if (aborted) t.OnConditionalAbort();
  // Cleared before OnEnd, so a stop triggered from inside OnEnd does not end the task twice.
  t.active_ = false;
  t.OnEnd();
}

TaskStatus BehaviorTree::RunTask(Task& t) {
  if (!t.active_) {
    t.active_ = true;
    t.startTick_ = tick_;
    ++t.runs_;
    t.OnStart();
  }
  t.lastRunTick_ = tick_;
  ParentTask* p = t.AsParent();
  const TaskStatus s = p ? (p->RunsChildrenTogether() ? RunParallel(*p) : RunParent(*p)) : t.OnUpdate();
  // The task may have been interrupted during its own update, for instance by disabling the tree;
  // its OnEnd has then already run.
  if (s != TaskStatus::Running && t.active_) {
    if (p)
      for (auto& c : p->children) Interrupt(*c, false);
    t.lastStatus_ = s;
    // Stamps the result with the parent's run: a result from run 3 stops counting for aborts once
    // the parent starts run 4.
    t.statusRun_ = t.parent_ ? t.parent_->runs_ : 0;
    t.active_ = false;
    t.OnEnd();
  }
  return s;
}

// Re-evaluates conditionals before the active child, and the first changed one wins. Example: a
// selector runs child 1 while child 0 is a LowerPriority sequence whose conditional failed. When
// that conditional now succeeds, child 1 is interrupted and the selector goes back to 0.
bool BehaviorTree::CheckAborts(ParentTask& p, int active) {
  // Only a conditional that ran in its parent's current run counts: an older result says
  // nothing about this pass (an earlier sibling may have failed before it was reached).
  auto changed = [](Task& c) {
    if (!c.IsConditional() || c.lastStatus_ == TaskStatus::Inactive || !c.parent_ || c.statusRun_ != c.parent_->runs_)
      return false;
    c.reevaluating_ = true;
    // Called directly, not through RunTask, so lastRunTick_ stays as it was and the conditional
    // can still run in this tick after the abort.
    const TaskStatus now = c.OnUpdate();
    c.reevaluating_ = false;
    return now != c.lastStatus_;
  };
  for (int k = 0; k < active; ++k) {
    Task& c = *p.children[k];
    bool abort = Aborts(p, AbortType::Self) && changed(c);
    if (!abort && Aborts(c, AbortType::LowerPriority))
      for (auto& q : c.AsParent()->children)
        if ((abort = changed(*q))) break;
    if (abort) {
      Interrupt(*p.children[active], true);
      p.OnConditionalAbort(k);
      return true;
    }
  }
  return false;
}

TaskStatus BehaviorTree::RunParent(ParentTask& p) {
  const int n = static_cast<int>(p.children.size());
  for (int i = 0; i < n; ++i)
    if (p.children[i]->active_) {
      // An abort moves the parent's current index, so the loop below goes on from the changed
      // child in this same tick.
      CheckAborts(p, i);
      break;
    }
  TaskStatus last = TaskStatus::Inactive;
  while (p.CanExecute()) {
    const int i = p.CurrentChildIndex();
    if (i < 0 || i >= n) break;
    Task& c = *p.children[i];
    // A child runs at most once per tick (counting a run that finished it): a parent that would
    // run it again goes on next tick.
    if (!c.active_ && c.lastRunTick_ == tick_) break;
    const TaskStatus cs = RunTask(c);
    p.OnChildExecuted(cs);
    const TaskStatus ds = p.Decorate(cs);
    // A Running child returns here whatever Decorate made of it; decorated values count only for
    // finished children.
    if (cs == TaskStatus::Running) return TaskStatus::Running;
    last = ds;
  }
  // If no child ran in this call, last is still Inactive and OverrideStatus decides from that.
  return p.OverrideStatus(last);
}

// Updates the children in order, so those before a failing child have had their update this tick
// before they are ended. With no children it succeeds at once.
TaskStatus BehaviorTree::RunParallel(ParentTask& p) {
  bool running = false;
  for (auto& c : p.children) {
    // Children that finished in this run of the parallel wait for it to end.
    if (!c->active_ && c->startTick_ >= p.startTick_ && c->lastStatus_ == TaskStatus::Success) continue;
    const TaskStatus s = RunTask(*c);
    if (s == TaskStatus::Failure) {
      for (auto& o : p.children) Interrupt(*o, false);
      return p.OverrideStatus(TaskStatus::Failure);
    }
    if (s == TaskStatus::Running) running = true;
  }
  return running ? TaskStatus::Running : p.OverrideStatus(TaskStatus::Success);
}

}  // namespace Engine::BT
