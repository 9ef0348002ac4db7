// Loads and instantiates a 2,000-object scene (every tenth object a template instance) and
// reports the time per object.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/loading/SceneBuilder.h"
#include "engine/serialization/DataErrors.h"
#include "engine/testing/SceneFixtures.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {
// The static's initialiser runs once per process, so the 2000-object scene is written on first use
// and both benchmarks share it; the process id in the folder name keeps concurrent runs apart.
std::filesystem::path BenchDir() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("brawler-scene-bench-" + std::to_string(::getpid()));
    WriteLargeScene(d, 2000);
    return d;
  }();
  return dir;
}

void BM_LoadAndWakeScene(benchmark::State& state) {
  const int count = 2000;
  auto dir = BenchDir();
  Log::SetEcho(false);
  for (auto _ : state) {
    // The world is set up with the clock stopped; only creating the scene, building its objects
    // and waking each root are timed. The clock stops again before the block ends, so tearing the
    // world down is left out too.
    state.PauseTiming();
    {
      SceneTestWorld tw(dir, "none.json");
      tw.assets().SetRoot(dir);
      TestRecorder::Calls().clear();
      TestRecorder::Calls().reserve(count * 8);
      state.ResumeTiming();
      Scene* s = tw->CreateScene("Large", 0, "bench/Large.json");
      auto r = SceneBuilder::BuildScene(tw.assets(), "bench/Large.json", s);
      for (GameObject* go : r.roots) tw->WakeTree(go);
      benchmark::DoNotOptimize(r.roots.data());
      state.PauseTiming();
      if (r.errors || r.roots.size() != size_t(count)) state.SkipWithError("the bench scene did not load cleanly");
    }
    state.ResumeTiming();
  }
  // The rate is inverted to give seconds per object: 100 passes in 2 s are 200,000 objects, so 2 /
  // 200,000 = 10 microseconds.
  state.counters["per_object"] =
      benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadAndWakeScene)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate(benchmark::State& state) {
  auto dir = BenchDir();
  Log::SetEcho(false);
  SceneTestWorld tw(dir, "none.json");
  tw.assets().SetRoot(dir);
  GameObject* tpl = tw.assets().LoadTemplate("bench/Unit.json");
  for (auto _ : state) {
    GameObject* go = tw->Instantiate(*tpl);
    benchmark::DoNotOptimize(go);
    state.PauseTiming();
    // Destroyed with the clock stopped, so the one world that serves all passes does not fill up
    // with instances.
    tw->DestroyImmediate(go);
    TestRecorder::Calls().clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateTemplate);
}  // namespace

BENCHMARK_MAIN();
