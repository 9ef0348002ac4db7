// The boot splash: element timings, skip rules and the hand-over at the end of the sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/settings/SettingsProvider.h"
#include "engine/testing/SceneFixtures.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/video/VideoPlayer.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneLoader.h"
#include "game/core/scenes/SplashScreenController.h"
#include "game/core/settings/SettingsID.h"

using namespace Engine;
using Engine::Testing::SceneTestWorld;

namespace {

struct RecordingLoader : Core::SceneLoader {
  int runs = 0;
  void LoadScenes() override { ++runs; }
};

struct Splash : ::testing::Test {
  SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets", "scenes/build.json"};
  void SetUp() override {
    Core::BaseSingleton::ResetRunState();
    SplashScreenController::AutoSkipTitle() = false;
    Log::Clear();
  }
  static GameObject* FindUnder(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t->gameObject();
    for (int i = 0; i < t->childCount(); ++i)
      if (GameObject* f = FindUnder(t->GetChild(i), name)) return f;
    return nullptr;
  }
  GameObject* Find(const std::string& name) {
    Scene* boot = SceneManager::Of(tw.world()).GetSceneByName("Boot");
    if (!boot) return nullptr;
    for (GameObject* root : boot->GetRootGameObjects())
      if (GameObject* f = FindUnder(root->transform(), name)) return f;
    return nullptr;
  }
  float Alpha(GameObject* go) { return go->GetComponent<CanvasGroup>()->alpha; }
};

}  // namespace

TEST_F(Splash, SkipRulesAcrossPicturesAndTheTitleScreen) {
  SceneManager::Of(tw.world()).LoadScene("Boot");
  tw.Step();
  auto* controller = SplashScreenController::Instance();
  ASSERT_TRUE(controller);
  GameObject* studio = Find("SplashStudio");
  GameObject* engineLogo = Find("SplashEngine");
  GameObject* clip = Find("SplashClip");
  GameObject* title = Find("TitleScreen");
  ASSERT_TRUE(studio && engineLogo && clip && title);

  ASSERT_TRUE(tw.StepUntil([] { return Time::time() >= 0.2f; }));
  controller->OnSkip();
  EXPECT_EQ(controller->_currentIndex, 0) << "a skip in the first 0.25 s is ignored";

  ASSERT_TRUE(tw.StepUntil([&] { return studio->activeSelf() && Alpha(studio) > 0.2f; }));
  EXPECT_LT(Alpha(studio), 1.f) << "still fading in";
  controller->OnSkip();
  EXPECT_FALSE(studio->activeSelf()) << "a skipped picture vanishes at once";
  const float skippedAt = Time::time();
  ASSERT_TRUE(tw.StepUntil([&] { return engineLogo->activeSelf(); }));
  EXPECT_NEAR(Time::time() - skippedAt, 0.25f, 1.5f / 60);

  // The second picture runs its course: 0.5 s in, 1 s shown, 0.5 s out, then a 0.25 s gap.
  const float shownAt = Time::time();
  ASSERT_TRUE(tw.StepUntil([&] { return clip->activeSelf(); }, 600));
  EXPECT_NEAR(Time::time() - shownAt, 2.25f, 4.f / 60);
  // The clip (1.5 s) plays from the assets folder, then the title screen follows after the gap.
  auto* player = clip->GetComponent<VideoPlayer>();
  ASSERT_TRUE(player && player->isPlaying());
  EXPECT_TRUE(player->skipOnDrop);
  const float clipAt = Time::time();
  ASSERT_TRUE(tw.StepUntil([&] { return title->activeSelf(); }, 600));
  EXPECT_NEAR(Time::time() - clipAt, 1.75f, 4.f / 60);

  controller->OnSkip();
  EXPECT_FALSE(Log::Contains("Title screen skipped")) << "no skip before the prompt shows";
  ASSERT_TRUE(tw.StepUntil([&] { return Alpha(title) > 0.66f; }));
  controller->OnSkip();
  controller->OnSkip();
  EXPECT_EQ(Log::Count("Title screen skipped"), 1);
  EXPECT_EQ(Log::Count("TryLoadScenes"), 1) << "the title screen's own loader runs once";
  EXPECT_FALSE(Log::Contains("Splash sequence ended")) << "the title screen ends the sequence itself";
}

