// The flying-hitbox routine's own timing on a stand-in fighter: its hooks a frame later, the
// flight's 1-10 s clamp, the 0.05 s waits around an impact, a protected flight, the end when its
// thrower is gone or it is reset. A hero's real throw into a second enemy is in GrabPlayTest.
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/combat/Toss.h"
#include "tests/game/combat/CombatFixtures.h"

using namespace Core;
using namespace CombatTesting;

namespace {

// Keeps the arguments of both hooks in call order, so a test can check how often each one ran and
// whom it was given. The pointers are borrowed from the test world.
struct RecordingHooks : AttackConfigModule, IOnAttackStart, IOnSetCollider {
  std::vector<ICombatUnit*> starts;
  std::vector<AttackDealer*> sets;
  void OnAttackStart(ICombatUnit* u) override { starts.push_back(u); }
  void OnSetCollider(AttackDealer* d) override { sets.push_back(d); }
};

struct ThrownUnitTest : ::testing::Test {
  Engine::Testing::TestWorld tw;
  FakeFighter* thrower = nullptr;
  FakeFighter* thrown = nullptr;
  Attacks::Toss toss;
  std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
  void SetUp() override {
    thrower = MakeFighter(tw, "Hero", {});
    thrown = MakeFighter(tw, "Zombie", {1, 0, 0});
    thrown->showsHit = true;
    toss.tossVelocity = {6, 2, 0};
    toss.tossDuration = 2;
    toss.EnemyIntoProjectile = MakeAttack(7);
    toss.EnemyIntoProjectile->CoreModule()->minHitDuration = 0.4f;
    toss.EnemyIntoProjectile->Modules.push_back(hooks);
    // One frame passes before a test throws, so the fighters have already lived through an update
    // when the toss begins.
    tw.Step(1);
  }
  AttackDealer* flying() const { return thrown->dealer; }
  /// Seconds from the throw until the flying hitbox closes (-1: still open after `limit`).
  float FlightLength(float limit) {
    // The clock is read before the throw, so the frame the throw waits counts towards the length.
    // With frames of 1/60 s the result also runs past the true end by up to a frame.
    float t0 = Engine::Time::time();
    flying()->SetExternalUser(thrower, toss);
    // The throw takes hold a frame after the call. Without this step the first check could take a
    // hitbox that has not opened yet for a flight that is already over.
    tw.Step(1);
    while (Engine::Time::time() - t0 < limit) {
      if (!flying()->ColliderOn()) return Engine::Time::time() - t0;
      tw.Step(1);
    }
    return -1;
  }
};

TEST_F(ThrownUnitTest, BecomesTheThrowsAttackAFrameLaterAndFliesAway) {
  thrower->facing = -1;
  flying()->SetExternalUser(thrower, toss);
  EXPECT_TRUE(hooks->starts.empty()) << "waits a frame";
  tw.Step(1);
  EXPECT_EQ(flying()->AttackConfig(), toss.EnemyIntoProjectile);
  EXPECT_EQ(flying()->externalUser(), thrower);
  ASSERT_EQ(hooks->starts.size(), 1u);
  EXPECT_EQ(hooks->starts[0], thrown);
  ASSERT_EQ(hooks->sets.size(), 1u);
  EXPECT_EQ(hooks->sets[0], flying());
  ASSERT_EQ(thrown->motions.size(), 1u);
  EXPECT_TRUE(thrown->startedImmediately[0]);
  // The toss velocity has x = 6 and the thrower's facing is -1, so 6 * -1 = -6.
  EXPECT_FLOAT_EQ(thrown->motions[0].velocity.x, -6) << "thrown the way the thrower faces";
  EXPECT_TRUE(flying()->ColliderOn());
  tw.Step(3);
  EXPECT_GE(thrown->sustains, 3) << "the flight is kept moving every frame";
  EXPECT_TRUE(thrown->immuneCalls.empty());
}

TEST_F(ThrownUnitTest, FlightLengthIsClampedToOneToTenSeconds) {
  struct Row {
    // A duration of 0.2 is raised to 1, 30 is cut to 10, and 3 lies inside the range and is kept.
    // The 0.1 s above each bound is about six frames of slack.
    float tossDuration, atLeast, atMost;
  } rows[] = {{0.2f, 1.0f, 1.1f}, {30, 10.0f, 10.1f}, {3, 3.0f, 3.1f}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.tossDuration);
    toss.tossDuration = r.tossDuration;
    // The limit of 12 s lies above the longest allowed flight, so a flight that is never cut
    // returns -1 and fails the lower bound. The same pair flies again in each round, which needs
    // the last flight to be fully over.
    float length = FlightLength(12);
    EXPECT_GE(length, r.atLeast);
    EXPECT_LE(length, r.atMost);
    EXPECT_EQ(flying()->externalUser(), nullptr);
    EXPECT_FALSE(flying()->InFlight());
    EXPECT_TRUE(thrown->hits.empty()) << "no impact without a landed blow";
  }
}

