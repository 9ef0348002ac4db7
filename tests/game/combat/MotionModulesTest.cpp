// Knock-back and dash modules against stand-in fighters.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "game/character/CharacterServices.h"
#include "game/combat/MotionModules.h"
#include "tests/game/combat/CombatFixtures.h"

using namespace Core;
using namespace CombatTesting;
using Engine::Vector3;

namespace {

struct MotionModulesTest : ::testing::Test {
  Engine::Testing::TestWorld tw;
  FakeFighter* attacker = nullptr;
  FakeFighter* victim = nullptr;
  void SetUp() override {
    attacker = MakeFighter(tw, "Hero", {0, 0, 0});
    victim = MakeFighter(tw, "Enemy", {1, 0, 0});
    attacker->dealer->SetAttackConfig(MakeAttack());
    tw.Step(1);
  }
};

TEST_F(MotionModulesTest, ThrowbackDirectionsAndSoftImmunity) {
  Throwback tb;
  tb.throwbackVelocity = {10, 8, 0};
  for (int i = 0; i < 20; ++i) {
    auto m = tb.GetSpeedInstance({0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, false);
    EXPECT_GE(m.velocity.x, -11 - 1e-4);
    EXPECT_LE(m.velocity.x, -9 + 1e-4);
    EXPECT_TRUE(m.Active);
    EXPECT_FALSE(m.Hurricane);
    EXPECT_EQ(m.maxBounceCount, 5);
    EXPECT_FLOAT_EQ(m.bounceMinimalVelocity, 0.1f);
    EXPECT_LE(tb.GetSpeedInstance({}, {1, 0, 0}, {1, 0, 0}, true).velocity.y, 1);
  }
  tb.throwbackType = ThrowbackType::Outside;
  for (float vx : {10.f, -10.f}) {
    tb.throwbackVelocity.x = vx;
    EXPECT_LT(tb.GetSpeedInstance({2, 0, 0}, {0, 0, 0}, {1, 0, 0}, false).velocity.x, 0) << vx;
    EXPECT_GT(tb.GetSpeedInstance({-2, 0, 0}, {0, 0, 0}, {-1, 0, 0}, false).velocity.x, 0) << vx;
  }
  tb.throwbackType = ThrowbackType::Hurricane;
  tb.throwbackVelocity = {10, 8, 4};
  auto h = tb.GetSpeedInstance({0, 0, 0}, {1, 1, 1}, {1, 0, 0}, false);
  EXPECT_TRUE(h.Hurricane);
  EXPECT_LT(h.velocity.x, 0);
  EXPECT_LT(h.velocity.y, 0);
  EXPECT_LT(h.velocity.z, 0);
}

TEST_F(MotionModulesTest, ThrowbackOnHit) {
  Throwback tb;
  tb.throwbackVelocity = {6, 3, 0};
  tb.boundsInteraction = BoundsInteraction::keepSpeed;
  attacker->facing = -1;
  tb.OnAttackHit(attacker->dealer, victim);
  ASSERT_EQ(victim->motions.size(), 1u);
  EXPECT_TRUE(victim->startedImmediately[0]);
  EXPECT_LT(victim->motions[0].velocity.x, 0) << "pushed the way the attacker looks";
  EXPECT_EQ(victim->bounds, BoundsInteraction::keepSpeed);
  EXPECT_EQ(victim->grabBreaks, 1);

  // A border that delivered the blow is the source.
  auto* border = MakeFighter(tw, "Border", {5, 0, 0});
  border->facing = 1;
  victim->received = std::make_shared<AttackInstance>(attacker->dealer->AttackConfig(), attacker->dealer, border->dealer);
  tb.OnAttackHit(attacker->dealer, victim);
  EXPECT_GT(victim->motions.back().velocity.x, 0);

  // Soft-immune victim: stop at borders; inside an attack it is not moved at all.
  victim->softImmune = true;
  tb.OnAttackHit(attacker->dealer, victim);
  EXPECT_EQ(victim->bounds, BoundsInteraction::stop);
  EXPECT_LE(victim->motions.back().velocity.y, 1);
  size_t n = victim->motions.size();
  victim->inAttack = true;
  tb.OnAttackHit(attacker->dealer, victim);
  EXPECT_EQ(victim->motions.size(), n);
  victim->softImmune = victim->inAttack = false;

  // Only in the air.
  tb.useOnlyOnEnemyInAir = true;
  victim->groundDistance = 0.2f;
  tb.OnAttackHit(attacker->dealer, victim);
  EXPECT_EQ(victim->motions.size(), n);
  tb.useOnlyOnEnemyInAir = false;

  // Whack-a-mole: nothing.
  Character::CharacterServices::WhackAMoleMode = true;
  tb.OnAttackHit(attacker->dealer, victim);
  Character::CharacterServices::WhackAMoleMode = false;
  EXPECT_EQ(victim->motions.size(), n);

  // A dizzying attack breaks the grab and sets the border rule but does not knock back.
  attacker->dealer->AttackConfig()->CoreModule()->canTriggerDizzy = true;
  int breaks = victim->grabBreaks;
  victim->bounds = BoundsInteraction::none;
  tb.OnAttackHit(attacker->dealer, victim);
  EXPECT_EQ(victim->motions.size(), n);
  EXPECT_EQ(victim->grabBreaks, breaks + 1);
  EXPECT_EQ(victim->bounds, BoundsInteraction::keepSpeed);
}

TEST_F(MotionModulesTest, Dashes) {
  Attacks::Dash dash;
  dash.SpeedOnAttack = {5, 1, 0};
  dash.AttackGravityMultiplier = 0.5f;
  attacker->facing = -1;
  dash.OnAttackStart(attacker);
  ASSERT_EQ(attacker->motions.size(), 1u);
  EXPECT_EQ(attacker->motions[0].velocity.x, -5);
  EXPECT_EQ(attacker->motions[0].Gravity, 0.5f);
  EXPECT_EQ(attacker->motions[0].stopTime, -1);
  EXPECT_EQ(attacker->motions[0].bounceSpeedMultiplier, 0);

  Attacks::DelayDash late;
  late.SpeedOnAttack = {4, 0, 0};
  late.delay = 0;
  attacker->facing = 1;
  late.OnAttackStart(attacker);
  EXPECT_EQ(attacker->motions.size(), 1u) << "a zero delay still waits a frame";
  tw.Step(1);
  ASSERT_EQ(attacker->motions.size(), 2u);
  EXPECT_EQ(attacker->motions[1].velocity.x, 4);

  Attacks::DampedDash damped;
  damped.AddSpeedOnAttack = {3, 0, 0};
  damped.CurrentVelocityKeep = 0.5f;
  damped.Duration = 0.4f;
  damped.Delay = 0.2f;
  attacker->velocity = {2, 0, 1};
  attacker->facing = -1;
  damped.OnAttackStart(attacker);
  tw.StepSeconds(0.3);
  ASSERT_EQ(attacker->motions.size(), 3u);
  EXPECT_FLOAT_EQ(attacker->motions[2].velocity.x, 1 - 3);
  EXPECT_FLOAT_EQ(attacker->motions[2].velocity.z, 0.5f);
  EXPECT_FLOAT_EQ(attacker->motions[2].stopTime, 0.4f);

  damped.OnAttackStart(attacker);
  tw.Step(2);
  attacker->showsHit = true;  // hit during the delay
  tw.StepSeconds(0.3);
  EXPECT_EQ(attacker->motions.size(), 3u);
}

TEST_F(MotionModulesTest, AdjustPosStopsShortByAntiClip) {
  Attacks::AdjustPos adj;
  adj.pos = {3, 0, 0};
  adj.transitionTime = 0.5f;
  adj.strenght = {1, 1, 1};
  adj.antiClip = 0.5f;
  victim->transform()->SetPosition({0, 0, 0});
  attacker->transform()->SetPosition({0, 0, 0});
  adj.OnAttackHit(attacker->dealer, victim);
  tw.StepSeconds(1);
  EXPECT_NEAR(victim->transform()->position().x, 2.5f, 0.1f);

  // Mirrored attacker pulls to the other side; a standing-up victim is left alone.
  attacker->facing = -1;
  victim->transform()->SetPosition({0, 0, 0});
  adj.OnAttackHit(attacker->dealer, victim);
  tw.StepSeconds(1);
  EXPECT_NEAR(victim->transform()->position().x, -2.5f, 0.1f);
  victim->standingUp = true;
  adj.OnAttackHit(attacker->dealer, victim);
  tw.StepSeconds(1);
  EXPECT_NEAR(victim->transform()->position().x, -2.5f, 0.1f);
}

}  // namespace
