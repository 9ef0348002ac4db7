// 40 enemies of the roster (zombies, brutes and puppets with their own trees) against two
// heroes on the test stage's floor. BM_FortyEnemyTreesTick times one tree tick of all 40 (the
// tick manager runs ten a second); the world is stepped between ticks untimed, so the facts and
// walks move on as in play. BM_FortyEnemiesFrame is a whole frame with the AI as it runs in the
// game (fact gathering and the anti-overlap pass every frame, a tree tick every sixth frame).
#include <benchmark/benchmark.h>

#include "engine/behaviour/BehaviorManager.h"
#include "tests/game/ai/AIFixtures.h"

namespace {
using namespace AITesting;

constexpr int kEnemies = 40;

struct Horde {
  AIWorld w;
  Horde() {
    w.Hero({-2, 0, -4});
    w.Hero({2, 0, -6});
    const char* names[] = {"Zombie", "Zombie", "Brute", "Puppet"};
    for (int i = 0; i < kEnemies; ++i)
      w.Enemy(names[i % 4], {float(i % 10) * 1.4f - 7.f, 0, -1.5f - float(i / 10) * 2.f});
    w.tw.StepSeconds(2);  // spawned, trees made, the first walks under way
  }
};

void BM_FortyEnemyTreesTick(benchmark::State& state) {
  Horde h;
  h.w.ticks.behavioursEnabled = false;  // ticks come from the loop below only
  h.w.tw.StepSeconds(0.2);
  auto& trees = Engine::BT::BehaviorManager::Of(h.w.tw.world());
  for (auto _ : state) {
    state.PauseTiming();
    h.w.tw.Step(6);
    state.ResumeTiming();
    trees.Tick();
  }
  state.SetItemsProcessed(state.iterations() * kEnemies);
  state.counters["trees"] = static_cast<double>(trees.TreeCount());
}
BENCHMARK(BM_FortyEnemyTreesTick)->Unit(benchmark::kMicrosecond);

void BM_FortyEnemiesFrame(benchmark::State& state) {
  Horde h;
  for (auto _ : state) h.w.tw.Step();
}
BENCHMARK(BM_FortyEnemiesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
