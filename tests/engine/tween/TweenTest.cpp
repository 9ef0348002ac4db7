// Tweens and sequences stepped on the fake clock: timing at time scale 1 and 0, eases,
// delays, loops, callbacks and killing with the target.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"

using namespace Engine;

namespace {
// 50 frames per second so times land on whole frames.
struct TweenTest : ::testing::Test {
  // One frame is 0.02 s, so Step(25) is half a second and Step(50) a full one.
  Testing::TestWorld tw{0.02};
  float value = 0;
  // Tweens the fixture's value through a getter and a setter. Linear replaces the default ease so
  // that expected values are plain proportions of the elapsed time.
  TweenHandle FloatTween(float end, float duration) {
    return Tweens::To(tw.world(), [this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
};
}  // namespace

TEST(TweenEase, CurvesStartAtZeroEndAtOneAndBendAsNamed) {
  struct Case {
    Ease ease;
    // The result at half time tells In from Out: InQuad gives 0.5² = 0.25, and OutQuad mirrors it
    // to 0.75.
    float half;
  } cases[] = {{Ease::Linear, 0.5f},    {Ease::InSine, 0.29289f},  {Ease::OutSine, 0.70711f},
               {Ease::InOutSine, 0.5f}, {Ease::InQuad, 0.25f},     {Ease::OutQuad, 0.75f},
               {Ease::InOutQuad, 0.5f}, {Ease::InCubic, 0.125f},   {Ease::OutCubic, 0.875f},
               {Ease::InOutCubic, 0.5f}};
  for (auto& c : cases) {
    EXPECT_NEAR(EaseValue(c.ease, 0), 0, 1e-6f);
    EXPECT_NEAR(EaseValue(c.ease, 1), 1, 1e-6f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-4f) << static_cast<int>(c.ease);
  }
  // InOut curves and Linear all pass through 0.5 at half time, so a second point is needed: 2 ×
  // 0.25² = 0.125, where Linear would give 0.25.
  EXPECT_NEAR(EaseValue(Ease::InOutQuad, 0.25f), 0.125f, 1e-6f);
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, RunsOnGameTimeAndCompletesOnce) {
  int completes = 0, updates = 0;
  auto h = FloatTween(10, 1).OnComplete([&] { ++completes; }).OnUpdate([&] { ++updates; });
  tw.Step(25);
  EXPECT_NEAR(value, 5, 1e-3f);
  EXPECT_TRUE(h.IsActive());
  tw.Step(25);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completes, 1);
  // One update per frame, with the finishing frame included: 25 + 25.
  EXPECT_EQ(updates, 50);
  EXPECT_FALSE(h.IsActive());
  tw.Step(10);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(TweenSystem::Of(tw.world()).ActiveCount(), 0);
}

TEST_F(TweenTest, TimeScaleZeroStopsGameTimeTweensButNotUnscaledOnes) {
  float unscaledValue = 0;
  FloatTween(10, 1);
  Tweens::To(tw.world(), [&] { return unscaledValue; }, [&](float v) { unscaledValue = v; }, 10.f, 1)
      .SetEase(Ease::Linear)
      .SetUnscaled();
  // Both tweens reach 2 after 10 frames. During the next 15 the scaled one stands still while the
  // unscaled one gets to 25 frames, or 5. The last 15 frames bring the scaled one to 5 as well.
  tw.Step(10);
  tw->time().timeScale = 0;
  tw.Step(15);
  EXPECT_NEAR(value, 2, 1e-3f);
  EXPECT_NEAR(unscaledValue, 5, 1e-3f);
  tw->time().timeScale = 1;
  tw.Step(15);
  EXPECT_NEAR(value, 5, 1e-3f);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenTheTweenStarts) {
  FloatTween(10, 1).SetDelay(0.5f);
  tw.Step(20);
  EXPECT_EQ(value, 0);
  value = 6;  // changed during the delay: the tween starts from here
  // Now at 50 frames, or 1 s: 0.5 s of delay and half of the tween, so 6 + 4 × 0.5 = 8. The
  // tolerance of 0.1 leaves room for one frame, which is worth 0.08.
  tw.Step(30);
  EXPECT_NEAR(value, 6 + 4 * 0.5f, 0.1f);
  tw.Step(30);
  EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
  struct Case {
    int loops;
    LoopType type;
    // at150 is the value after 75 frames, or 1.5 s, the middle of the second pass, which is 5 in
    // either direction. A yoyo ends where its last pass leads: at 0 after two passes, at 10 after
    // three.
    float at150, end;
    int steps;
  } cases[] = {{2, LoopType::Restart, 5, 10, 2}, {2, LoopType::Yoyo, 5, 0, 2}, {3, LoopType::Yoyo, 5, 10, 3}};
  for (auto& c : cases) {
    value = 0;
    int steps = 0;
    auto h = FloatTween(10, 1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
    tw.Step(75);
    EXPECT_NEAR(value, c.at150, 1e-3f) << c.loops;
    tw.Step(200);
    EXPECT_NEAR(value, c.end, 1e-4f) << c.loops;
    EXPECT_EQ(steps, c.steps) << c.loops;
    EXPECT_FALSE(h.IsActive());
  }
  auto forever = FloatTween(10, 1).SetLoops(-1, LoopType::Yoyo);
  // Ten seconds are ten full passes; with -1 loops the tween runs on until it is killed.
  tw.Step(500);
  EXPECT_TRUE(forever.IsActive());
  forever.Kill();
  EXPECT_FALSE(forever.IsActive());
}

TEST_F(TweenTest, SequenceRunsItemsIntervalsAndCallbacksInOrder) {
  std::vector<std::string> log;
  float second = 0;
  auto other = Tweens::To(tw.world(), [&] { return second; }, [&](float v) { second = v; }, 4.f, 0.5f).SetEase(Ease::Linear);
  auto seq = Tweens::Sequence(tw.world());
  // Append and AppendInterval extend the end, Join starts with the item before it, and
  // InsertCallback takes an absolute time. The items cover 0 to 1, the joined one 0 to 0.5 and the
  // gap 1 to 1.5, so the length is 1.5.
  seq.AppendCallback([&] { log.push_back("start"); })
      .Append(FloatTween(10, 1).OnComplete([&] { log.push_back("first done"); }))
      .Join(other)
      .AppendInterval(0.5f)
      .AppendCallback([&] { log.push_back("after gap"); })
      .InsertCallback(0.25f, [&] { log.push_back("quarter"); })
      .OnComplete([&] { log.push_back("sequence done"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
  EXPECT_EQ(TweenSystem::Of(tw.world()).ActiveCount(), 1);  // items run inside the sequence
  tw.Step(25);
  EXPECT_NEAR(value, 5, 1e-3f);
  EXPECT_FLOAT_EQ(second, 4);  // joined: ran alongside the first item
  EXPECT_EQ(log, (std::vector<std::string>{"start", "quarter"}));
  // This reaches 1.5 s exactly: the callback at the end must run before the sequence reports its
  // own completion, both within the same frame.
  tw.Step(50);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "quarter", "first done", "after gap", "sequence done"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, RestartingSequenceReplaysCallbacksEachLoop) {
  int hits = 0;
  auto seq = Tweens::Sequence(tw.world());
  seq.Append(FloatTween(10, 0.5f)).AppendCallback([&] { ++hits; }).SetLoops(3);
  // A pass takes 25 frames, so 40 frames are one full pass and 15 frames of the second. The
  // callback sits at the end of a pass and has run once.
  tw.Step(40);
  EXPECT_EQ(hits, 1);
  EXPECT_GT(value, 0);
  EXPECT_LT(value, 10);  // restarted from the start value
  tw.Step(100);
  EXPECT_EQ(hits, 3);
  EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenTest, DestroyingTheTargetKillsItsTweens) {
  GameObject* go = tw.Create("Mover");
  auto* group = go->AddComponent<CanvasGroup>();
  Transform* t = go->transform();
  int completes = 0;
  auto move = Tweens::Move(*t, {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  auto fade = Tweens::Fade(*group, 0, 1);
  auto seq = Tweens::Sequence(tw.world()).Append(Tweens::Scale(*t, {2, 2, 2}, 1));
  tw.Step(10);
  EXPECT_NEAR(t->position().x, 2, 1e-3f);
  EXPECT_TRUE(TweenSystem::Of(tw.world()).IsTweening(t));
  // Destroying the object kills the tweens on its transform and on its CanvasGroup without
  // completing them, so the completion count stays 0.
  tw->Destroy(go);
  tw.Step(100);  // the tweens must not touch the destroyed components (the sanitizer watches)
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(seq.IsActive());  // the sequence ran its time line out without its dead item
}

TEST_F(TweenTest, KillByTargetOrHandleOptionallyCompleting) {
  GameObject* go = tw.Create("Panel");
  auto* group = go->AddComponent<CanvasGroup>();
  int completes = 0;
  Tweens::Fade(*group, 0, 1).OnComplete([&] { ++completes; });
  tw.Step(5);
  // Kill returns the number of tweens it ended. With complete set, the tween first jumps to its
  // end value, alpha 0, and raises OnComplete.
  EXPECT_EQ(Tweens::Kill(tw.world(), group, /*complete=*/true), 1);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(TweenSystem::Of(tw.world()).IsTweening(group));

  auto h = FloatTween(10, 1);
  tw.Step(25);
  // Without completing, Kill leaves the value where it was: 5 after 25 frames, and the next 25 do
  // not move it.
  h.Kill();
  tw.Step(25);
  EXPECT_NEAR(value, 5, 1e-3f);
  h.SetEase(Ease::InQuad).Kill();  // calls on a dead handle do nothing

  // A tween killing itself from its own update is safe.
  TweenHandle self;
  // The lambda holds self by reference because the handle is assigned after the tween has been
  // built; updates first run in Step, when self is set.
  self = FloatTween(1, 1).OnUpdate([&] { self.Kill(); });
  tw.Step(2);
  EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  auto h = FloatTween(10, 1);
  tw.Step(10);
  h.Pause();
  // Without the pause these 20 frames would bring the value to 6. It stays at 2, and the 15 frames
  // after Play bring it to 5.
  tw.Step(20);
  EXPECT_NEAR(value, 2, 1e-3f);
  EXPECT_FALSE(h.IsPlaying());
  h.Play();
  tw.Step(15);
  EXPECT_NEAR(value, 5, 1e-3f);
}
