// The video settings reach the picture: the managers scene carries the volume, its loader and
// saturation handler; a colour preset chosen in the settings grades the frame the renderer draws.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/Scene.h"
#include "engine/settings/SettingsProvider.h"
#include "engine/testing/DemoScene.h"
#include "engine/testing/SceneFixtures.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/Xvfb.h"
#include "engine/platform/Window.h"
#include "game/core/Singleton.h"
#include "game/core/settings/SaturationHandler.h"
#include "game/core/settings/SettingsComponents.h"
#include "game/core/settings/SettingsID.h"
#include "tests/game/core/SceneFlowDoubles.h"

using namespace Engine;

namespace {
// Joined at compile time, so the macro must be a string literal. The tests read the project's real
// assets through it.
const std::string kAssets = BRAWLER_SOURCE_DIR "/assets";

// Searches root by root and returns the first match, or null if no root has one, so callers check
// the result before using it.
template <class T>
T* FindIn(Scene* scene) {
  for (GameObject* root : scene->GetRootGameObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}
}  // namespace

TEST(PostProcessing, TheManagersSceneGradesTheFrameWithTheChosenPreset) {
  Core::BaseSingleton::ResetRunState();
  Testing::SceneTestWorld tw{kAssets, "scenes/build.json"};
  CoreTesting::RecordSceneLoads(tw.world());
  auto* color = Core::GameSettings(tw.world()).GetOrCreate<int>(SettingsID::ColorPresetID, 0);
  ASSERT_TRUE(color);
  // Preset 0 is applied before the scene loads, so the later switch is a real change from a known
  // start.
  color->SetAndApply(0);
  tw.scenes().LoadScene("Managers", LoadSceneMode::Additive);
  // The scene is looked up after these steps, not straight after the load call.
  tw.Step(2);
  Scene* managers = tw.scenes().GetSceneByName("Managers");
  ASSERT_TRUE(managers);
  auto* volume = FindIn<PostProcessVolume>(managers);
  auto* loader = FindIn<PostProcessLoader>(managers);
  auto* saturation = FindIn<SaturationHandler>(managers);
  ASSERT_TRUE(volume && loader && saturation);
  EXPECT_EQ(loader->colorPresets.size(), 4u);
  EXPECT_EQ(loader->graphicalPresets.size(), 4u);
  EXPECT_EQ(saturation->volume.Get(), volume);
  auto& pipeline = RenderPipeline::Of(tw.world());
  EXPECT_EQ(pipeline.ActiveVolume(), volume) << "the renderer draws the managers' volume";

  // The lowest saturation the presets offer, chosen in the settings.
  const auto lowest = std::min_element(loader->colorPresets.begin(), loader->colorPresets.end(),
                                       [](auto& a, auto& b) { return a->Saturation() < b->Saturation(); });
  // The setting's value is an index into the loader's list, so the distance from its start is the
  // value to store: the third preset gives 2.
  color->SetAndApply(static_cast<int>(lowest - loader->colorPresets.begin()));
  // No step runs in between, so the loader must have written the preset into the profile as the
  // setting was applied.
  ASSERT_TRUE(volume->profile.colorAdjustments);
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->saturation, -100.f);
  // Taken after the switch, so the two steps below must add exactly two graded frames.
  const int drawn = pipeline.postProcessedFrames();
  tw.Step(2);
  EXPECT_FLOAT_EQ(saturation->baseSaturationValue, -100.f) << "the handler took the new base";
  EXPECT_EQ(pipeline.postProcessedFrames(), drawn + 2);
  color->SetAndApply(0);
  Core::BaseSingleton::ResetRunState();
}

// Under Xvfb: the demo stage through the Monochrome colour preset comes out grey, canvas and all.
TEST(PostProcessing, LowestSaturationShowsAGreyPicture) {
  Testing::XvfbDisplay x(640, 360);
  if (!x.ok()) GTEST_SKIP() << "Xvfb not available";
  // The process id in the name keeps runs at the same time from overwriting each other's picture.
  auto path = (std::filesystem::temp_directory_path() / fmt::format("brawler_grey_{}.png", getpid())).string();
  // The drawing happens in a child process, so nothing it changes in memory comes back. The parent
  // learns the result from the exit code and the picture file: 3 means no window, 4 a shader that
  // failed, 0 a finished picture.
  int rc = Testing::RunInChild([&] {
    Testing::TestWorld child;
    AssetDatabase::Of(child.world()).SetRoot(kAssets);
    Testing::BuildDemoScene(child.world(), kAssets);
    SettingsProvider settings;
    GameObject* go = child.Create("PostProcessing");
    // Kept off until the provider and both preset lists are filled, so the loader does not start
    // without them.
    go->SetActive(false);
    go->AddComponent<PostProcessVolume>()->profile.colorAdjustments = ColorAdjustments{};
    auto* loader = go->AddComponent<PostProcessLoader>();
    loader->provider = &settings;
    // The order matters: Natural becomes index 0 and Monochrome index 1, the value set below.
    for (const char* p : {"settings/presets/Natural.json", "settings/presets/Monochrome.json"})
      loader->colorPresets.push_back(AssetDatabase::Of(child.world()).Load<Core::Presets::ColorPreset>(p));
    loader->graphicalPresets.push_back(
        AssetDatabase::Of(child.world()).Load<Core::Presets::GraphicalPreset>("settings/presets/Modern.json"));
    go->SetActive(true);
    WindowSettings ws;
    ws.width = 320;
    ws.height = 180;
    ws.vSync = false;
    ws.targetFrameRate = 0;
    auto window = Window::Create(child.world(), ws);
    if (!window) return 3;
    // One frame is drawn before the switch, so the grey has to come from changing the setting in a
    // running scene.
    child.Step(1);
    settings.Get<int>(SettingsID::ColorPresetID)->SetAndApply(1);
    child.Step(1);
    RenderPipeline::Of(child.world()).RequestScreenshot(path);
    // The request is served by a frame drawn after it, so one more step is needed before the child
    // ends.
    child.Step(1);
    if (Log::Contains("does not compile") || Log::Contains("does not link")) return 4;
    return 0;
  });
  if (rc == 3) GTEST_SKIP() << "no OpenGL 3.3 context under Xvfb";
  ASSERT_EQ(rc, 0) << "4: a shader failed to build";
  auto img = std::make_shared<Texture>();
  const bool loaded = img->LoadImageFile(path, "screenshot");
  // Removed before the assertion, so a picture that fails to load leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(loaded);
  float darkest = 1, brightest = 0;
  int coloured = 0;
  for (int y = 0; y < img->height(); ++y)
    for (int x = 0; x < img->width(); ++x) {
      Color c = img->GetPixel(x, y);
      // Grey means equal channels, with a small allowance for rounding. Channels of 100, 101 and
      // 101 out of 255 differ by 1 and pass as grey; 100, 101 and 105 differ by 5 and count as
      // coloured.
      if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 2.f / 255) ++coloured;
      darkest = std::min(darkest, c.g);
      brightest = std::max(brightest, c.g);
    }
  EXPECT_EQ(coloured, 0) << "pixels with colour left";
  // A blank frame would also have no coloured pixels, so the picture must show a real range of
  // brightness too. Green can stand for brightness because the channels are equal.
  EXPECT_GT(brightest - darkest, 0.3f) << "a picture, not a flat fill";
}
