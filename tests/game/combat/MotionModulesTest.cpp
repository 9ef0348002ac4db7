// Knock-back, dash and pull-into-place modules: the knock-back's speed arithmetic alone, then each
// module on Vava and a zombie of the game's templates, struck through the hero's own hitbox.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Random.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/combat/MotionModules.h"
#include "tests/game/combat/ArenaFixtures.h"

using namespace CombatTesting;
using Core::BoundsInteraction;
using Core::Throwback;
using Engine::Vector3;

namespace {

// The speed alone: positions in, motion out, no fighter involved.
TEST(MotionModulesTest, ThrowbackSpeedSignsAndSoftImmunity) {
  Throwback tb;
  tb.throwbackVelocity = {10, 8, 0};
  // Each of the twenty calls must land between -11 and -9, a band of 1 around the configured 10,
  // with 1e-4 of slack for rounding. One call alone could miss a value that strays outside it. The
  // sign follows the third argument, the -1 direction, not the positions.
  for (int i = 0; i < 20; ++i) {
    auto m = tb.GetSpeedInstance({0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, false);
    EXPECT_GE(m.velocity.x, -11 - 1e-4);
    EXPECT_LE(m.velocity.x, -9 + 1e-4);
    EXPECT_TRUE(m.Active);
    EXPECT_FALSE(m.Hurricane);
    EXPECT_EQ(m.maxBounceCount, 5);
    EXPECT_FLOAT_EQ(m.bounceMinimalVelocity, 0.1f);
    // The last argument asks for the soft variant, which holds the upward speed to 1 at most
    // although 8 is configured.
    EXPECT_LE(tb.GetSpeedInstance({}, {1, 0, 0}, {1, 0, 0}, true).velocity.y, 1);
  }
  tb.throwbackType = Core::ThrowbackType::Outside;
  // Here only the two positions decide the side: the push runs from the first towards the second,
  // so from 2 to 0 it is negative. The direction argument points the other way in both calls, and
  // flipping the configured x from 10 to -10 must not change the result either.
  for (float vx : {10.f, -10.f}) {
    tb.throwbackVelocity.x = vx;
    EXPECT_LT(tb.GetSpeedInstance({2, 0, 0}, {0, 0, 0}, {1, 0, 0}, false).velocity.x, 0) << vx;
    EXPECT_GT(tb.GetSpeedInstance({-2, 0, 0}, {0, 0, 0}, {-1, 0, 0}, false).velocity.x, 0) << vx;
  }
  tb.throwbackType = Core::ThrowbackType::Hurricane;
  tb.throwbackVelocity = {10, 8, 4};
  // The hurricane kind pulls instead of pushing: from the second position at (1, 1, 1) back to the
  // first at the origin, which makes all three components negative even though the configured ones
  // are positive.
  auto h = tb.GetSpeedInstance({0, 0, 0}, {1, 1, 1}, {1, 0, 0}, false);
  EXPECT_TRUE(h.Hurricane);
  EXPECT_LT(h.velocity.x, 0);
  EXPECT_LT(h.velocity.y, 0);
  EXPECT_LT(h.velocity.z, 0);
}

Core::Character::CharacterMovement* Moves(Unit* u) { return u->MyCharacterMovement(); }

// Each row gets a fresh arena, a knock-back module and an attack carrying it. The row's setUp then
// changes the module, the attack or the fighters before the hero swings, and the victim's movement
// is read afterwards.
TEST(MotionModulesTest, ThrowbackOnARealHitByCase) {
  struct Case {
    const char* name;
    float enemyX;  // left of the hero: the hero turns to it
    std::function<void(Arena&, Throwback&, Core::AttackConfig&)> setUp;
    bool knocked;
    // Multiplied into the measured x speed so that one comparison serves both sides: a leftward -6
    // times -1 gives 6. It is 0 in the rows without a knock-back, where it is not read.
    float vxSign;
    // Checked in every row, knocked or not, because the border rule can be set on the victim even
    // when no knock-back starts, as the dizzying row shows.
    BoundsInteraction bounds;
    bool grabBroken = false;
  };
  // Puts the zombie in the hero's hands before the blow. The assertion in here leaves only this
  // lambda when it fails, so the row itself carries on.
  auto holdFirst = [](Arena& a) {
    Hands(a.hero)->SetEnemyToGrapple(Hands(a.enemy));
    Hands(a.hero)->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, true);
    a.w.tw.Step(1);
    ASSERT_TRUE(Hands(a.enemy)->IsGrappled());
  };
  const Case cases[] = {
      {"pushed the way the hero looks", 0.8f, [](Arena&, Throwback&, Core::AttackConfig&) {}, true, 1,
       BoundsInteraction::keepSpeed},
      {"looking left", -0.8f, [](Arena&, Throwback&, Core::AttackConfig&) {}, true, -1, BoundsInteraction::keepSpeed},
      {"held: broken free, then knocked", 0.8f, [&](Arena& a, Throwback&, Core::AttackConfig&) { holdFirst(a); },
       true, 1, BoundsInteraction::keepSpeed, true},
      {"only in the air, on the ground", 0.8f,
       [](Arena&, Throwback& tb, Core::AttackConfig&) { tb.useOnlyOnEnemyInAir = true; }, false, 0,
       BoundsInteraction::none},
      {"whack-a-mole", 0.8f,
       [](Arena&, Throwback&, Core::AttackConfig&) { Core::Character::CharacterServices::WhackAMoleMode = true; },
       false, 0, BoundsInteraction::none},
      {"dizzying, held: grab broken and border rule set, no knock-back", 0.8f,
       [&](Arena& a, Throwback&, Core::AttackConfig& cfg) {
         cfg.CoreModule()->canTriggerDizzy = true;
         holdFirst(a);
       },
       false, 0, BoundsInteraction::keepSpeed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(c.enemyX);
    // A zombie at -0.8 stands behind a hero who looks right, so he is turned first and his hitbox
    // opens on its side.
    if (c.enemyX < 0) Moves(a.hero)->ForceFlipToLeft();
    auto tb = Module<Throwback>();
    tb->throwbackVelocity = {6, 3, 0};
    tb->throwbackGravityMultipler = 1;
    tb->throwbackDuration = 1;
    tb->boundsInteraction = BoundsInteraction::keepSpeed;
    auto cfg = Arena::Attack(1, tb);
    // Runs once the module and attack are filled in, so a row can override them, and before the
    // swing, so a grab is already in place when the blow lands.
    c.setUp(a, *tb, *cfg);
    a.Swing(a.heroCombat, cfg, 2);
    // The mode is static and outlives the arena. It is cleared before the next assertion, which
    // may leave the test early and would otherwise pass the mode on to later tests.
    Core::Character::CharacterServices::WhackAMoleMode = false;
    // Proves that this very attack arrived. Without it the rows that expect no knock-back would
    // also pass on a swing that missed.
    ASSERT_EQ(a.enemyCombat->ReceivedAttack() ? a.enemyCombat->ReceivedAttack()->AttackConfig() : nullptr, cfg)
        << "struck";
    auto* m = Moves(a.enemy);
    EXPECT_EQ(m->HasActiveConstantSpeedBehaviour(), c.knocked);
    if (c.knocked) {
      EXPECT_GT(m->speedInstance.velocity.x * c.vxSign, 5);
      EXPECT_GT(m->speedInstance.velocity.y, 0);
    }
    EXPECT_EQ(m->CurrentBoundsInteraction, c.bounds);
    if (c.grabBroken) {
      // The grab has to be undone on both sides, the victim's and the holder's.
      EXPECT_FALSE(Hands(a.enemy)->IsPredictedTobeGrappled());
      EXPECT_FALSE(Hands(a.hero)->IsGrappling());
    }
  }
}

TEST(MotionModulesTest, ASoftImmuneVictimIsKnockedLowAndStopsAtBorders) {
  Arena a;
  auto tb = Module<Throwback>();
  tb->throwbackVelocity = {6, 8, 0};
  tb->boundsInteraction = BoundsInteraction::keepSpeed;
  auto cfg = Arena::Attack(1, tb);
  cfg->CoreModule()->enableSoftImmune = true;
  // Immune and off the ground: the blow is taken softly and only its hit hooks run.
  a.enemy->SetImmune(2);
  // Lifted half a unit, because the soft case needs the victim off the ground as well as immune.
  Moves(a.enemy)->TeleportTo({0.8f, 0.5f, 2}, false);
  a.Swing(a.heroCombat, cfg, 2);
  auto* m = Moves(a.enemy);
  ASSERT_TRUE(m->HasActiveConstantSpeedBehaviour());
  // Softness caps the rise at 1 instead of the configured 8, while the sideways speed stays near
  // its 6.
  EXPECT_LE(m->speedInstance.velocity.y, 1);
  EXPECT_GT(m->speedInstance.velocity.x, 5);
  // The module asks for keepSpeed, but a softly struck victim gets stop instead.
  EXPECT_EQ(m->CurrentBoundsInteraction, BoundsInteraction::stop);
}

TEST(MotionModulesTest, ASoftImmuneVictimInAnAttackOrTheBossJumpIsNotKnocked) {
  // The row that enters no state is the control: there the boss must be knocked, which shows that
  // the other two rows are spared because of their state.
  for (const char* state : {"", "Attack", "Boss Jump"}) {
    SCOPED_TRACE(state);
    Arena a(30);  // the zombie far away; a boss takes the blow
    Unit* boss = a.ZombieBoss({0.8f, 0, 2}, 2);
    ASSERT_TRUE(boss);
    Moves(boss)->ForceFlipToLeft();
    Core::Character::RunningAnimOptimize record{state};
    if (*state) {
      record.AttackConfig = Arena::Attack(0);
      record.OnStateEnter(boss, 0);
    }
    auto tb = Module<Throwback>();
    tb->throwbackVelocity = {6, 8, 0};
    tb->boundsInteraction = BoundsInteraction::keepSpeed;
    auto cfg = Arena::Attack(1, tb);
    cfg->CoreModule()->enableSoftImmune = true;
    // Immune and off the ground: the blow is taken softly.
    boss->SetImmune(2);
    Moves(boss)->TeleportTo({0.8f, 0.5f, 2}, false);
    a.Swing(a.heroCombat, cfg, 2);
    auto* combat = boss->GetComponent<UnitCombat>();
    ASSERT_EQ(combat->ReceivedAttack() ? combat->ReceivedAttack()->AttackConfig() : nullptr, cfg) << "struck";
    const bool knocked = !*state;
    EXPECT_EQ(Moves(boss)->CurrentBoundsInteraction == BoundsInteraction::stop, knocked);
    // The speed threshold keeps a slower motion begun by something else from counting as this
    // knock-back.
    EXPECT_EQ(Moves(boss)->HasActiveConstantSpeedBehaviour() && Moves(boss)->speedInstance.velocity.x > 5, knocked);
  }
}

// The hero begins an attack carrying the row's module, and frames are counted until a constant
// speed takes hold of him.
TEST(MotionModulesTest, DashesOnTheHerosAttackEntry) {
  using namespace Core::Attacks;
  struct Case {
    const char* name;
    std::shared_ptr<Core::AttackConfigModule> module;
    bool hitDuringDelay;
    int framesToDash;  // -1: never
    Vector3 velocity;
    float gravity, stopTime;
  };
  auto dash = [] {
    auto d = Module<Dash>();
    d->SpeedOnAttack = {5, 1, 0};
    d->AttackGravityMultiplier = 0.5f;
    return d;
  };
  auto late = [](float delay) {
    auto d = Module<DelayDash>();
    d->SpeedOnAttack = {4, 0, 0};
    d->delay = delay;
    return d;
  };
  auto damped = [] {
    auto d = Module<DampedDash>();
    d->AddSpeedOnAttack = {3, 0, 1};
    d->CurrentVelocityKeep = 0.5f;
    d->Duration = 0.4f;
    d->Delay = 0.2f;
    return d;
  };
  // The hero looks left; a standing hero has no speed of its own to keep.
  const Case cases[] = {
      {"dash at once", dash(), false, 0, {-5, 1, 0}, 0.5f, -1},
      {"a zero delay waits a frame", late(0), false, 1, {-4, 0, 0}, 0, -1},
      {"delayed", late(0.25f), false, 15, {-4, 0, 0}, 0, -1},
      {"damped after its delay", damped(), false, 12, {-3, 0, 1}, 0, 0.4f},
      {"damped, hit during the delay", damped(), true, -1, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(-0.8f);
    Moves(a.hero)->ForceFlipToLeft();
    // The zombie stands left of the hero and must face right for its blow to reach him in the row
    // that interrupts the delay.
    a.enemy->MyCharacterMovement()->ForceFlipToRight();
    a.w.tw.Step(1);
    auto* m = Moves(a.hero);
    a.Begin(a.hero, Arena::Attack(1, c.module));
    // Struck right after the attack begins, well inside the 0.2 s delay, so the pending dash has
    // to be dropped.
    if (c.hitDuringDelay) a.Swing(a.enemyCombat, Arena::Attack(1), 3);
    int frames = 0;
    // A dash at once skips the loop and counts 0 frames. The cap of 40 lies well past the longest
    // wait of 15, so it also ends the row that never dashes.
    while (!m->HasActiveConstantSpeedBehaviour() && frames < 40) {
      a.w.tw.Step(1);
      ++frames;
    }
    if (c.framesToDash < 0) {
      EXPECT_FALSE(m->HasActiveConstantSpeedBehaviour());
      continue;
    }
    ASSERT_TRUE(m->HasActiveConstantSpeedBehaviour());
    // Waits of 0 and 1 frames must match exactly; those given in seconds, such as 0.25 s for 15
    // frames, may be one frame off.
    EXPECT_NEAR(frames, c.framesToDash, c.framesToDash > 1 ? 1 : 0);
    // Only x is mirrored by the facing: 5 becomes -5 for a hero looking left, while y and z keep
    // their configured signs.
    EXPECT_NEAR(m->speedInstance.velocity.x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(m->speedInstance.velocity.y, c.velocity.y, 1e-4f);
    EXPECT_NEAR(m->speedInstance.velocity.z, c.velocity.z, 1e-4f);
    EXPECT_FLOAT_EQ(m->speedInstance.Gravity, c.gravity);
    EXPECT_FLOAT_EQ(m->speedInstance.stopTime, c.stopTime);
    EXPECT_EQ(m->speedInstance.bounceSpeedMultiplier, 0);
  }
}

TEST(MotionModulesTest, AdjustPosPullsTheVictimShortByAntiClip) {
  struct Case {
    const char* name;
    float enemyX;
    bool standingUp;
    // The target lies 3 ahead of the hero and antiClip takes 0.5 off, hence 2.5 or, mirrored,
    // -2.5. A victim that is standing up stays at its 0.8.
    float endX;
  };
  // The hero at 0 pulls the zombie to 3 in front of it, stopping 0.5 short.
  const Case cases[] = {
      {"looking right", 0.8f, false, 2.5f},
      {"looking left", -0.8f, false, -2.5f},
      {"standing up: left alone", 0.8f, true, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(c.enemyX);
    if (c.enemyX < 0) Moves(a.hero)->ForceFlipToLeft();
    auto adj = Module<Core::Attacks::AdjustPos>();
    adj->pos = {3, 0, 0};
    adj->transitionTime = 0.5f;
    adj->strenght = {1, 1, 1};
    adj->antiClip = 0.5f;
    Core::Character::RunningAnimOptimize standUp("Stand");
    if (c.standingUp) standUp.OnStateEnter(a.enemy, 0);
    a.Swing(a.heroCombat, Arena::Attack(1, adj), 2);
    // Twice the transition time, so the pull is over before the position is read.
    a.w.tw.StepSeconds(1);
    EXPECT_NEAR(a.EnemyX(), c.endX, 0.15f);
  }
}

}  // namespace
