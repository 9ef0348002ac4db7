// 5,000 live particles per frame: the emitters' update and their batched draw at 1280x720
// through OpenGL on Mesa's software renderer (inside a private Xvfb), 20 systems of 250 with the
// effects' dot sprite. Without Xvfb the frame draws on the null device and the label says so.
#include <benchmark/benchmark.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/Xvfb.h"

// Mesa and D-Bus keep allocations until exit; the benchmark is not a leak test.
extern "C" int __lsan_is_turned_off() { return 1; }

using namespace Engine;

static void BM_FiveThousandParticles(benchmark::State& state) {
  Testing::XvfbDisplay x(1280, 720);
  Testing::TestWorld tw;
  const std::string assets = std::string(BRAWLER_SOURCE_DIR) + "/assets";
  AssetDatabase::Of(tw.world()).SetRoot(assets);
  Shader::SetSearchPath(assets + "/shaders");
  std::unique_ptr<Window> window;
  if (x.ok()) {
    WindowSettings ws;
    ws.vSync = false;
    ws.targetFrameRate = 0;
    window = Window::Create(tw.world(), ws);
  }
  RenderPipeline::Of(tw.world()).SetScreenSize(1280, 720);
  auto* cam = tw.Create("Camera");
  cam->transform()->SetPosition({0, 2, -12});
  cam->AddComponent<Camera>()->fieldOfView = 40;
  auto atlas = AssetDatabase::Of(tw.world()).Load<SpriteAtlas>("effects/art/effects.json");
  std::shared_ptr<Sprite> dot = atlas ? atlas->GetSprite("dot_0") : nullptr;
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 20; ++i) {
    auto* go = tw.Create("Emitter");
    go->transform()->SetPosition({(i % 5) * 3.f - 6.f, (i / 5) * 1.5f, 2});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->maxParticles = 250;
    ps->startLifetime = {1.5f, 1.5f};
    ps->rateOverTime = 250 / 1.5f;
    ps->startSpeed = {0.5f, 2};
    ps->startSize = {0.1f, 0.2f};
    ps->coneAngle = 60;
    ps->gravity = {0, -1, 0};
    ps->simulationSpace = i % 2 ? ParticleSystemSimulationSpace::World : ParticleSystemSimulationSpace::Local;
    ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
    auto* r = go->AddComponent<ParticleSystemRenderer>();
    if (dot) r->sprites = {dot};
    ps->Emit(250);
    systems.push_back(ps);
  }
  tw.Step();
  int64_t live = 0;
  for (auto _ : state) {
    tw.Step();
    if (window) window->Present();
    live = 0;
    for (auto* ps : systems) live += ps->particleCount();
  }
  state.counters["particles"] = static_cast<double>(live);
  state.counters["draws"] = RenderPipeline::Of(tw.world()).stats().drawCalls;
  state.SetLabel(window ? "opengl software 1280x720" : "null device (no Xvfb)");
}
BENCHMARK(BM_FiveThousandParticles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
