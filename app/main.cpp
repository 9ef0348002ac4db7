// brawler: parses flags, builds the world and runs the frame loop.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "ContentFolder.h"
#include "InputScript.h"
#include "Options.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/debug/DebugDrawSystem.h"
#include "engine/loading/SceneManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/SdlInputBackend.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/World.h"
#include "engine/storage/DataFolder.h"
#include "engine/testing/DemoScene.h"
#include "game/character/TestStage.h"
#include "game/progression/LocalAchievementsService.h"
#include "game/core/GameStartup.h"
#include "game/core/porting/GameServices.h"
#include "game/core/scenes/GameBoot.h"

namespace {
volatile std::sig_atomic_t g_stopSignal = 0;

// Ends the frame loop after the current frame; a second signal ends the process at once.
void OnStopSignal(int signal) {
  g_stopSignal = signal;
  std::signal(signal, SIG_DFL);
}

bool DisplayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

/// The one line of a problem that ends the run; the status it ends with.
int Fatal(const std::string& what) {
  std::fprintf(stderr, "brawler: %s\n", what.c_str());
  return 1;
}

struct RunResult {
  std::string failure;  // what ended the run badly; empty when nothing failed
  bool started = false;
  uint64_t frames = 0;
};

RunResult Play(const Options& opt, const std::filesystem::path& content) {
  RunResult result;
  const std::string assets = content.string();
  Engine::WorldSettings settings;
  settings.headless = opt.headless;
  settings.seed = opt.seed ? *opt.seed : std::random_device{}();
  Engine::World world(settings);

  // The scene to start in must exist before anything is read or written.
  const Engine::BuildList& build = Engine::SceneManager::Of(world).buildList();
  const std::string buildPath = ContentFolder::BuildList(content).string();
  if (build.count() == 0) {
    result.failure = buildPath + " lists no scene (is it damaged?); --assets DIR names the game's assets/ folder";
    return result;
  }
  if (!opt.scene.empty() && opt.scene != "demo" && opt.scene != "TestStage" && build.IndexOf(opt.scene) < 0) {
    std::string names;
    for (int i = 0; i < build.count(); ++i) names += ", " + build.NameOf(i);
    result.failure = "no scene '" + opt.scene + "': --scene takes demo, TestStage" + names;
    return result;
  }

  std::optional<InputScript> script;
  if (!opt.inputScript.empty()) {
    script.emplace();
    if (!InputScript::Load(opt.inputScript, *script, result.failure)) return result;
  }

  // Headless and scripted runs step a fixed 60 fps clock as fast as they can; windowed runs
  // follow real time.
  Engine::FakeClock* fake = nullptr;
  if (opt.headless || script) {
    auto clock = std::make_unique<Engine::FakeClock>();
    fake = clock.get();
    world.SetClock(std::move(clock));
  } else {
    world.SetClock(std::make_unique<Engine::RealClock>());
  }
  Engine::Log::Info("brawler starting (seed {}, {})", settings.seed, opt.headless ? "headless" : "window");
  // The project's gravity and layer collision matrix.
  world.AddSystem<Engine::PhysicsSystem>(world, Engine::PhysicsSettings::Load((content / "physics.json").string()));

  std::unique_ptr<Engine::Window> window;
  if (!opt.headless && !(window = Engine::Window::Create(world, {}))) {
    if (!opt.screenshot.empty()) {
      result.failure = "no window could be opened, so --screenshot " + opt.screenshot + " cannot be drawn";
      return result;
    }
    Engine::Log::Warning("No window: drawing nothing");
  }
  if (!opt.headless) Engine::AudioSystem::Of(world).OpenDevice();
  // Scripted devices come first, so the players pair them before the real ones.
  if (script && !script->Install(world, opt.frames >= 0 ? opt.frames : 60LL * 60 * 60, result.failure))
    return result;  // an hour of repeats at most
  if (!opt.headless) Engine::SdlInputBackend::Install(world);
  // Hitboxes, colliders, navigation and stage bounds over the picture; F3 switches them.
  if (window) Engine::DebugDrawSystem::Of(world).SetEnabled(opt.debugDraw);
  else if (opt.debugDraw) Engine::Log::Info("Debug draw needs a window: nothing is shown");
  // The platform back-end and the persistent services (with the whole save) come before any scene.
  result.started = true;
  Core::GameStartup::Run(world, opt.platform);
  Engine::Testing::UseAssets(assets);
  if (opt.scene == "demo") Engine::Testing::BuildDemoScene(world, assets);
  else if (opt.scene.empty()) Core::GameBoot::Start(world, opt.headless);
  else if (opt.scene == "TestStage") Core::Character::TestStage::Build(world);
  else Engine::SceneManager::Of(world).LoadScene(opt.scene);  // a scene of the build list
  // Without --screenshot-frame the shot is taken on the last frame of a --frames run, else frame 60.
  const long long shotFrame = opt.screenshotFrame >= 0 ? opt.screenshotFrame : (opt.frames > 0 ? opt.frames - 1 : 60);
  bool shotTried = false, shotSaved = false;
  if (opt.headless && opt.frames < 0)
    Engine::Log::Info("Headless run without --frames: it goes on until SIGINT (Ctrl+C) or SIGTERM; --frames N "
                      "stops it after N frames");

  for (long long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
    if (g_stopSignal) break;
    if (fake) fake->Advance(1.0 / 60.0);
    world.Step();
    // The frame just drawn is still in the back buffer until Present.
    if (!opt.screenshot.empty() && frame == shotFrame) {
      shotTried = true;
      shotSaved = Engine::RenderPipeline::Of(world).SaveScreenshot(opt.screenshot);
    }
    if (world.IsQuitRequested() || g_stopSignal) break;
    if (window) window->Present();
    // Without a frame limit a headless run keeps to real time rather than spinning a core.
    else if (!fake || opt.frames < 0) std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  // Every way out (frames reached, window closed, quit from the game, a signal) ends here: the
  // quit notification writes a save still waiting for its frame.
  world.RequestQuit();
  result.frames = world.time().frameCount;
  if (!opt.screenshot.empty() && !shotTried)
    result.failure = "the screenshot frame " + std::to_string(shotFrame) + " was never reached (the run ended after " +
                     std::to_string(result.frames) + " frames); " + opt.screenshot + " not written";
  else if (!opt.screenshot.empty() && !shotSaved)
    result.failure = "could not write the screenshot " + opt.screenshot;
  window.reset();
  return result;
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
  if (opt.headless && !opt.screenshot.empty())
    return Fatal("--screenshot needs a window, and this run is headless (--headless, or no display): it draws nothing");

  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = argv[0];
  ContentFolder content = ContentFolder::Find(opt.assetsDir, exe, BRAWLER_SOURCE_ASSETS);
  if (content.root.empty()) return Fatal(content.error);
  Engine::AssetDatabase::SetDefaultRoot(content.root);
  Engine::Log::Info("Assets from {}", content.root.string());
  if (!opt.dataDir.empty()) Engine::DataFolder::SetOverride(opt.dataDir);
  if (opt.achievements) {
    const std::string path = LocalAchievementsService::FilePath();
    const std::string listing = LocalAchievementsService::Listing(path);
    if (listing.empty()) std::printf("Nothing reported yet (%s)\n", path.c_str());
    else std::printf("%s", listing.c_str());
    return 0;
  }

  // Before any window: SDL then leaves these to us, and a signal ends the loop like a quit.
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  RunResult run = Play(opt, content.root);
  // The world is gone; the save store's last writes land before the back-end goes.
  Porting::GameServices::Shutdown();
  if (run.started && g_stopSignal)
    Engine::Log::Info("brawler stopped after {} frames ({})", run.frames, g_stopSignal == SIGINT ? "SIGINT" : "SIGTERM");
  else if (run.started)
    Engine::Log::Info("brawler stopped after {} frames", run.frames);
  return run.failure.empty() ? 0 : Fatal(run.failure);
}
