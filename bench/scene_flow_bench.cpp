// Pooled objects handed out and given back, and one swap from the boot scene to the menu.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/SceneFixtures.h"
#include "engine/testing/TestWorld.h"
#include "engine/time/Time.h"
#include "game/core/Singleton.h"
#include "game/core/pools/PoolManager.h"
#include "game/core/scenes/SceneCoordinator.h"
#include "tests/game/core/SceneFlowDoubles.h"

namespace {

struct BenchKey : Core::IPoolable {
  Engine::GameObject* tpl = nullptr;
  Engine::GameObject* PoolableGameObject() override { return tpl; }
  bool Allowed() const override { return true; }
  std::string name() const override { return "BenchEffect"; }
};

// Getting 10,000 instances (the pool grows on the first pass) and releasing them by deactivation.
void BM_PoolGetAndRelease10k(benchmark::State& state) {
  Engine::Testing::TestWorld tw;
  Core::BaseSingleton::ResetRunState();
  CoreTesting::RecordSceneLoads(tw.world());
  BenchKey key;
  key.tpl = tw.Create("Template");
  auto* pm = Core::PoolManager::Instance();
  pm->CreateItemPool(&key, 10000, false);
  std::vector<Engine::GameObject*> taken(10000);
  for (auto _ : state) {
    for (auto& go : taken) {
      go = pm->GetItem(&key, false);
      go->SetActive(true);
    }
    for (auto* go : taken) go->SetActive(false);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PoolGetAndRelease10k)->Unit(benchmark::kMillisecond);

// One swap from the boot scene into the main menu, frames stepped on the fake clock. The time
// is the work per swap; "game_ms" is how long the swap lasts on the game clock (its 100 ms hold
// before the menu wakes and the 10 ms polls included).
void BM_BootToMenuSwap(benchmark::State& state) {
  double gameSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine::Testing::SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets", "scenes/build.json"};
    Core::BaseSingleton::ResetRunState();
    Core::BaseSingleton::AssureManagersLoaded();
    auto& sm = tw.scenes();
    sm.LoadScene("Boot2");
    tw.Step();
    sm.SetActiveScene(sm.GetSceneByName("Boot2"));
    Engine::GameObject* marker = tw.Create("Marker");
    const double startedAt = Engine::Time::realtimeSinceStartup();
    state.ResumeTiming();
    auto task = Core::SceneCoordinator::Instance()->LoadScenesTask(marker, {"MainMenu"});
    tw.StepUntil([&] { return task.IsCompleted(); }, 1000);
    state.PauseTiming();
    gameSeconds += Engine::Time::realtimeSinceStartup() - startedAt;
    Engine::Log::Clear();
    state.ResumeTiming();
  }
  state.counters["game_ms"] = state.iterations() ? gameSeconds * 1000.0 / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_BootToMenuSwap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
