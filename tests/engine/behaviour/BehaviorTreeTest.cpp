/*
 * Builds behaviour trees from small JSON strings, ticks them by hand and compares the order of
 * task calls with an expected line of text. The test tasks write into a "trace" variable that
 * belongs to their tree, and Tree::Tick clears it, runs one manager tick and joins what was
 * written. Conditions read shared ints by name, so a test can change a value between two ticks and
 * see which tasks are aborted, ended or started again. A tree must be loaded before the manager
 * will tick it, either by Load or by a world step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/behaviour/ParentTask.h"
#include "engine/behaviour/SharedVariable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/serialization/Json.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::BT;

namespace {

using Trace = std::vector<std::string>;

// An action that writes every call into the tree's "trace" and returns its listed results in
// turn (the last one repeats).
class Probe : public Action {
 public:
  std::vector<TaskStatus> results{TaskStatus::Success};
  // Bound by name in the constructor, so probes of one tree share the list without any entry in
  // the JSON.
  SharedVariable<Trace> trace{this, "trace"};
  void VisitFields(FieldVisitor& v) override {
    Action::VisitFields(v);
    v.Field("results", results);
  }
  void Log(const char* op) { trace.Value().push_back(friendlyName + "." + op); }
  void OnAwake() override { Log("awake"); }
  void OnStart() override { Log("start"); }
  TaskStatus OnUpdate() override {
    Log("update");
    // With results Running, Success, the first update gives Running and later ones Success,
    // because min holds the index at 1. The empty case is tested first, since size() - 1 would
    // wrap around on an empty list.
    const TaskStatus s = results.empty() ? TaskStatus::Success : results[std::min(n, results.size() - 1)];
    ++n;
    return s;
  }
  void OnEnd() override { Log("end"); }
  void OnConditionalAbort() override { Log("abort"); }
  void OnBehaviorRestart() override { Log("restart"); }

 private:
  // Counts updates over the whole life of the task. It is not reset by a start or restart, so a
  // second run goes on in the list where the first one stopped.
  size_t n = 0;
};

// A condition on a shared int: Success while it is not 0.
class Flag : public Conditional {
 public:
  // Has no name of its own, unlike trace: the JSON either binds it with {"shared": "flag"} or
  // gives a plain value.
  SharedVariable<int> flag{this};
  SharedVariable<Trace> trace{this, "trace"};
  void VisitFields(FieldVisitor& v) override {
    Conditional::VisitFields(v);
    v.Field("flag", flag);
  }
  TaskStatus OnUpdate() override {
    // Written on each evaluation, so a check made only to decide about an abort shows up in the
    // trace too.
    trace.Value().push_back(friendlyName + "?");
    return flag.Value() ? TaskStatus::Success : TaskStatus::Failure;
  }
};

// Adds one to a shared int.
class Count : public Action {
 public:
  // When bound, tasks with the same shared name add to one variable of the tree; when given as a
  // plain number, the task counts in its own value.
  SharedVariable<int> counter{this};
  void VisitFields(FieldVisitor& v) override {
    Action::VisitFields(v);
    v.Field("counter", counter);
  }
  TaskStatus OnUpdate() override {
    ++counter.Value();
    return TaskStatus::Success;
  }
};

// These names are what the JSON in the tests gives as "type".
ENGINE_REGISTER_CLASS(Probe, "Tests.Probe");
ENGINE_REGISTER_CLASS(Flag, "Tests.Flag");
ENGINE_REGISTER_CLASS(Count, "Tests.Count");

// Wraps the root task in an asset object and reads it. A single error is enough to return null, so
// no test runs a half-read tree; file is the name that the error messages show.
std::shared_ptr<BehaviorTreeAsset> Parse(const std::string& root, const char* file = "trees/Test.json") {
  auto asset = std::make_shared<BehaviorTreeAsset>();
  const size_t errors = Serialization::FromJson(*asset, R"({"root": )" + root + "}", file);
  return errors ? nullptr : asset;
}

// Writes the JSON for one Probe. P("a", "[\"Failure\"]") gives type Tests.Probe, friendlyName a
// and results ["Failure"]. Both arguments go in unescaped, so results must be valid JSON itself.
std::string P(const char* name, const char* results = "[\"Success\"]") {
  return std::string(R"({"type": "Tests.Probe", "friendlyName": ")") + name + R"(", "results": )" + results + "}";
}

std::string Join(const Trace& t) {
  std::string s;
  for (auto& x : t) s += (s.empty() ? "" : " ") + x;
  return s;
}

// One world with one tree on one object. Load is called by hand because no world step runs here,
// and the manager leaves a tree alone until its object's components have started. Loading already
// wakes the tasks, so "awake" entries are written before the first Tick and cleared by it.
struct Tree {
  Testing::TestWorld tw;
  BehaviorTree* tree = nullptr;
  explicit Tree(std::shared_ptr<BehaviorTreeAsset> asset) {
    tree = tw.Create("Unit")->AddComponent<BehaviorTree>();
    tree->behavior = std::move(asset);
    tree->Load();
  }
  /// One manager tick; the trace of that tick.
  std::string Tick() {
    auto trace = tree->Variable<Trace>("trace");
    trace->clear();
    BehaviorManager::Of(tw.world()).Tick();
    return Join(*trace);
  }
};

struct Case {
  const char* what;
  std::string tree;
  std::vector<std::pair<std::string, TaskStatus>> ticks;  // trace and root status per tick
  // At -1 the flag is left alone. With 0 or 1 the first tick gets the opposite value, so the
  // condition is sure to change between the two ticks.
  int flagBeforeTick2 = -1;                               // the shared "flag" before the second tick
  // Indexed by tick and may be shorter than ticks; values that are not named stay as they were.
  std::vector<std::vector<std::pair<const char*, int>>> setBefore = {};  // shared ints set before each tick
};

TEST(BehaviorTree, TreesCallTheirTasksInOrder) {
  const auto S = TaskStatus::Success, F = TaskStatus::Failure, R = TaskStatus::Running;
  // The last case in steps: at tick 1 both flags pass, x fails and the selector moves on to long.
  // At tick 2 a has turned 0, so long is aborted and the branch runs again, but it stops at a and
  // never reaches b. At tick 3 b changes, yet only a is checked, because b took no part in the
  // branch's last run.
  const Case cases[] = {
      {"a sequence runs its children until one fails",
       R"({"type": "Engine.BT.Sequence", "children": [)" + P("a") + "," + P("b", R"(["Failure"])") + "," + P("c") + "]}",
       {{"a.start a.update a.end b.start b.update b.end", F}}},
      {"a selector runs its children until one succeeds",
       R"({"type": "Engine.BT.Selector", "children": [)" + P("a", R"(["Failure"])") + "," + P("b") + "," + P("c") + "]}",
       {{"a.start a.update a.end b.start b.update b.end", S}}},
      {"a running child is resumed at the next tick, without a second start",
       R"({"type": "Engine.BT.Sequence", "children": [)" + P("a", R"(["Running", "Success"])") + "," + P("b") + "]}",
       {{"a.start a.update", R}, {"a.update a.end b.start b.update b.end", S}}},
      {"a finished tree restarts at its next tick",
       P("a"), {{"a.start a.update a.end", S}, {"a.restart a.start a.update a.end", S}}},
      {"a parallel runs every child each tick until all succeed",
       R"({"type": "Engine.BT.Parallel", "children": [)" + P("a") + "," + P("b", R"(["Running", "Success"])") + "]}",
       {{"a.start a.update a.end b.start b.update", R}, {"b.update b.end", S}}},
      {"a parallel fails at its first failure and ends the others",
       R"({"type": "Engine.BT.Parallel", "children": [)" + P("a", R"(["Running"])") + "," + P("b", R"(["Failure"])") + "]}",
       {{"a.start a.update b.start b.update b.end a.end", F}}},
      {"self abort: a condition that changes restarts its sequence from it",
       R"({"type": "Engine.BT.Sequence", "abortType": "Self", "children": [
           {"type": "Tests.Flag", "friendlyName": "f", "flag": {"shared": "flag"}},)" + P("a", R"(["Running"])") + "]}",
       {{"f? a.start a.update", R}, {"f? a.abort a.end f?", F}}, 0},
      {"lower-priority abort: a condition that changes interrupts a later branch",
       R"({"type": "Engine.BT.Selector", "children": [
           {"type": "Engine.BT.Sequence", "abortType": "LowerPriority", "children": [
             {"type": "Tests.Flag", "friendlyName": "f", "flag": {"shared": "flag"}},)" + P("a") + R"(]},)" +
           P("b", R"(["Running"])") + "]}",
       {{"f? b.start b.update", R}, {"f? b.abort b.end f? a.start a.update a.end", S}}, 1},
      {"without abort the condition is not looked at again",
       R"({"type": "Engine.BT.Selector", "children": [
           {"type": "Engine.BT.Sequence", "children": [
             {"type": "Tests.Flag", "friendlyName": "f", "flag": {"shared": "flag"}},)" + P("a") + R"(]},)" +
           P("b", R"(["Running"])") + "]}",
       {{"f? b.start b.update", R}, {"b.update", R}}, 1},
      {"lower-priority abort: a condition not reached in the last run of its branch is not looked at",
       R"({"type": "Engine.BT.Selector", "children": [
           {"type": "Engine.BT.Sequence", "abortType": "LowerPriority", "children": [
             {"type": "Tests.Flag", "friendlyName": "a", "flag": {"shared": "a"}},
             {"type": "Tests.Flag", "friendlyName": "b", "flag": {"shared": "b"}},)" +
           P("x", R"(["Failure"])") + R"(]},)" + P("long", R"(["Running"])") + "]}",
       {{"a? b? x.start x.update x.end long.start long.update", R},
        {"a? long.abort long.end a? long.start long.update", R},
        {"a? long.update", R}},
       -1,
       {{{"a", 1}, {"b", 1}}, {{"a", 0}}, {{"b", 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto asset = Parse(c.tree);
    ASSERT_TRUE(asset);
    // Each case gets a new world and tree, so variables and probe counters start fresh.
    Tree t(asset);
    for (size_t i = 0; i < c.ticks.size(); ++i) {
      // In the self-abort case the flag is 1 for tick 1 and 0 for tick 2. The first "f?" of tick 2
      // notices the change, a is aborted and ended, and the second "f?" is the restarted sequence,
      // which now fails.
      if (i == 1 && c.flagBeforeTick2 >= 0) t.tree->SetVariableValue<int>("flag", c.flagBeforeTick2);
      if (i == 0 && c.flagBeforeTick2 >= 0) t.tree->SetVariableValue<int>("flag", 1 - c.flagBeforeTick2);
      if (i < c.setBefore.size())
        for (const auto& [name, value] : c.setBefore[i]) t.tree->SetVariableValue<int>(name, value);
      EXPECT_EQ(t.Tick(), c.ticks[i].first) << "tick " << i + 1;
      EXPECT_EQ(t.tree->Status(), c.ticks[i].second) << "tick " << i + 1;
    }
  }
}

TEST(BehaviorTree, EveryInstanceHasItsOwnTasksAndVariables) {
  auto asset = Parse(R"({"type": "Engine.BT.Sequence", "children": [
      {"type": "Tests.Count", "counter": {"shared": "n"}}, {"type": "Tests.Count", "counter": {"shared": "n"}},
      {"type": "Tests.Count", "counter": 40}]})");
  ASSERT_TRUE(asset);
  Testing::TestWorld tw;
  auto* one = tw.Create("One")->AddComponent<BehaviorTree>();
  auto* two = tw.Create("Two")->AddComponent<BehaviorTree>();
  one->behavior = two->behavior = asset;
  // Set before the tree is loaded, and loading must keep it: the count below starts from 10.
  one->SetVariableValue<int>("n", 10);
  BehaviorManager::Of(tw.world()).Tick();
  EXPECT_FALSE(one->IsLoaded()) << "no tree wakes before the components of its object have started";
  tw.Step();
  BehaviorManager::Of(tw.world()).Tick();
  // 10 + 1 + 1 = 12. A second run of the tree would give 14, so this also shows that the step and
  // the tick together ran it once.
  EXPECT_EQ(*one->Variable<int>("n"), 12) << "both bound tasks count into the tree's variable";
  EXPECT_EQ(*two->Variable<int>("n"), 2) << "the other tree has its own";
  // The sequence comes first and its three children follow, so index 3 is the task that starts at
  // 40.
  ASSERT_EQ(one->Tasks().size(), 4u);
  EXPECT_NE(one->Tasks()[1], two->Tasks()[1]);
  EXPECT_EQ(static_cast<Count*>(one->Tasks()[3])->counter.Value(), 41) << "an unbound field is the task's own";
  EXPECT_FALSE(asset->root->AsParent()->children[0]->Owner()) << "the asset's tasks never run";
}

TEST(BehaviorTree, ADisabledTreeIsNotTickedAndStartsOverWhenEnabled) {
  Tree t(Parse(R"({"type": "Engine.BT.Sequence", "children": [)" + P("a", R"(["Running"])") + "]}"));
  EXPECT_EQ(Join(*t.tree->Variable<Trace>("trace")), "a.awake") << "made before its first tick";
  EXPECT_EQ(t.Tick(), "a.start a.update");
  // Disabling ends the running task at once, with "end" and no "abort". The older entries are
  // still there because only Tick clears the trace.
  t.tree->SetEnabled(false);
  EXPECT_EQ(Join(*t.tree->Variable<Trace>("trace")), "a.start a.update a.end");
  EXPECT_EQ(t.Tick(), "");
  t.tree->SetEnabled(true);
  // The task starts anew without a "restart" entry, unlike a finished tree that runs again.
  EXPECT_EQ(t.Tick(), "a.start a.update");
  // Restart acts right away: the running task is ended and told of the restart before any further
  // tick.
  t.tree->Restart();
  EXPECT_EQ(Join(*t.tree->Variable<Trace>("trace")), "a.start a.update a.end a.restart");
}

TEST(BehaviorTree, BadTreeDataIsReportedWithFileAndPath) {
  // The unknown type is an error in a child, and it makes the whole tree null.
  EXPECT_FALSE(Parse(R"({"type": "Engine.BT.Sequence", "children": [{"type": "Tests.Nothing"}]})", "trees/Bad.json"));
  EXPECT_TRUE(Log::Contains("trees/Bad.json"));
  EXPECT_TRUE(Log::Contains("unknown type 'Tests.Nothing'"));
  EXPECT_FALSE(Parse(R"({"type": "Engine.BT.Sequence", "abortType": "Sideways"})", "trees/Bad2.json"));
  EXPECT_TRUE(Log::Contains("trees/Bad2.json"));
}

}  // namespace
