// brawler: parses flags, builds the world and runs the frame loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "Options.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/loading/SceneManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/core/Log.h"
#include "engine/debug/DebugDrawSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/SdlInputBackend.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/World.h"
#include "engine/testing/DemoScene.h"
#include "engine/platform/Window.h"
#include "engine/storage/DataFolder.h"
#include "game/core/GameStartup.h"
#include "game/core/scenes/GameBoot.h"
#include "game/core/porting/GameServices.h"
#include "game/character/TestStage.h"

namespace {
bool DisplayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto parsed = ParseOptions(args, error);
  if (!parsed) {
    std::fprintf(stderr, "brawler: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  Options opt = *parsed;
  if (opt.help) {
    std::printf("%s", UsageText().c_str());
    return 0;
  }
  if (!opt.headless && !DisplayAvailable()) {
    Engine::Log::Info("No display: running headless");
    opt.headless = true;
  }

  // Installed games keep assets/ next to the executable; a source build finds the repo's.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = argv[0];
  Engine::AssetDatabase::SetDefaultRoot(opt.assetsDir.empty() ? Engine::AssetDatabase::FindRootNear(exe)
                                                              : std::filesystem::path(opt.assetsDir));
  Engine::Log::Info("Assets from {}", Engine::AssetDatabase::DefaultRoot().string());
  if (!opt.dataDir.empty()) Engine::DataFolder::SetOverride(opt.dataDir);

  Engine::WorldSettings settings;
  settings.headless = opt.headless;
  settings.seed = opt.seed ? *opt.seed : std::random_device{}();
  Engine::World world(settings);
  // Headless runs step a fixed 60 fps clock as fast as they can; windowed runs follow real time.
  Engine::FakeClock* fake = nullptr;
  if (opt.headless) {
    auto clock = std::make_unique<Engine::FakeClock>();
    fake = clock.get();
    world.SetClock(std::move(clock));
  } else {
    world.SetClock(std::make_unique<Engine::RealClock>());
  }
  Engine::Log::Info("brawler starting (seed {}, {})", settings.seed, opt.headless ? "headless" : "window");
  // The project's gravity and layer collision matrix.
  world.AddSystem<Engine::PhysicsSystem>(
      world, Engine::PhysicsSettings::Load((Engine::AssetDatabase::DefaultRoot() / "physics.json").string()));

  std::unique_ptr<Engine::Window> window;
  if (!opt.headless && !(window = Engine::Window::Create(world, {}))) Engine::Log::Warning("No window: drawing nothing");
  if (!opt.headless) Engine::AudioSystem::Of(world).OpenDevice();
  if (!opt.headless) Engine::SdlInputBackend::Install(world);
  // Hitboxes, colliders, navigation and stage bounds over the picture; F3 switches them.
  if (window) Engine::DebugDrawSystem::Of(world).SetEnabled(opt.debugDraw);
  else if (opt.debugDraw) Engine::Log::Info("Debug draw needs a window: nothing is shown");
  // The platform back-end and the persistent services (with the whole save) come before any scene.
  Core::GameStartup::Run(world, opt.platform);
  const std::string assets = Engine::AssetDatabase::DefaultRoot().string();
  Engine::Testing::UseAssets(assets);
  if (opt.scene == "demo") Engine::Testing::BuildDemoScene(world, assets);
  else if (opt.scene.empty()) Core::GameBoot::Start(world, opt.headless);
  else if (opt.scene == "TestStage") Core::Character::TestStage::Build(world);
  else Engine::SceneManager::Of(world).LoadScene(opt.scene);  // a scene of the build list
  // Without --screenshot-frame the shot is taken on the last frame of a --frames run, else frame 60.
  long long shotFrame = opt.screenshotFrame >= 0 ? opt.screenshotFrame : (opt.frames > 0 ? opt.frames - 1 : 60);

  for (long long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
    if (fake) fake->Advance(1.0 / 60.0);
    if (!opt.screenshot.empty() && frame == shotFrame) Engine::RenderPipeline::Of(world).RequestScreenshot(opt.screenshot);
    world.Step();
    if (world.IsQuitRequested()) break;
    if (window) window->Present();
    else if (!fake) std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  world.RequestQuit();
  Porting::GameServices::Shutdown();
  window.reset();
  Engine::Log::Info("brawler stopped after {} frames", world.time().frameCount);
  return 0;
}
