// 200 units' behaviour trees of 30 tasks each, advanced together as the game does ten times a
// second: the time of one iteration is one manager tick over all trees (ten of them make a
// second of play). The trees switch branches through conditional
// aborts and keep actions running over ticks, so every kind of step is in the measure.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/behaviour/SharedVariable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/serialization/Json.h"
#include "engine/testing/TestWorld.h"

namespace {
using namespace Engine::BT;

// Success while (clock + offset) mod period is below duty.
class Gate : public Conditional {
 public:
  SharedVariable<int> clock{this, "clock"};
  int offset = 0, period = 7, duty = 3;
  void VisitFields(Engine::FieldVisitor& v) override {
    v.Field("offset", offset);
    v.Field("period", period);
    v.Field("duty", duty);
  }
  TaskStatus OnUpdate() override {
    return (clock.Value() + offset) % period < duty ? TaskStatus::Success : TaskStatus::Failure;
  }
};

// Runs for `ticks` ticks, then succeeds; counts into the tree's "work".
class Work : public Action {
 public:
  SharedVariable<int> work{this, "work"};
  int ticks = 0;
  int left = 0;
  void VisitFields(Engine::FieldVisitor& v) override { v.Field("ticks", ticks); }
  void OnStart() override { left = ticks; }
  TaskStatus OnUpdate() override {
    ++work.Value();
    return left-- > 0 ? TaskStatus::Running : TaskStatus::Success;
  }
};

ENGINE_REGISTER_CLASS(Gate, "Bench.Gate");
ENGINE_REGISTER_CLASS(Work, "Bench.Work");

std::string TreeJson() {
  // A selector over four guarded sequences of six (a gate and five actions) and a fallback: 30 tasks.
  std::string branches;
  for (int b = 0; b < 4; ++b) {
    std::string kids = R"({"type": "Bench.Gate", "offset": )" + std::to_string(b) + "}";
    for (int a = 0; a < 5; ++a) kids += R"(, {"type": "Bench.Work", "ticks": )" + std::to_string(a == 2 ? 1 : 0) + "}";
    branches += (b ? ", " : "") + std::string(R"({"type": "Engine.BT.Sequence", "abortType": "LowerPriority", "children": [)") +
                kids + "]}";
  }
  return R"({"root": {"type": "Engine.BT.Selector", "children": [)" + branches + R"(, {"type": "Bench.Work"}]}})";
}

void BM_TickTrees(benchmark::State& state) {
  const int trees = static_cast<int>(state.range(0));
  Engine::Testing::TestWorld tw;
  auto asset = std::make_shared<BehaviorTreeAsset>();
  Engine::Serialization::FromJson(*asset, TreeJson(), "bench");
  std::vector<BehaviorTree*> all;
  for (int i = 0; i < trees; ++i) {
    auto* t = tw.Create("Unit")->AddComponent<BehaviorTree>();
    t->behavior = asset;
    t->Load();
    all.push_back(t);
  }
  if (all.front()->Tasks().size() != 30) state.SkipWithError("the tree is not 30 tasks");
  auto& manager = BehaviorManager::Of(tw.world());
  int clock = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++clock;
    for (size_t i = 0; i < all.size(); ++i) *all[i]->Variable<int>("clock") = clock + static_cast<int>(i);
    state.ResumeTiming();
    manager.Tick();
  }
  state.counters["trees"] = trees;
}
BENCHMARK(BM_TickTrees)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
