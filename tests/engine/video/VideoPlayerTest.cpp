// The splash clip shipped with the game, decoded headless: frames reach the image, the end is
// announced once, late players drop frames only when allowed to.
#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"

using namespace Engine;

namespace {
const std::string kClip = std::string(BRAWLER_SOURCE_DIR) + "/assets/tests/video/splash.mp4";

// `frames` is the last shown index plus one, not a count of the frames that were shown, so skipped
// frames are included in it.
struct PlayStats {
  int ends = 0;
  long long frames = 0, dropped = 0;
  int updates = 0;
};

// Runs a fresh player until it stops, until the second end when looping, or until maxUpdates,
// which keeps a clip that never ends from hanging the test.
PlayStats PlayThrough(double frameDelta, bool skipOnDrop, bool loop = false, int maxUpdates = 400) {
  Testing::TestWorld tw(frameDelta);
  auto* vp = tw.Create("video")->AddComponent<VideoPlayer>();
  vp->url = kClip;
  vp->skipOnDrop = skipOnDrop;
  vp->isLooping = loop;
  PlayStats r;
  vp->loopPointReached.Add(Callback<VideoPlayer*>::Lambda(&r, [&r](VideoPlayer*) { ++r.ends; }));
  vp->Play();
  while (r.updates < maxUpdates && vp->isPlaying() && !(loop && r.ends >= 2)) tw.Step(), ++r.updates;
  r.frames = vp->frame() + 1;
  r.dropped = vp->droppedFrames();
  return r;
}
}  // namespace

TEST(VideoPlayer, ShowsEveryFrameInTheImageAndAnnouncesTheEnd) {
  Testing::TestWorld tw(1.0 / 60.0);
  auto* imageGo = tw.Create("splash");
  auto* image = imageGo->AddComponent<Image>();
  auto* vp = imageGo->AddComponent<VideoPlayer>();
  vp->url = kClip;
  vp->targetImage = image;
  int ends = 0;
  vp->loopPointReached.Add(Callback<VideoPlayer*>::Lambda(&ends, [&ends](VideoPlayer*) { ++ends; }));
  ASSERT_TRUE(vp->Prepare());
  EXPECT_EQ(vp->width(), 160);
  EXPECT_EQ(vp->height(), 96);
  EXPECT_NEAR(vp->length(), 1.5, 0.05);
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->texture, vp->texture());
  // The same pixel is red at the start and blue at the end, so the two samples prove that the
  // texture's content changes with playback.
  Color first = vp->texture()->GetPixel(80, 60);
  EXPECT_GT(first.r, 0.7f);
  EXPECT_LT(first.g, 0.3f);
  vp->Play();
  tw.StepSeconds(1.0);
  EXPECT_TRUE(vp->isPlaying());
  EXPECT_EQ(ends, 0);
  tw.StepSeconds(0.6);
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_EQ(ends, 1);
  // Frames count from zero: 36 frames in 1.5 seconds, that is 24 a second, end at index 35.
  EXPECT_EQ(vp->frame(), 35);
  EXPECT_EQ(vp->droppedFrames(), 0);
  Color last = vp->texture()->GetPixel(80, 60);
  EXPECT_GT(last.b, 0.7f);
  EXPECT_LT(last.r, 0.3f);
  // Stepping on after the end checks that it is not announced again.
  tw.StepSeconds(0.5);
  EXPECT_EQ(ends, 1);
}

TEST(VideoPlayer, LatePlayersSkipFramesOnlyWhenAllowed) {
  PlayStats skip = PlayThrough(0.25, true);
  EXPECT_EQ(skip.ends, 1);
  // A step of 0.25 seconds spans six frames, of which one is shown and about five are dropped. Six
  // steps cover the clip.
  EXPECT_GT(skip.dropped, 20);
  EXPECT_EQ(skip.frames, 36);
  EXPECT_LE(skip.updates, 8);  // keeps to the clip's 1.5 s

  PlayStats all = PlayThrough(0.25, false);
  EXPECT_EQ(all.ends, 1);
  EXPECT_EQ(all.dropped, 0);
  EXPECT_GE(all.updates, 35);  // one frame per update: falls behind instead

  PlayStats loop = PlayThrough(1.0 / 30.0, true, true);
  EXPECT_EQ(loop.ends, 2);
  // The index starts again with each round, so stopping near the second end leaves it below the
  // clip's 36 frames.
  EXPECT_LT(loop.frames, 36);  // started over
}

TEST(VideoPlayer, MissingClipLogsAndStaysStopped) {
  Testing::TestWorld tw;
  auto* vp = tw.Create("video")->AddComponent<VideoPlayer>();
  vp->url = "/no/such/clip.mp4";
  // Clearing the log first ties the message found below to this player.
  Log::Clear();
  vp->Play();
  tw.Step(3);
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_FALSE(vp->isPrepared());
  EXPECT_TRUE(Log::Contains("Video: cannot open"));
}
