// Animators of a full cast: 3 layers, 60 parameters and 40 states each, with sprite tracks,
// clip events and parameters written every frame as game code does.
#include <benchmark/benchmark.h>

#include "engine/animation/AnimatorSystem.h"
#include "engine/testing/AnimationCrowd.h"
#include "engine/testing/TestWorld.h"

namespace {

void BM_AnimatorCrowd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine::Testing::TestWorld tw;
  Engine::Testing::CrowdControllerSettings settings;
  auto controller = Engine::Testing::BuildCrowdController(settings);
  auto crowd = Engine::Testing::SpawnCrowd(tw.world(), controller, count);
  auto& system = Engine::AnimatorSystem::Of(tw.world());
  Engine::Rng rng(7);
  tw.Step(2);
  for (auto _ : state) {
    Engine::Testing::DriveCrowd(crowd, rng);
    system.Animate(tw.world());  // the animation pass alone, at the last frame's 1/60 s delta
  }
  // Time per animator per frame (printed with an SI prefix: 2u = 2 microseconds).
  state.counters["per_animator"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatorCrowd)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
