// Costs of the core helpers on hot paths: routed effect look-ups against a linear search,
// the plain-object pool's hand-out and return, and one frame's batch of save requests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/DataFolder.h"
#include "engine/testing/TestWorld.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"
#include "game/core/types/Pool.h"
#include "game/core/types/Router.h"

namespace {

// Pair i maps the two sources 2i and 2i+1 to three targets, so n pairs cover each key from 0 to
// 2n-1 exactly once; pair 3 sends 6 and 7 to 1003, 2003 or 3003.
Core::Router<int> MakeRouter(int pairs) {
  Core::Router<int> r;
  r.SetName("bench");
  for (int i = 0; i < pairs; ++i) r.editorPairs.push_back({{i * 2, i * 2 + 1}, {1000 + i, 2000 + i, 3000 + i}});
  return r;
}

void BM_RouterTable(benchmark::State& state) {
  Engine::Testing::TestWorld tw;
  auto r = MakeRouter(static_cast<int>(state.range(0)));
  int from = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.Get(from));
    // The step of 7 shares no factor with the 16, 128 or 1024 keys, so the walk visits each key
    // before repeating and stays inside the table. With 8 pairs it runs 0, 7, 14, 5.
    from = (from + 7) % (2 * static_cast<int>(state.range(0)));
  }
}
BENCHMARK(BM_RouterTable)->Arg(8)->Arg(64)->Arg(512);

void BM_RouterLinearSearch(benchmark::State& state) {
  Engine::Testing::TestWorld tw;
  auto r = MakeRouter(static_cast<int>(state.range(0)));
  int from = 0;
  for (auto _ : state) {
    // The cost grows with the key's position: key 14 is found only in the eighth pair, after seven
    // failed searches.
    for (auto& p : r.editorPairs)
      if (std::find(p.From.begin(), p.From.end(), from) != p.From.end()) {
        benchmark::DoNotOptimize(Core::Router<int>::GetRandom(p.To));
        break;
      }
    from = (from + 7) % (2 * static_cast<int>(state.range(0)));
  }
}
BENCHMARK(BM_RouterLinearSearch)->Arg(8)->Arg(64)->Arg(512);

void BM_PlainPoolGetAndDispose(benchmark::State& state) {
  Core::Types::Pool<std::vector<float>> pool([] { return std::vector<float>(256); },
                                             [](std::vector<float>& v) { std::fill(v.begin(), v.end(), 0.0f); });
  for (auto _ : state) {
    auto item = pool.GetItem();
    item->WrappedObject[0] = 1;
    benchmark::DoNotOptimize(item.get());
  }
}
BENCHMARK(BM_PlainPoolGetAndDispose);

// A frame with many save requests, then the one write a frame later.
void BM_SaveRequestsOfOneFrame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "brawler-core-bench";
  std::filesystem::create_directories(dir);
  Engine::DataFolder::SetOverride(dir.string());
  Engine::Testing::TestWorld tw;
  Porting::GameServices::Init(tw.world(), Porting::PlatformKind::PC);
  auto& save = *Porting::GameServices::SaveManager;
  // All 200 entries exist before timing starts, and the loop below touches at most the first 50,
  // so it overwrites keys and adds none.
  for (int i = 0; i < 200; ++i) save.Set("STATS_" + std::to_string(i), i, false);
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) save.Set("STATS_" + std::to_string(i), i, true);
    tw.Step(2);
  }
  // The services stop while the world still exists and the override still points at the temporary
  // folder; the folder itself is deleted last.
  Porting::GameServices::Shutdown();
  Engine::DataFolder::SetOverride("");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveRequestsOfOneFrame)->Arg(1)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