TEST_F(ThrownUnitTest, EndsShortlyAfterTheThrowerIsGone) {
  flying()->SetExternalUser(thrower, toss);
  tw.Step(5);
  ASSERT_TRUE(flying()->ColliderOn());
  tw->DestroyImmediate(thrower->gameObject());
  float gone = Engine::Time::time();
  // The two checks lie on either side of the 0.05 s grace: still open on the first frame at or
  // past 0.03 s, closed by the one at or past 0.1 s. The thrower pointer must not be used from
  // here on.
  tw.StepUntil([&] { return Engine::Time::time() - gone >= 0.03f; });
  EXPECT_TRUE(flying()->ColliderOn()) << "0.05 s grace";
  tw.StepUntil([&] { return Engine::Time::time() - gone >= 0.1f; });
  EXPECT_FALSE(flying()->ColliderOn());
  EXPECT_FALSE(flying()->InFlight());
}

TEST_F(ThrownUnitTest, ALandedBlowIsTakenBackOnImpact) {
  flying()->SetExternalUser(thrower, toss);
  tw.Step(4);
  thrown->landed = true;
  float landed = Engine::Time::time();
  tw.StepUntil([&] { return !thrown->hits.empty(); }, 30);
  ASSERT_EQ(thrown->hits.size(), 1u);
  // The 1e-4 absorbs float rounding when two clock readings are subtracted.
  EXPECT_GE(Engine::Time::time() - landed, 0.05f - 1e-4f);
  EXPECT_EQ(thrown->hits[0].config, toss.EnemyIntoProjectile.get());
  EXPECT_FLOAT_EQ(thrown->hits[0].minHitResetTime, 0.4f);
  EXPECT_TRUE(thrown->hits[0].sync);
  EXPECT_FALSE(thrown->hits[0].soft);
  ASSERT_TRUE(thrown->received);
  EXPECT_EQ(thrown->received->AttackConfig(), toss.EnemyIntoProjectile);
  EXPECT_EQ(thrown->received->Attacker(), flying());
  // The hit comes after the first wait, and the hitbox stays open through the second. Closing it
  // together with the hit would fail here.
  EXPECT_TRUE(flying()->ColliderOn());
  tw.StepUntil([&] { return !flying()->ColliderOn(); }, 30);
  // two 0.05 s waits, each ending on a frame boundary, after the frame that saw the blow
  EXPECT_LE(Engine::Time::time() - landed, 0.1f + 3.f / 60 + 1e-4f);
}

TEST_F(ThrownUnitTest, AProtectedFlightStaysImmuneAndIgnoresLandedBlows) {
  toss.ThrewEnemyImmuneToAttacks = true;
  toss.tossDuration = 1;
  flying()->SetExternalUser(thrower, toss);
  ASSERT_EQ(thrown->immuneCalls.size(), 1u) << "immune before the first frame";
  EXPECT_FLOAT_EQ(thrown->immuneCalls[0], 0.1f);
  thrown->landed = true;
  // Twenty frames are about 0.33 s: long past the 0.05 s after which an unprotected flight would
  // have taken its hit, yet well inside the 1 s flight.
  tw.Step(20);
  EXPECT_GE(thrown->immuneCalls.size(), 15u);
  EXPECT_TRUE(thrown->hits.empty());
  EXPECT_TRUE(flying()->ColliderOn());
}

TEST_F(ThrownUnitTest, AResetEndsTheFlightAtOnce) {
  flying()->SetExternalUser(thrower, toss);
  tw.Step(3);
  flying()->ResetExtrnalUser();
  EXPECT_FALSE(flying()->ColliderOn());
  EXPECT_FALSE(flying()->InFlight());
  EXPECT_EQ(flying()->externalUser(), nullptr);
  // These extra frames show that nothing left over from the cancelled flight opens the hitbox
  // again.
  tw.Step(3);
  EXPECT_FALSE(flying()->ColliderOn());
}

}  // namespace
