// The splash clip element: it plays the committed clip headless, hands over 0.25 s after its
// last frame, stops at once on a skip, and never holds the boot when the clip cannot play.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneLoader.h"
#include "game/core/scenes/SplashScreenController.h"
#include "game/core/scenes/SplashVideo.h"

using namespace Engine;

namespace {

const std::string kClip = std::string(BRAWLER_SOURCE_DIR) + "/assets/video/splash.mp4";

struct RecordingLoader : Core::SceneLoader {
  int runs = 0;
  void LoadScenes() override { ++runs; }
};

/// A sequence of the clip and one short picture after it.
struct SplashClip : ::testing::Test {
  Testing::TestWorld tw;
  SplashVideo* video = nullptr;
  VideoPlayer* player = nullptr;
  GameObject* picture = nullptr;
  SplashScreenController* controller = nullptr;
  RecordingLoader* menu = nullptr;
  int clipEnds = 0;
  float clipEndedAt = -1;
  long long framesAtEnd = -1;

  void SetUp() override {
    Core::BaseSingleton::ResetRunState();
    SplashScreenController::AutoSkipTitle() = false;
    Log::Clear();
  }
  void Build(const std::string& url, bool skipOnDrop = false) {
    GameObject* root = tw.Create("Splash");
    GameObject* clipGo = tw.Create("Clip", root->transform());
    clipGo->SetActive(false);
    player = clipGo->AddComponent<VideoPlayer>();
    player->url = url;
    player->skipOnDrop = false;
    player->targetImage = Ref<Image>(clipGo->AddComponent<Image>());
    player->loopPointReached.Add(Callback<VideoPlayer*>::Lambda(this, [this](VideoPlayer* p) {
      ++clipEnds;
      framesAtEnd = p->frame();
      clipEndedAt = Time::time();
    }));
    video = clipGo->AddComponent<SplashVideo>();
    video->_videoPlayer = Ref<VideoPlayer>(player);
    video->setSkipOnDrop = skipOnDrop;

    picture = tw.Create("Picture", root->transform());
    picture->SetActive(false);
    auto* group = picture->AddComponent<CanvasGroup>();
    auto* image = picture->AddComponent<SplashImage>();
    image->_canvasGroup = Ref<CanvasGroup>(group);
    image->_fadeTime = 10;
    image->_showTime = 5;

    menu = tw.Create("Menu")->AddComponent<RecordingLoader>();
    controller = root->AddComponent<SplashScreenController>();
    controller->_splashElements = {Ref<SplashElement>(video), Ref<SplashElement>(image)};
    controller->_sceneLoader = Ref<Core::SceneLoader>(menu);
    controller->_arcadeSceneLoader = Ref<Core::SceneLoader>(menu);
  }
  GameObject* clip() { return video->gameObject(); }
};

}  // namespace

TEST_F(SplashClip, PlaysToItsLastFrameAndHandsOverAQuarterSecondLater) {
  Build(kClip);
  ASSERT_TRUE(tw.StepUntil([&] { return clip()->activeSelf(); }, 60));
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(player->skipOnDrop == false) << "the player's own frame policy stays without setSkipOnDrop";
  ASSERT_TRUE(tw.StepUntil([&] { return clipEnds > 0; }, 600));
  EXPECT_NEAR(player->length(), 1.5, 0.05);
  EXPECT_GT(framesAtEnd, 10) << "the clip's frames reached the image";
  EXPECT_FALSE(clip()->activeSelf()) << "the element leaves with the clip's last frame";
  ASSERT_TRUE(tw.StepUntil([&] { return picture->activeSelf(); }, 60));
  EXPECT_NEAR(Time::time() - clipEndedAt, 0.25f, 1.5f / 60);
  EXPECT_EQ(controller->_currentIndex, 1);
  tw.StepSeconds(1);
  EXPECT_EQ(clipEnds, 1);
  EXPECT_EQ(controller->_currentIndex, 1) << "the clip continued the sequence once";
}

TEST_F(SplashClip, SkipStopsTheClipAtOnceAndItsEndNeverFiresLater) {
  Build(kClip, true);
  ASSERT_TRUE(tw.StepUntil([&] { return clip()->activeSelf() && player->time() > 0.4; }, 120));
  EXPECT_TRUE(player->skipOnDrop) << "setSkipOnDrop lets the player drop frames";
  controller->OnSkip();
  EXPECT_FALSE(clip()->activeSelf());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(Log::Contains("Splash Clip skipped"));
  const float skippedAt = Time::time();
  ASSERT_TRUE(tw.StepUntil([&] { return picture->activeSelf(); }, 60));
  EXPECT_NEAR(Time::time() - skippedAt, 0.25f, 1.5f / 60);
  tw.StepSeconds(2);
  EXPECT_EQ(clipEnds, 0) << "a stopped clip does not run on to its end";
  EXPECT_EQ(controller->_currentIndex, 1);
}

TEST_F(SplashClip, AClipThatCannotPlayIsPassedOver) {
  Build("/nonexistent/splash.mp4");
  ASSERT_TRUE(tw.StepUntil([&] { return picture->activeSelf(); }, 120)) << "the boot goes on without the clip";
  EXPECT_TRUE(Log::Contains("video could not be played"));
  EXPECT_FALSE(clip()->activeSelf());
  EXPECT_EQ(controller->_currentIndex, 1);
}
