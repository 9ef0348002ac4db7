// 4 heroes and 40 enemies on the stage floor trading blows: every unit swings its hitbox now
// and then (through the clip event's set-collider path), so hit reception, damage, records and
// knock-back run each frame. The same crowd without swings gives the share that is not combat;
// BM_CombatPart steps both side by side (two worlds, each with its own services) and reports the
// difference as combat_us per frame. BM_BrawlSweep grows the crowd (10 to 200 enemies, a hero per
// ten) and reports the cost per unit, which stays flat while the frame is linear in the crowd.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Random.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "engine/animation/Animator.h"
#include "game/combat/AttackConfig.h"
#include "tests/game/character/UnitFixtures.h"

namespace {
using namespace CharacterTesting;
using Core::Character::UnitCombat;

constexpr int kEnemies = 40;  // with a hero for each ten

struct Brawl {
  UnitWorld w;
  std::vector<UnitCombat*> fighters;
  std::vector<std::shared_ptr<Core::AttackConfig>> attacks;
  std::vector<Engine::Vector3> home;
  int heroCount, enemyCount;
  explicit Brawl(int enemies = kEnemies) : heroCount(std::max(1, enemies / 10)), enemyCount(enemies) {
    Engine::Random::InitState(5);
    auto& db = Engine::AssetDatabase::Of(w.tw.world());
    for (const char* a : {"Vava_Combo1", "Vava_Combo2", "Vava_Combo3", "Zombie_Attack", "Brute_Attack"})
      attacks.push_back(db.Load<Core::AttackConfig>(std::string("attacks/") + a + ".json"));
    const char* heroes[] = {"Vava", "Zeziz", "VuzeDad", "Vedade"};
    // Each hero between two packs of five: the pack ahead takes its blows, the pack behind
    // (facing the same way) lands theirs on it.
    for (int i = 0; i < heroCount; ++i) home.push_back({float(i) * 5.f - 8.f, 0, 2});
    for (int i = 0; i < enemyCount; ++i) {
      int hero = std::min(i / 10, heroCount - 1), k = i % 10;
      float side = k < 5 ? 0.75f : -0.75f;
      home.push_back({home[hero].x + side, 0, 2.f + float(k % 5 - 2) * 0.1f});
    }
    for (int i = 0; i < heroCount; ++i) fighters.push_back(w.Spawn(heroes[i % 4], home[i], 1, 0)->GetComponent<UnitCombat>());
    for (int i = 0; i < enemyCount; ++i)
      fighters.push_back(w.Spawn(i % 2 ? "Brute" : "Zombie", home[heroCount + i], 2, 0)->GetComponent<UnitCombat>());
    w.tw.Step(40);
  }
  void Swing(int frame) {
    for (size_t i = 0; i < fighters.size(); ++i) {
      auto* f = fighters[i];
      if (!f || (frame + int(i) * 3) % 20 != 0) continue;
      // Keep everyone alive so the whole crowd keeps fighting.
      if (auto* s = f->Stats(); s && s->hp < 30) s->hp = 100;
      // Knock-backs scatter the crowd; each swing starts from home again.
      f->transform()->SetPosition(home[i]);
      auto* d = f->MyAttackDealer();
      d->SetAttackConfig(attacks[(i < size_t(heroCount) ? (frame / 20) % 3 : 3 + i % 2)]);
      d->OnSetCollider();  // as the attack clip's event does: the attack's module opens the window
    }
  }
  // The crowd's state to the bit (poses, hp, animator states): equal from run to run and
  // from build to build while behaviour is unchanged.
  double Checksum() const {
    uint32_t h = 2166136261u;
    auto mix = [&](const void* p, size_t n) {
      for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 16777619u;
    };
    for (auto* f : fighters) {
      Engine::Vector3 at = f->transform()->position();
      mix(&at, sizeof at);
      if (auto* s = f->Stats()) mix(&s->hp, sizeof s->hp);
      if (auto* a = f->GetComponent<Core::Character::Unit>()->MyAnimator()) {
        auto info = a->GetCurrentAnimatorStateInfo(0);
        mix(&info.nameHash, sizeof info.nameHash);
        mix(&info.normalizedTime, sizeof info.normalizedTime);
      }
    }
    return double(h);
  }
  // One frame; kept out of line so a profiler can count exactly the timed frames.
  [[gnu::noinline]] void Frame(int frame) {
    Swing(frame);
    w.tw.Step();
  }
};

void BM_BrawlFrame(benchmark::State& state) {
  Brawl b;
  int frame = 0;
  for (auto _ : state) b.Frame(frame++);
  state.SetItemsProcessed(state.iterations());
  state.counters["state"] = b.Checksum();
}
BENCHMARK(BM_BrawlFrame)->Unit(benchmark::kMicrosecond);
// A fixed number of frames from the same start: instruction counts comparable run to run.
BENCHMARK(BM_BrawlFrame)->Name("BM_BrawlFrame/fixed")->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_BrawlSweep(benchmark::State& state) {
  const size_t heapBefore = mallinfo2().uordblks;
  Brawl b(int(state.range(0)));
  const size_t heapBuilt = mallinfo2().uordblks;
  int frame = 0;
  for (auto _ : state) b.Frame(frame++);
  const double units = double(b.fighters.size());
  state.counters["units"] = units;
  state.counters["state"] = b.Checksum();
  // What the crowd keeps on the heap, per unit (the world's own share included): a frame walks
  // much of it, so it has to stay small for the crowd to stay in cache.
  state.counters["heap_kb_per_unit"] = double(heapBuilt - heapBefore) / 1024.0 / units;
  // CPU time of a frame divided by the units in it.
  state.counters["per_unit"] =
      benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BrawlSweep)->Arg(10)->Arg(40)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
// The smallest and largest crowds for a fixed number of frames, for counts that compare run to run.
BENCHMARK(BM_BrawlSweep)->Name("BM_BrawlSweep/fixed")->Arg(10)->Arg(200)->Iterations(150)->Unit(benchmark::kMicrosecond);

void BM_SameCrowdNoSwings(benchmark::State& state) {
  Brawl b;
  for (auto _ : state) b.w.tw.Step();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameCrowdNoSwings)->Unit(benchmark::kMicrosecond);

void BM_CombatPart(benchmark::State& state) {
  Brawl fighting, idle;
  // Each crowd runs on its own world's game manager, never on the other's.
  for (Brawl* b : {&fighting, &idle})
    if (b->w.tw->services().Get<Core::Character::IGameService>() != &b->w.game) {
      state.SkipWithError("a world sees another world's game manager");
      return;
    }
  int frame = 0;
  double fightUs = 0, idleUs = 0, hits = 0;
  std::vector<float> lastHit(fighting.fighters.size(), -1);
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    fighting.Swing(frame++);
    fighting.w.tw.Step();
    auto t1 = Clock::now();
    idle.w.tw.Step();
    auto t2 = Clock::now();
    fightUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    for (size_t i = 0; i < fighting.fighters.size(); ++i)
      if (auto* f = fighting.fighters[i]; f && f->MyUnit() && f->MyUnit()->lastRecivedAttack.second != lastHit[i]) {
        lastHit[i] = f->MyUnit()->lastRecivedAttack.second;
        ++hits;
      }
    idleUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["frame_us"] = benchmark::Counter(fightUs, benchmark::Counter::kAvgIterations);
  state.counters["hits_per_frame"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
  state.counters["combat_us"] = benchmark::Counter(fightUs - idleUs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CombatPart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
