// One fixed step of a crowded stage: 4 player and 60 enemy capsule controllers walking, 120
// trigger volumes (body and attack hitboxes) and the contact callbacks they raise. The time
// per iteration is the time of one step, in microseconds.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/physics/PhysicsSystem.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;

void BM_PhysicsFixedStep(benchmark::State& state) {
  Testing::TestWorld tw(0.02);
  auto stage = Testing::BuildBrawlStage(tw.world(), 4, 60, 120);
  auto& physics = PhysicsSystem::Of(tw.world());
  tw.Step(2);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < stage.units.size(); ++i) {
      // Each unit wanders in a slow circle, as enemies do around their targets.
      float a = 0.05f * frame + float(i);
      stage.units[i]->Move({std::cos(a) * 0.06f, -0.0025f, std::sin(a) * 0.04f});
    }
    physics.FixedStep(tw.world());
  }
}
BENCHMARK(BM_PhysicsFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
