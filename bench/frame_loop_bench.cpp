// Cost of the frame loop itself: objects with an updating component plus running routines.
#include <benchmark/benchmark.h>

#include "engine/routines/Waits.h"
#include "engine/testing/TestWorld.h"

namespace {
struct Spinner : Engine::Component {
  float angle = 0;
  void Update() override { angle += Engine::Time::deltaTime(); }
};
struct Ticker : Engine::Component {
  int ticks = 0;
  Engine::Routine Tick() {
    for (;;) {
      ++ticks;
      co_await Engine::NextFrame();
    }
  }
};

void BM_FrameLoop(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  Engine::Testing::TestWorld tw;
  for (int i = 0; i < objects; ++i) tw.Create("o")->AddComponent<Spinner>();
  auto* host = tw.Create("routines")->AddComponent<Ticker>();
  for (int i = 0; i < routines; ++i) host->StartRoutine(host->Tick());
  tw.Step(2);
  for (auto _ : state) tw.Step();
  // Seconds per object per frame (printed with an SI prefix, e.g. 20n = 20 ns).
  state.counters["per_object"] = benchmark::Counter(
      objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