TEST_F(Splash, EndOfTheSequenceChoosesTheIntroOnFirstLaunch) {
  auto* firstLaunch = Core::GameSettings(tw.world()).GetOrCreate<bool>(SettingsID::firstLaunch, true);
  for (bool first : {true, false}) {
    SCOPED_TRACE(first);
    firstLaunch->SetAndApply(first);
    GameObject* root = tw.Create("Splash");
    GameObject* picture = tw.Create("Picture", root->transform());
    picture->SetActive(false);
    auto* group = picture->AddComponent<CanvasGroup>();
    auto* image = picture->AddComponent<SplashImage>();
    image->_canvasGroup = Ref<CanvasGroup>(group);
    image->_fadeTime = 10;
    image->_showTime = 0.1f;
    auto* menu = tw.Create("Menu")->AddComponent<RecordingLoader>();
    auto* intro = tw.Create("Intro")->AddComponent<RecordingLoader>();
    auto* controller = root->AddComponent<SplashScreenController>();
    controller->_splashElements = {Ref<SplashElement>(image)};
    controller->_sceneLoader = Ref<Core::SceneLoader>(menu);
    controller->_arcadeSceneLoader = Ref<Core::SceneLoader>(intro);
    tw.Step(120);
    EXPECT_EQ(intro->runs, first ? 1 : 0);
    EXPECT_EQ(menu->runs, first ? 0 : 1);
    tw->DestroyImmediate(root);
  }
  firstLaunch->SetAndApply(true);
}

TEST_F(Splash, AControllerWithItsOwnProviderReadsFirstLaunchThereAndForceIntroOverridesIt) {
  Core::GameSettings(tw.world()).GetOrCreate<bool>(SettingsID::firstLaunch, true)->SetAndApply(true);
  SettingsProvider own("SplashTest");
  own.GetOrCreate<bool>(SettingsID::firstLaunch, false)->SetAndApply(false);
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    GameObject* root = tw.Create("Splash");
    auto* menu = tw.Create("Menu")->AddComponent<RecordingLoader>();
    auto* intro = tw.Create("Intro")->AddComponent<RecordingLoader>();
    auto* controller = root->AddComponent<SplashScreenController>();
    controller->provider = &own;
    controller->forceIntro = force;
    controller->_sceneLoader = Ref<Core::SceneLoader>(menu);
    controller->_arcadeSceneLoader = Ref<Core::SceneLoader>(intro);
    tw.Step(60);
    EXPECT_EQ(menu->runs, force ? 0 : 1);
    EXPECT_EQ(intro->runs, force ? 1 : 0);
    tw->DestroyImmediate(root);
  }
}

// The skip input is the interface's skip action: a key it does not bind leaves the picture be.
TEST_F(Splash, OnlyTheSkipActionSkips) {
  auto& input = ScriptedInput::Of(tw.world());
  Keyboard* keys = input.AddKeyboard();
  SceneManager::Of(tw.world()).LoadScene("Boot");
  tw.Step();
  GameObject* studio = Find("SplashStudio");
  ASSERT_TRUE(studio);
  ASSERT_TRUE(tw.StepUntil([&] { return studio->activeSelf() && Time::time() > 0.3f; }));
  auto tap = [&](const char* key) {
    input.Press(keys, key);
    tw.Step();
    input.Release(keys, key);
    tw.Step();
  };
  tap("x");
  EXPECT_TRUE(studio->activeSelf()) << "a key the skip action does not bind";
  tap("a");
  EXPECT_FALSE(studio->activeSelf());
}
