// One Stage1 section as the game plays it, simulation only: the real scene and data, four heroes
// joined through scripted gamepads walking right and attacking, the section's enemy groups
// spawning from their pools. Time per frame.
#include <benchmark/benchmark.h>

#include "engine/input/ScriptedInput.h"
#include "game/stage/GameManager.h"
#include "tests/game/stage/StageFixtures.h"

namespace {

void BM_Stage1SectionFourHeroes(benchmark::State& state) {
  StageTesting::StageWorld w;
  auto& input = Engine::ScriptedInput::Of(w.world());
  std::vector<Engine::Gamepad*> pads;
  for (int i = 0; i < 4; ++i) pads.push_back(input.AddGamepad());
  if (!w.LoadStage("Stage1")) {
    state.SkipWithError("Stage1 did not load");
    return;
  }
  auto* gm = w.world().FindObjectOfType<Core::GameManager>();
  if (!gm || !w.tw.StepUntil([&] { return gm->InPlay; }, 300) || gm->Spawner()->Players().size() != 4) {
    state.SkipWithError("Stage1 did not start with four heroes");
    return;
  }
  long long frame = 0;
  int enemies = 0;
  for (auto _ : state) {
    // Walk right for 40 frames of each 60, attacking every 8th frame.
    for (auto* pad : pads) {
      if (frame % 60 == 0) input.Press(pad, "dpad/right");
      if (frame % 60 == 40) input.Release(pad, "dpad/right");
      if (frame % 8 == 0) input.Press(pad, "buttonSouth");
      if (frame % 8 == 3) input.Release(pad, "buttonSouth");
    }
    w.tw.Step();
    enemies += gm->Spawner()->NumberOfEnemiesAlive();
    ++frame;
  }
  state.counters["enemies_alive"] = benchmark::Counter(static_cast<double>(enemies) / static_cast<double>(frame));
  state.counters["section"] = gm->Stage()->currSectionIdx;
}
// Twenty seconds of the first section at 60 frames a second.
BENCHMARK(BM_Stage1SectionFourHeroes)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
