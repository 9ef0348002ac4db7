// Constant-speed motion: gravity, bounces, friction, ricochet mode, paused time.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/testing/TestWorld.h"
#include "engine/time/Time.h"
#include "game/combat/ConstantSpeedInstance.h"

using Core::ConstantSpeedInstance;
using Engine::Vector3;

namespace {

struct ConstantSpeedTest : ::testing::Test {
  Engine::Testing::TestWorld tw;  // a 60 Hz clock
  void SetUp() override { tw.Step(1); }
  void TearDown() override { Engine::Time::SetTimeScale(1); }
  static ConstantSpeedInstance Make(Vector3 v, float stopTime, float bounce, float minBounce = 0.1f, int maxBounces = 100,
                                    bool hurricane = false, bool stopOnGround = false) {
    return ConstantSpeedInstance(v, {}, 1, stopTime, bounce, {}, minBounce, maxBounces, hurricane, stopOnGround, nullptr);
  }
};

TEST_F(ConstantSpeedTest, PausedTimeChangesNothing) {
  auto m = Make({3, 0, 0}, 1, 0.5f, 0.1f, 100, true);
  Vector3 prev = m.previousPosition;
  Engine::Time::SetTimeScale(0);
  Vector3 v = m.UpdateVelocity(-60, false, 0.016f, {}, {5, 5, 5}, false);
  EXPECT_EQ(v.x, 3);
  EXPECT_EQ(m.previousPosition.x, prev.x);
}

TEST_F(ConstantSpeedTest, GroundContactRules) {
  // Counted bounce with a subscriber.
  auto m = Make({0, -8, 0}, -1, 0.5f);
  std::vector<int> events;
  m.OnBounce.Add(Engine::Callback<int>::Lambda(this, [&](int n) { events.push_back(n); }));
  Vector3 v = m.UpdateVelocity(-60, true, 0.016f, {}, {}, false);
  EXPECT_FLOAT_EQ(v.y, 4);
  EXPECT_EQ(events, std::vector<int>{0});
  EXPECT_EQ(m.currentBounceCount, 1);

  // Too slow to bounce: the bounce branch is taken, so the no-bounce ground rule is not.
  auto slow = Make({0, -0.05f, 0}, -1, 0.5f);
  EXPECT_FLOAT_EQ(slow.UpdateVelocity(-60, true, 0.016f, {}, {}, false).y, -0.05f);

  // Without bounces a grounded fall is pinned down.
  auto flat = Make({0, -8, 0}, -1, 0);
  EXPECT_FLOAT_EQ(flat.UpdateVelocity(-60, true, 0.016f, {}, {}, false).y, -1);
  auto flatZero = Make({0, -8, 0}, -1, 0);
  EXPECT_FLOAT_EQ(flatZero.UpdateVelocity(-60, true, 0.016f, {}, {}, true).y, 0);

  // Without a subscriber the count never advances, so the limit does not stop the bounces.
  auto free = Make({0, -8, 0}, -1, 0.5f, 0.1f, 1);
  free.UpdateVelocity(-60, true, 0.016f, {}, {}, false);
  free.velocity.y = -8;
  EXPECT_FLOAT_EQ(free.UpdateVelocity(-60, true, 0.016f, {}, {}, false).y, 4);
  EXPECT_EQ(free.currentBounceCount, 0);

  // Instant stop keeps y and z to their own rules.
  auto stop = Make({5, -8, 2}, -1, 0, 0.1f, 100, false, true);
  Vector3 s = stop.UpdateVelocity(-60, true, 0.016f, {}, {}, false);
  EXPECT_EQ(s.x, 0);
  EXPECT_FLOAT_EQ(s.y, -1);
  EXPECT_FLOAT_EQ(s.z, 2);

  // In the air gravity acts.
  auto air = Make({0, 0, 0}, -1, 0);
  EXPECT_FLOAT_EQ(air.UpdateVelocity(-60, false, 0.5f, {}, {}, false).y, -30);
}

TEST_F(ConstantSpeedTest, FrictionFadesButNeverReversesOrGrows) {
  auto m = Make({6, 0, 0}, 1, 0);
  float dt = Engine::Time::deltaTime();
  m.AddFriction();
  EXPECT_NEAR(m.velocity.x, 6 * (1 - dt * 10), 1e-4);

  auto none = Make({6, 0, 0}, -1, 0);
  none.AddFriction();
  EXPECT_EQ(none.velocity.x, 6);
  auto zero = Make({6, 0, 0}, 0, 0);
  zero.AddFriction();
  EXPECT_EQ(zero.velocity.x, 6);

  // A stop time shorter than ten frames would flip the motion every frame.
  for (float stopTime : {0.1f, 0.01f, 0.001f}) {
    auto fast = Make({6, 0, -3}, stopTime, 0);
    for (int i = 0; i < 3; ++i) {
      fast.AddFriction();
      EXPECT_GE(fast.velocity.x, 0) << stopTime;
      EXPECT_LE(fast.velocity.x, 6) << stopTime;
      EXPECT_LE(fast.velocity.z, 0) << stopTime;
    }
  }
}

TEST_F(ConstantSpeedTest, RicochetFlipsABlockedAxisOnTheThirdUpdate) {
  Engine::Random::InitState(3);
  auto m = Make({4, 0, 0}, -1, 0, 0.1f, 100, true);
  float d = Engine::Time::deltaTime();
  Vector3 pos = m.previousPosition + Vector3{4 * d, 0, 0};
  // Moving freely: the counter stays 0.
  m.UpdateVelocity(-60, false, d, {}, pos, false);
  EXPECT_EQ(m.flipCounter, 0);
  // Two blocked updates, then a free one: reset.
  m.UpdateVelocity(-60, false, d, {}, pos, false);
  m.UpdateVelocity(-60, false, d, {}, pos, false);
  EXPECT_EQ(m.flipCounter, 2);
  pos = pos + Vector3{4 * d, 0, 0};
  m.UpdateVelocity(-60, false, d, {}, pos, false);
  EXPECT_EQ(m.flipCounter, 0);
  EXPECT_EQ(m.velocity.x, 4);
  // Three blocked updates flip x.
  for (int i = 0; i < 3; ++i) m.UpdateVelocity(-60, false, d, {}, pos, false);
  EXPECT_EQ(m.flipCounter, 0);
  EXPECT_LE(m.velocity.x, -4 * 0.9f + 1e-4);
  EXPECT_GE(m.velocity.x, -4 * 1.1f - 1e-4);
  // No gravity in this mode; a grounded fall turns upward.
  m.velocity.y = -2;
  m.UpdateVelocity(-60, true, d, {}, pos, false);
  EXPECT_FLOAT_EQ(m.velocity.y, 2);
}

TEST_F(ConstantSpeedTest, FinishCallbackRunsOnce) {
  int runs = 0;
  ConstantSpeedInstance m({}, {}, 1, -1, 0, {}, 0.1f, 1, false, false, [&] { ++runs; });
  EXPECT_TRUE(m.Active);
  auto copy = m;
  m.UseOnFinished();
  m.UseOnFinished();
  EXPECT_EQ(runs, 1);
  copy.UseOnFinished();
  EXPECT_EQ(runs, 2) << "a copy is independent";
}

}  // namespace
