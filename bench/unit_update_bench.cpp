// 64 characters on the test stage's floor, each frame: the unit's bridge pass, its movement
// (through the locomotion states) and its visual's depth scale, with the animator and physics
// the world runs anyway. One item is one unit's frame, so 1 / items_per_second is the time per
// unit per frame (the empty-stage frame below is the part that is not the units').
#include <benchmark/benchmark.h>

#include "engine/time/Time.h"
#include "tests/game/character/UnitFixtures.h"

namespace {
using namespace CharacterTesting;

constexpr int kUnits = 64;

struct Crowd {
  UnitWorld w;
  std::vector<Unit*> units;
  Crowd() {
    const char* names[] = {"Vava", "Zeziz", "VuzeDad", "Vedade", "Zombie", "Brute"};
    for (int i = 0; i < kUnits; ++i)
      units.push_back(w.Spawn(names[i % 6], {float(i % 16) * 2.f - 16.f, 0, float(i / 16) * 1.5f}, i % 2 + 1, 0));
    w.tw.Step(40);
  }
  // Every unit gets a stick value (and now and then a jump), as players and AI would.
  void Feed(int frame) {
    for (int i = 0; i < kUnits; ++i) {
      Controller* c = units[i]->MyController();
      if (!c) continue;
      const float dir = ((frame / 90 + i) % 3) - 1.f;
      c->AddDirection({dir, ((frame / 45 + i) % 3) - 1.f});
      if ((frame + i * 7) % 120 == 0) c->AddMove(MoveType::Jump, true);
    }
  }
};

void BM_UnitsPerFrame(benchmark::State& state) {
  Crowd crowd;
  int frame = 0;
  for (auto _ : state) {
    crowd.Feed(frame++);
    crowd.w.tw.Step();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_UnitsPerFrame)->Unit(benchmark::kMicrosecond);

// The same stage and frame without characters: subtract it to get the characters' share.
void BM_EmptyStageFrame(benchmark::State& state) {
  UnitWorld w;
  w.tw.Step(40);
  for (auto _ : state) w.tw.Step();
}
BENCHMARK(BM_EmptyStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
