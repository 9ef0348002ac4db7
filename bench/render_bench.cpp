// Frame time of a busy stage at 1280x720 through OpenGL on Mesa's software renderer (inside a
// private Xvfb): 300 sprites, 40 lights' worth of material updates and a 200-element canvas per
// frame. Without Xvfb it measures the same frame on the null device and says so in its label.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/DemoScene.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/Xvfb.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/platform/Window.h"

// Mesa and D-Bus keep allocations until exit; the benchmark is not a leak test.
extern "C" int __lsan_is_turned_off() { return 1; }

using namespace Engine;

static void BM_BusyStageFrame(benchmark::State& state) {
  Testing::XvfbDisplay x(1280, 720);
  Testing::TestWorld tw;
  const std::string assets = std::string(BRAWLER_SOURCE_DIR) + "/assets";
  auto demo = Testing::BuildDemoScene(tw.world(), assets);
  std::unique_ptr<Window> window;
  if (x.ok()) {
    WindowSettings ws;
    ws.vSync = false;
    ws.targetFrameRate = 0;
    window = Window::Create(tw.world(), ws);
  }
  RenderPipeline::Of(tw.world()).SetScreenSize(1280, 720);
  auto atlas = AssetDatabase::Of(tw.world()).Load<SpriteAtlas>("tests/render/fighters.json");
  std::vector<SpriteRenderer*> sprites;
  for (int i = 0; i < 300; ++i) {
    auto* go = tw.Create("s");
    go->transform()->SetPosition({(i % 30) * 0.6f - 9.f, 0, (i / 30) * 0.8f});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(atlas ? atlas->GetSprites()[i % 4] : nullptr);
    sr->sortingOrder = i % 7;
    sprites.push_back(sr);
  }
  GameObject* canvas = demo.canvas->gameObject();
  for (int i = 0; i < 200; ++i) {
    auto* go = tw.Create("ui", canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {static_cast<float>((i % 20) * 60), static_cast<float>((i / 20) * 60)};
    rt->sizeDelta = {56, 56};
    if (i % 4 == 0) go->AddComponent<Text>()->SetText("<b>x" + std::to_string(i) + "</b>");
    else go->AddComponent<Image>()->color = Color(0.2f, 0.6f, 0.9f, 0.5f);
  }
  tw.Step(2);
  int frame = 0;
  for (auto _ : state) {
    // Forty lights change and push their matrix to a character material each.
    for (int l = 0; l < 40; ++l) {
      Matrix4x4 m = Matrix4x4::Zero();
      m.Set(0, 0, std::sin(frame * 0.1f + l));
      m.Set(2, 0, 1.f), m.Set(2, 1, 0.8f), m.Set(2, 2, 0.6f), m.Set(3, 2, -2.f);
      sprites[(l * 7) % sprites.size()]->material()->SetMatrix("_LightData" + std::to_string(l % 4), m);
    }
    tw.Step();
    if (window) window->Present();
    ++frame;
  }
  auto& st = RenderPipeline::Of(tw.world()).stats();
  state.counters["draws"] = st.drawCalls;
  state.counters["ui_elements"] = CanvasSystem::Of(tw.world()).lastElementCount();
  state.SetLabel(window ? "opengl software 1280x720" : "null device (no Xvfb)");
}
BENCHMARK(BM_BusyStageFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The demo stage at 1280x720 with the full-screen effects of the video settings over it:
// 0 none, 1 the colour grade, 2 grade and grain, 3 grade, grain and every retro effect.
static void BM_PostProcessFrame(benchmark::State& state) {
  Testing::XvfbDisplay x(1280, 720);
  Testing::TestWorld tw;
  const std::string assets = std::string(BRAWLER_SOURCE_DIR) + "/assets";
  Testing::BuildDemoScene(tw.world(), assets);
  std::unique_ptr<Window> window;
  if (x.ok()) {
    WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    ws.vSync = false;
    ws.targetFrameRate = 0;
    window = Window::Create(tw.world(), ws);
  }
  RenderPipeline::Of(tw.world()).SetScreenSize(1280, 720);
  const int effects = static_cast<int>(state.range(0));
  if (effects > 0) {
    auto* volume = tw.Create("Volume")->AddComponent<PostProcessVolume>();
    volume->profile.colorAdjustments = ColorAdjustments{0.2f, 10, 5, -40, Color(1, 0.95f, 0.9f, 1)};
    if (effects > 1) volume->profile.filmGrain = FilmGrain{true, 0.4f};
    if (effects > 2) volume->profile.retro = RetroEffects{true, 3, true, true, true, true};
  }
  tw.Step(2);
  for (auto _ : state) {
    tw.Step();
    if (window) window->Present();
  }
  state.counters["passes"] = RenderPipeline::Of(tw.world()).postProcessedFrames();
  state.SetLabel(window ? "opengl software 1280x720" : "null device (no Xvfb)");
}
BENCHMARK(BM_PostProcessFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
