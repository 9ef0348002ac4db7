// 64 move controllers fed moves every frame and asked what the animator bridge asks:
// button presses (HasMove) and an up-down combo (DidCombo). `per_query` is the time of one
// query (feeding and frame stepping are not timed).
#include <benchmark/benchmark.h>

#include "tests/game/character/CharacterFixtures.h"

namespace {
using namespace CharacterTesting;
using Engine::Vector2;

constexpr int kControllers = 64;
constexpr MoveType kButtons[] = {MoveType::A, MoveType::B, MoveType::Jump, MoveType::Block, MoveType::Run,
                                 MoveType::Taunt, MoveType::JumpAttack, MoveType::BotCombo1, MoveType::BotCombo2,
                                 MoveType::BotCombo3, MoveType::BotCombo4};

struct Fleet {
  CharacterWorld w;
  std::vector<Controller*> controllers;
  Fleet() {
    for (int i = 0; i < kControllers; ++i) controllers.push_back(w.MakeCharacter("Unit").second);
    w.tw.Step();
  }
  // One frame of input: each controller gets a button and a stick value.
  void Feed(int frame) {
    for (int i = 0; i < kControllers; ++i) {
      Controller* c = controllers[i];
      c->AddMove(kButtons[(frame + i) % 11], (frame & 1) == 0);
      c->AddDirection((frame + i) % 3 == 0 ? Vector2{0, 1} : Vector2{0, -1});
    }
  }
};

void BM_HasMove(benchmark::State& state) {
  Fleet f;
  int frame = 0;
  int64_t queries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Feed(frame++);
    state.ResumeTiming();
    const auto now = static_cast<int64_t>(Engine::Time::frameCount());
    for (Controller* c : f.controllers)
      for (MoveType b : kButtons) benchmark::DoNotOptimize(c->HasMove(b, true, now - 2, 2));
    queries += kControllers * 11;
    state.PauseTiming();
    f.w.tw.Step();
    state.ResumeTiming();
  }
  state.counters["per_query"] =
      benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HasMove)->Unit(benchmark::kMicrosecond);

void BM_DidCombo(benchmark::State& state) {
  Fleet f;
  const std::vector<ComboMove> upDown = {{MakeMove(MoveType::Direction, Vector2{0, 1}), 0.7f},
                                         {MakeMove(MoveType::Direction, Vector2{0, -1}), 0.7f}};
  int frame = 0;
  int64_t queries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Feed(frame++);
    state.ResumeTiming();
    for (Controller* c : f.controllers) benchmark::DoNotOptimize(c->DidCombo(upDown, false));
    queries += kControllers;
    state.PauseTiming();
    f.w.tw.Step();
    state.ResumeTiming();
  }
  state.counters["per_query"] =
      benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DidCombo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
