// One Stage1 section as the game plays it, simulation only: the real scene and data, four heroes
// joined through scripted gamepads that play the end-to-end run's script, the section's enemy
// groups spawning from their pools, until the section is completed. Time per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "app/InputScript.h"
#include "engine/core/Log.h"
#include "game/stage/GameManager.h"
#include "tests/game/stage/StageFixtures.h"

namespace {

void BM_Stage1SectionFourHeroes(benchmark::State& state) {
  InputScript script;
  std::string error;
  if (!InputScript::Load(BRAWLER_SOURCE_DIR "/tests/e2e/scripts/stage1_play.json", script, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  script.devices.assign(4, "gamepad");
  constexpr long long kMostFrames = 60LL * 60 * 10;
  for (auto _ : state) {
    state.PauseTiming();
    StageTesting::StageWorld w;
    if (!script.Install(w.world(), kMostFrames, error) || !w.LoadStage("Stage1")) {
      state.SkipWithError(("Stage1 did not load: " + error).c_str());
      return;
    }
    auto* gm = w.world().FindObjectOfType<Core::GameManager>();
    if (!gm || !w.tw.StepUntil([&] { return gm->InPlay; }, 300) || gm->Spawner()->Players().size() != 4) {
      state.SkipWithError("Stage1 did not start with four heroes");
      return;
    }
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    const std::clock_t cpuBegin = std::clock();  // every thread of the process
    long long frames = 0;
    int enemies = 0;
    while (!Engine::Log::Contains("GameManager: section 0 completed") && frames < kMostFrames) {
      w.tw.Step();
      enemies += gm->Spawner()->NumberOfEnemiesAlive();
      ++frames;
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
    const double cpuSpent = 1e6 * static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
    state.PauseTiming();
    if (frames >= kMostFrames) {
      state.SkipWithError("the first section was not completed");
      return;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["us_per_frame"] = spent.count() / static_cast<double>(frames);
    state.counters["cpu_us_per_frame"] = cpuSpent / static_cast<double>(frames);
    state.counters["enemies_alive"] = static_cast<double>(enemies) / static_cast<double>(frames);
    state.ResumeTiming();
  }
}
// The first section, from the heroes' start to its completion, played once.
BENCHMARK(BM_Stage1SectionFourHeroes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
