/*
 * Builds small behaviour trees from JSON text, ticks them by hand in a test world, and checks the
 * root's status and which leaves ran. The leaves write their run counts and order into tree
 * variables, which the tests read back by name. The decorator cases play a table of times and
 * expected results through one tree each; the selector cases tick a tree and compare the orders,
 * exactly where weights or a seed fix them and by frequency elsewhere.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/behaviour/ParentTask.h"
#include "engine/behaviour/SharedVariable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/serialization/Json.h"
#include "engine/testing/TestWorld.h"
#include "game/ai/CustomCooldown.h"
#include "game/ai/RandomWeightedSelector.h"
#include "game/ai/SimpleAction.h"

using namespace Engine::BT;

namespace {

// Returns its listed results in turn (the last repeats) and counts its updates in "runs.<label>".
class Script : public Action {
 public:
  // Must hold at least one entry, since OnUpdate uses size() - 1 as the highest index.
  std::vector<TaskStatus> results{TaskStatus::Success};
  SharedVariable<std::map<std::string, int>> runs{this, "runs"};
  SharedVariable<std::vector<std::string>> order{this, "order"};
  void VisitFields(Engine::FieldVisitor& v) override {
    Action::VisitFields(v);
    v.Field("results", results);
  }
  TaskStatus OnUpdate() override {
    ++runs.Value()[friendlyName];
    order.Value().push_back(friendlyName);
    // n keeps counting but the index stops at the last entry: ["Running", "Failure"] gives
    // Running, Failure, Failure and so on. n is not reset, so a script continues when its task
    // starts again.
    return results[std::min(n++, results.size() - 1)];
  }

 private:
  size_t n = 0;
};

// A game action that passes its result through the status dispatch, so its end actions run.
class Ending : public Core::AI::SimpleAction {
 public:
  TaskStatus result = TaskStatus::Success;
  void VisitFields(Engine::FieldVisitor& v) override {
    SimpleAction::VisitFields(v);
    v.Field("result", result);
  }
  TaskStatus OnUpdate() override {
    if (SimpleAction::OnUpdate() == TaskStatus::Failure) return TaskStatus::Failure;
    currentTaskStatus = result;
    return OnEndOfUpdate(currentTaskStatus);
  }
};

ENGINE_REGISTER_CLASS(Script, "Tests.Script");
ENGINE_REGISTER_CLASS(Ending, "Tests.Ending");

// Both arguments are pasted in unescaped, so the label must be plain text and results a JSON array
// of status names.
std::string S(const char* label, const char* results = R"(["Success"])") {
  return std::string(R"({"type": "Tests.Script", "friendlyName": ")") + label + R"(", "results": )" + results + "}";
}

struct Tree {
  Engine::Testing::TestWorld tw{0.05};
  BehaviorTree* tree = nullptr;
  explicit Tree(const std::string& root) {
    auto asset = std::make_shared<BehaviorTreeAsset>();
    // ASSERT macros cannot be used in a constructor, so a bad load only records a failure here and
    // the setup goes on.
    EXPECT_EQ(Engine::Serialization::FromJson(*asset, R"({"root": )" + root + "}", "trees/Case.json"), 0u);
    tree = tw.Create("Unit")->AddComponent<BehaviorTree>();
    tree->behavior = asset;
    tree->Load();
  }
  // operator[] adds a zero for a label that has not run yet, which is how the case without stacks
  // reads 0.
  int Runs(const char* label) { return (*tree->Variable<std::map<std::string, int>>("runs"))[label]; }
  /// Waits until game time `t`, then ticks once; the root's status.
  TaskStatus TickAt(double t) {
    // The margin of 1e-6 keeps summed time steps that land just below t from costing one more
    // step.
    tw.StepUntil([&] { return Engine::Time::timeAsDouble() >= t - 1e-6; });
    BehaviorManager::Of(tw.world()).Tick();
    return tree->Status();
  }
};

const auto kS = TaskStatus::Success, kF = TaskStatus::Failure, kR = TaskStatus::Running, kI = TaskStatus::Inactive;

struct Step {
  // Game time in seconds; within a case the times must rise, since the world only steps forward.
  double at;
  TaskStatus status;
  int childRuns;  // of "c", in total
};

// The times lie on either side of a limit. A cooldown of 4 s used at 5 ends at 9, so 8.9 still
// fails and 9.1 succeeds; with two stacks used at 5 and 5.5, the first is back at 9.1.
TEST(TreeDecorators, ReportAndGateTheirChild) {
  struct Case {
    const char* what;
    std::string tree;
    std::vector<Step> steps;
  } cases[] = {
      {"a repeat of 2 s after a success, then 1 s locked",
       R"({"type": "Core.AI.ActionRepeater", "repeatingTime": 2, "children": [)" + S("c") + "]}",
       {{10, kR, 1}, {11, kR, 2}, {12.05, kI, 2}, {12.5, kI, 2}, {13.1, kR, 3}}},
      {"a child that finishes while repeating starts again only at the next tick",
       R"({"type": "Core.AI.ActionRepeater", "repeatingTime": 2, "children": [)" + S("c", R"(["Running", "Success"])") +
           "]}",
       {{10, kR, 1}, {10.5, kR, 2}, {11, kR, 3}}},
      {"an empty list passes the child's results through and never locks",
       R"({"type": "Core.AI.ActionRepeater", "activateOnThisResult": [], "repeatingTime": 2, "children": [)" +
           S("c", R"(["Success", "Failure", "Success"])") + "]}",
       {{10, kS, 1}, {10.5, kF, 2}, {11, kS, 3}}},
      {"after running, a failure is reported as success in that tick",
       R"({"type": "Core.AI.OverrideStatusAfterRunning", "children": [)" + S("c", R"(["Running", "Failure"])") + "]}",
       {{1, kR, 1}, {1.5, kS, 2}, {2, kF, 3}}},
      {"the inverter swaps success and failure and passes running",
       R"({"type": "Engine.BT.Sequence", "children": [{"type": "Core.AI.CustomInverter", "children": [)" +
           S("c", R"(["Running", "Failure", "Success"])") + "]}]}",
       {{1, kR, 1}, {1.5, kS, 2}, {2, kF, 3}}},
      {"one stack: the success is reported, then the cooldown's status until the timer ends",
       R"({"type": "Core.AI.CustomCooldown", "cooldown": 4, "children": [)" + S("c") + "]}",
       {{5, kS, 1}, {6, kF, 1}, {8.9, kF, 1}, {9.1, kS, 2}}},
      {"two stacks: two uses in a row, the third waits",
       R"({"type": "Core.AI.CustomCooldown", "cooldown": 4, "stacks": 2, "children": [)" + S("c") + "]}",
       {{5, kS, 1}, {5.5, kS, 2}, {6, kF, 2}, {9.1, kS, 3}}},
      {"no stack: the child never runs",
       R"({"type": "Core.AI.CustomCooldown", "cooldown": 1, "stacks": 0, "statusWhileCooldown": "Inactive", "children": [)" +
           S("c") + "]}",
       {{5, kI, 0}, {9, kI, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tree t(c.tree);
    for (const auto& s : c.steps) {
      EXPECT_EQ(t.TickAt(s.at), s.status) << "at " << s.at;
      EXPECT_EQ(t.Runs("c"), s.childRuns) << "at " << s.at;
    }
  }
}

TEST(TreeDecorators, AnActionsEndActionsRunOnceWhenItEnds) {
  // The first element spells out std::pair so that the braces after it can take the same type.
  for (auto [result, runs] : {std::pair{"Success", 1}, {"Failure", 1}, {"Running", 0}}) {
    Tree t(std::string(R"({"type": "Tests.Ending", "result": ")") + result + R"(", "onEndActions": [)" + S("end") +
           "]}");
    t.TickAt(1);
    EXPECT_EQ(t.Runs("end"), runs) << result;
  }
}

TEST(RandomWeightedSelector, OrdersFollowTheWeights) {
  // Gives the full order of each round as text, such as "210"; since the children fail at once,
  // the selector goes through all three within one tick.
  auto firstOf = [](const std::string& weights, int seed, int rounds) {
    Tree t(R"({"type": "RandomWeightedSelector", "useSeed": true, "seed": )" + std::to_string(seed) +
           R"(, "weights": )" + weights + R"(, "children": [)" + S("0", R"(["Failure"])") + "," +
           S("1", R"(["Failure"])") + "," + S("2", R"(["Failure"])") + "]}");
    std::vector<std::string> orders;
    auto& order = *t.tree->Variable<std::vector<std::string>>("order");
    for (int i = 0; i < rounds; ++i) {
      // The reference points into the tree's own variable, so without this each round would also
      // contain the ones before it.
      order.clear();
      BehaviorManager::Of(t.tw.world()).Tick();
      std::string o;
      for (auto& x : order) o += x;
      orders.push_back(o);
    }
    return orders;
  };
  // All fail: each child runs once; zero weights go last, highest index first.
  for (auto& o : firstOf("[0, 0, 0]", 1, 20)) EXPECT_EQ(o, "210");
  // 100 against 25 wins first place three times in four.
  auto orders = firstOf("[100, 25, 0]", 7, 4000);
  int zeroFirst = 0;
  for (auto& o : orders) {
    EXPECT_EQ(o.size(), 3u);
    EXPECT_EQ(o.back(), '2');
    zeroFirst += o[0] == '0';
  }
  // 0.75 is (100 - 25) / 100, not the share 100 / 125 = 0.8, which the margin of 0.03 still
  // excludes.
  EXPECT_NEAR(zeroFirst / 4000.0, 0.75, 0.03);
  // Without weights every order comes up about as often.
  std::map<std::string, int> seen;
  for (auto& o : firstOf("[]", 3, 6000)) ++seen[o];
  // Three children have 3! = 6 orders; the loop below sees only those that occurred, so their
  // number is checked first.
  EXPECT_EQ(seen.size(), 6u);
  for (auto& [o, n] : seen) EXPECT_NEAR(n / 6000.0, 1 / 6.0, 0.03) << o;
  // The same seed gives the same sequence of orders.
  EXPECT_EQ(firstOf("[10, 200, 30]", 42, 50), firstOf("[10, 200, 30]", 42, 50));
}

TEST(RandomWeightedSelector, StopsAtTheFirstSuccess) {
  Tree t(R"({"type": "RandomWeightedSelector", "useSeed": true, "children": [)" + S("a") + "," + S("b") + "]}");
  EXPECT_EQ(t.TickAt(1), kS);
  // Either child may be drawn first, so only the sum is fixed: 1 means the other was not tried.
  EXPECT_EQ(t.Runs("a") + t.Runs("b"), 1);
}

}  // namespace
