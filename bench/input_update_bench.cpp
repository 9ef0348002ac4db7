// Input update cost with four players on the game's action asset: one frame of device
// events, binding resolution and action evaluation.
#include <benchmark/benchmark.h>

#include "engine/testing/InputTestKit.h"

using namespace Engine;

static void BM_FourPlayersGameplay(benchmark::State& state) {
  Log::SetEcho(false);
  Testing::TestWorld tw;
  auto asset = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
  auto& input = ScriptedInput::Of(tw.world());
  std::vector<Gamepad*> pads;
  for (int i = 0; i < 4; ++i) {
    pads.push_back(input.AddGamepad("Pad " + std::to_string(i)));
    Testing::SpawnPlayer(tw, asset, "Pad", {pads.back()}, "Gameplay");
  }
  int frame = 0;
  for (auto _ : state) {
    for (Gamepad* p : pads) {
      // The stick's x climbs from 0 to 0.9 in tenths and wraps every ten frames (frame 13 gives
      // 0.3), while the button is down on odd frames only, so all four pads carry changed values
      // into each step.
      input.Set(p, "leftStick", Vector2{(frame % 10) * 0.1f, 0.5f});
      input.Set(p, "buttonSouth", (frame & 1) ? 1.f : 0.f);
    }
    tw.Step();
    ++frame;
  }
}
BENCHMARK(BM_FourPlayersGameplay);

static void BM_ResolveAfterDeviceChange(benchmark::State& state) {
  Log::SetEcho(false);
  Testing::TestWorld tw;
  auto asset = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
  auto& input = ScriptedInput::Of(tw.world());
  Gamepad* pad = input.AddGamepad();
  Testing::SpawnPlayer(tw, asset, "Any", {pad, input.AddKeyboard()}, "UI");
  for (auto _ : state) {
    // Both calls come before the step, so one iteration covers the loss and the return of the same
    // pad. The pointer is kept across the removal and handed to Reconnect.
    input.Remove(pad);
    input.Reconnect(pad);
    tw.Step();
  }
}
BENCHMARK(BM_ResolveAfterDeviceChange);

BENCHMARK_MAIN();
