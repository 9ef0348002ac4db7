// 4 heroes and 40 enemies on the stage floor trading blows: every unit swings its hitbox now
// and then, so hit reception, damage, records and knock-back run each frame. The same crowd
// without swings gives the share that is not combat (subtract it for the combat part).
#include <benchmark/benchmark.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Random.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "tests/game/character/UnitFixtures.h"

namespace {
using namespace CharacterTesting;
using Core::Character::UnitCombat;

constexpr int kHeroes = 4;
constexpr int kEnemies = 40;

struct Brawl {
  UnitWorld w;
  std::vector<UnitCombat*> fighters;
  std::vector<std::shared_ptr<Core::AttackConfig>> attacks;
  Brawl() {
    Engine::Random::InitState(5);
    auto& db = Engine::AssetDatabase::Of(w.tw.world());
    for (const char* a : {"Vava_Combo1", "Vava_Combo2", "Vava_Combo3", "Zombie_Attack", "Brute_Attack"})
      attacks.push_back(db.Load<Core::AttackConfig>(std::string("attacks/") + a + ".json"));
    const char* heroes[] = {"Vava", "Zeziz", "VuzeDad", "Vedade"};
    for (int i = 0; i < kHeroes; ++i)
      fighters.push_back(w.Spawn(heroes[i], {float(i) * 4.f - 8.f, 0, 2}, 1, 0)->GetComponent<UnitCombat>());
    for (int i = 0; i < kEnemies; ++i)
      fighters.push_back(w.Spawn(i % 2 ? "Brute" : "Zombie", {float(i % 10) * 1.6f - 8.8f, 0, 1.f + float(i / 10) * 0.7f},
                                 2, 0)
                             ->GetComponent<UnitCombat>());
    w.tw.Step(40);
  }
  void Swing(int frame) {
    for (size_t i = 0; i < fighters.size(); ++i) {
      auto* f = fighters[i];
      if (!f || (frame + int(i) * 3) % 20 != 0) continue;
      // Keep everyone alive so the whole crowd keeps fighting.
      if (auto* s = f->Stats(); s && s->hp < 30) s->hp = 100;
      auto* d = f->MyAttackDealer();
      d->SetAttackConfig(attacks[(i < kHeroes ? (frame / 20) % 3 : 3 + i % 2)]);
      d->EnableAttackCollider(0.05f);
    }
  }
};

void BM_BrawlFrame(benchmark::State& state) {
  Brawl b;
  int frame = 0;
  for (auto _ : state) {
    b.Swing(frame++);
    b.w.tw.Step();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrawlFrame)->Unit(benchmark::kMicrosecond);

void BM_SameCrowdNoSwings(benchmark::State& state) {
  Brawl b;
  for (auto _ : state) b.w.tw.Step();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameCrowdNoSwings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
