// The grab handler's rules on real heroes and zombies walking into each other: which side a
// second holder may join from, how many may hold at once, how long a candidate stays
// grabbable, the start delay before a hold counts, a renewal moving the end of a hold, holds on
// a bonus level, an enemy struggling free; and the holding state's entry with nobody in reach,
// while it holds already, or with a held hero on a bonus level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/time/Time.h"
#include "game/character/CharacterMovement.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/Controller.h"
#include "game/character/HitStateServices.h"
#include "game/combat/GrappleHandler.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::GrappleHandler;

namespace {

GrappleHandler* Hands(Unit* u) { return u->GetComponentInChildren<GrappleHandler>(true); }

struct Street {
  UnitWorld w;
  Unit* Place(const char* name, Engine::Vector3 at, int team) {
    Unit* u = w.Spawn(name, at, team, 2);
    if (u) w.SettleSpawn(u);
    return u;
  }
  /// `who` walks along x (`dx` its direction) until it holds someone, at most `frames` frames.
  void Walk(Unit* who, float dx, int frames = 60) {
    who->MyController()->AddDirection({dx, 0});
    for (int f = 0; f < frames && !Hands(who)->IsGrappling(); ++f) w.tw.Step(1);
    who->MyController()->AddDirection({0, 0});
  }
  struct Hold {
    Unit* vava;
    Unit* zombie;
  };
  /// Vava walks into a zombie standing still until it holds it.
  Hold VavaHoldsAZombie() {
    Hold h{Place("Vava", {-1.6f, 0, 2}, 1), Place("Zombie", {0, 0, 2}, 2)};
    h.zombie->MyController()->SetEnabled(false);
    Walk(h.vava, 1);
    return h;
  }
};
struct Grabs : ::testing::Test, Street {};

TEST_F(Grabs, ASecondHolderJoinsOnlyFromTheOtherSide) {
  // Offsets along x from the held enemy; the one exactly level with it is on neither side.
  struct Case {
    const char* what;
    float dx;
    bool joins;
  } cases[] = {{"same side", -0.5f, false}, {"other side", 0.5f, true}, {"level with the victim", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Street g;
    const Street::Hold h = g.VavaHoldsAZombie();
    Unit* zombie = h.zombie;
    ASSERT_TRUE(Hands(h.vava)->IsGrappling());
    g.w.tw.Step(10);  // pulled into place
    const float victimX = Hands(zombie)->transform()->position().x;
    // The second comes up from the front of the street, facing the enemy.
    Unit* zeziz = g.Place("Zeziz", {victimX + c.dx, 0, 0.9f}, 1);
    if (c.dx <= 0)
      zeziz->MyCharacterMovement()->ForceFlipToRight();
    else
      zeziz->MyCharacterMovement()->ForceFlipToLeft();
    zeziz->MyController()->AddDirection({0, 1});
    float drift = 0;  // how far either strays from level before the hold
    for (int f = 0; f < 60 && !Hands(zeziz)->IsGrappling(); ++f) {
      drift = std::max({drift, std::abs(Hands(zeziz)->transform()->position().x - victimX),
                        std::abs(Hands(zombie)->transform()->position().x - victimX)});
      g.w.tw.Step(1);
    }
    zeziz->MyController()->AddDirection({0, 0});
    EXPECT_EQ(Hands(zeziz)->IsGrappling(), c.joins);
    EXPECT_EQ(Hands(zombie)->LiveAttackers().size(), c.joins ? 2u : 1u);
    if (c.dx == 0) {
      EXPECT_EQ(drift, 0) << "walked in level";
    }
  }
}

TEST_F(Grabs, AHoldCountsOnlyAfterItsStartDelay) {
  Unit* vava = Place("Vava", {-1.6f, 0, 2}, 1);
  Unit* zombie = Place("Zombie", {0, 0, 2}, 2);
  zombie->MyController()->SetEnabled(false);
  vava->MyController()->AddDirection({1, 0});
  ASSERT_TRUE(w.tw.StepUntil([&] { return Hands(zombie)->IsPredictedTobeGrappled(); }, 60));
  vava->MyController()->AddDirection({0, 0});
  const float joined = Engine::Time::time();
  ASSERT_TRUE(w.tw.StepUntil([&] { return Hands(zombie)->IsGrappled(); }, 30));
  EXPECT_NEAR(Engine::Time::time() - joined, GrappleHandler::GrappleStartDelay, 1.5 / 60);
  EXPECT_TRUE(zombie->Animator()->Grabbed);
}

TEST_F(Grabs, ARenewalMovesTheEndOfTheHold) {
  const Hold h = VavaHoldsAZombie();
  Unit* vava = h.vava;
  Unit* zombie = h.zombie;
  ASSERT_TRUE(Hands(vava)->IsGrappling());
  w.tw.StepSeconds(1);
  // A grab module renews the hold past the grab state's 5 s.
  const float renewed = Engine::Time::time();
  Hands(vava)->GrappleEnemy(6, true, Core::GrappleAnimationVariant::Variant1, false);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Hands(zombie)->IsPredictedTobeGrappled(); }, 600));
  EXPECT_NEAR(Engine::Time::time() - renewed, 6, 0.05f);
}

TEST_F(Grabs, OnABonusLevelAHoldRunsUntilLetGo) {
  w.game.bonusLevel = true;
  const Hold h = VavaHoldsAZombie();
  Unit* vava = h.vava;
  Unit* zombie = h.zombie;
  ASSERT_TRUE(Hands(vava)->IsGrappling());
  w.tw.StepSeconds(8);  // well past the grab state's 5 s
  EXPECT_TRUE(Hands(zombie)->IsGrappled());
  Hands(vava)->StopGrapple(false);
  EXPECT_FALSE(Hands(zombie)->IsPredictedTobeGrappled());
}

TEST_F(Grabs, ACandidateStaysGrabbableForUnderATenthOfASecond) {
  struct Case {
    float age;
    bool grabbed;
  } cases[] = {{0.09f, true}, {0.1f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    Street g;
    Unit* vava = g.Place("Vava", {-1.6f, 0, 2}, 1);
    Unit* zombie = g.Place("Zombie", {4, 0, 2}, 2);
    zombie->MyController()->SetEnabled(false);
    // As a grab module does on a hit: the victim becomes the candidate, the grab follows later.
    Hands(vava)->SetEnemyToGrapple(Hands(zombie));
    g.w.tw.SetFrameDelta(c.age);
    g.w.tw.Step(1);
    g.w.tw.SetFrameDelta(1.0 / 60);
    EXPECT_EQ(Hands(vava)->EnemyToGrapple() != nullptr, c.grabbed);
    Hands(vava)->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, false);
    EXPECT_EQ(Hands(vava)->IsGrappling(), c.grabbed);
    EXPECT_EQ(Hands(zombie)->IsPredictedTobeGrappled(), c.grabbed);
  }
}

TEST_F(Grabs, AFifthHolderIsRefused) {
  Unit* zombie = Place("Zombie", {0, 0, 2}, 2);
  zombie->MyController()->SetEnabled(false);
  // Two from the sides, then the rest from the front of the street, each facing the enemy.
  struct Holder {
    const char* name;
    Engine::Vector3 at;
  } holders[] = {{"Vava", {-1.6f, 0, 2}},        {"Zeziz", {1.6f, 0, 2}},       {"VuzeDad", {-0.5f, 0, 0.9f}},
                 {"Vedade", {0.5f, 0, 0.9f}},     {"VavaAlt", {0, 0, 0.9f}}};
  int n = 0;
  for (const Holder& h : holders) {
    SCOPED_TRACE(h.name);
    Unit* u = Place(h.name, h.at, 1);
    ASSERT_TRUE(u);
    if (h.at.x < 0 || (h.at.x == 0 && n % 2 == 0))
      u->MyCharacterMovement()->ForceFlipToRight();
    else
      u->MyCharacterMovement()->ForceFlipToLeft();
    const Engine::Vector2 dir = h.at.z < 2 ? Engine::Vector2{0, 1} : Engine::Vector2{h.at.x < 0 ? 1.f : -1.f, 0};
    u->MyController()->AddDirection(dir);
    for (int f = 0; f < 60 && !Hands(u)->IsGrappling(); ++f) w.tw.Step(1);
    u->MyController()->AddDirection({0, 0});
    ++n;
    EXPECT_EQ(Hands(u)->IsGrappling(), n <= 4);
    EXPECT_EQ(Hands(zombie)->LiveAttackers().size(), size_t(std::min(n, 4)));
  }
}

// The push of a hero who breaks free needs a player slot: an enemy freed by its own struggle
// pushes nobody.
TEST_F(Grabs, AnEnemyThatStrugglesFreePushesNobody) {
  Unit* vava = Place("Vava", {-1.6f, 0, 2}, 1);
  Unit* zombie = Place("Zombie", {0, 0, 2}, 2);
  zombie->MyController()->SetEnabled(false);
  zombie->MyStats()->useInputToRelease = true;  // this one fights a hold like a hero
  zombie->MyStats()->inputCountToRelease = 6;
  Walk(vava, 1);
  ASSERT_TRUE(Hands(vava)->IsGrappling());
  for (int i = 0; i < 10 && Hands(zombie)->IsPredictedTobeGrappled(); ++i) {
    zombie->MyController()->AddMove(Core::Character::MoveType::A, true);
    w.tw.Step(1);
  }
  EXPECT_FALSE(Hands(zombie)->IsPredictedTobeGrappled()) << "struggled free";
  EXPECT_FALSE(Hands(vava)->IsGrappling());
  EXPECT_TRUE(zombie->IsGrabImmune());
  EXPECT_EQ(Core::Character::HitStateServices::Count("PushUnit"), 0);
  w.tw.Step(2);
  EXPECT_FALSE(vava->Animator()->IsHit) << "the holder is not knocked down";
}

// The holding state entered with nobody in reach holds nothing and turns nobody.
TEST_F(Grabs, HoldingWithNobodyInReachHoldsNothing) {
  Unit* vava = Place("Vava", {-1.6f, 0, 2}, 1);
  Unit* zombie = Place("Zombie", {3, 0, 2}, 2);
  zombie->MyController()->SetEnabled(false);
  vava->MyCharacterMovement()->ForceFlipToLeft();
  zombie->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step(2);
  vava->MyAnimator()->Play("Grab", 0, 0);
  w.tw.Step(1);
  EXPECT_FALSE(Hands(vava)->IsGrappling());
  EXPECT_FALSE(Hands(zombie)->IsPredictedTobeGrappled());
  EXPECT_TRUE(vava->MyCharacterVisual()->LooksLeft()) << "the holder keeps its way";
  EXPECT_FALSE(zombie->MyCharacterVisual()->LooksLeft()) << "and so does the one out of reach";
}

// The holding state entered again while it holds someone takes no second hold: the hold keeps
// its end and its one holder.
TEST_F(Grabs, HoldingEnteredWhileHoldingDoesNotGrabAgain) {
  const Hold h = VavaHoldsAZombie();
  Unit* vava = h.vava;
  Unit* zombie = h.zombie;
  ASSERT_TRUE(Hands(vava)->IsGrappling());
  ASSERT_EQ(StateOf(vava), "Grab");
  const float grabbedAt = Engine::Time::time();
  w.tw.StepSeconds(1);
  const double end = Hands(zombie)->breakFromGrappleTime;
  vava->MyAnimator()->Play("Grab", 0, 0);
  w.tw.Step(1);
  EXPECT_EQ(StateOf(vava), "Grab");
  EXPECT_DOUBLE_EQ(Hands(zombie)->breakFromGrappleTime, end) << "not renewed";
  EXPECT_EQ(Hands(zombie)->LiveAttackers(), std::vector<GrappleHandler*>{Hands(vava)});
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Hands(zombie)->IsPredictedTobeGrappled(); }, 400));
  EXPECT_NEAR(Engine::Time::time() - grabbedAt, 5, 0.1f) << "the first hold's time";
}

// A hero held by an enemy turns to face it; on a bonus level it keeps its way and shows the
// arrows that ask it to struggle, even under a holder whose hold hides them.
TEST_F(Grabs, AHeroHeldOnABonusLevelShowsItsArrowsInsteadOfTurning) {
  for (bool bonus : {false, true}) {
    SCOPED_TRACE(bonus ? "bonus level" : "stage");
    Street g;
    g.w.game.bonusLevel = bonus;
    Unit* vava = g.Place("Vava", {0, 0, 2}, 1);
    Unit* zombie = g.Place("Zombie", {3, 0, 2}, 2);
    zombie->MyController()->SetEnabled(false);
    // This zombie's hands take heroes; its hold does not prompt.
    GrappleHandler* zh = Hands(zombie);
    zh->GrappleTypeSingle = GrappleHandler::grappleType::Right;
    zh->MaxGrappleWithAllies = 4;
    zombie->dontShowWiggleArrowsWhenGrabbed = true;
    vava->MyCharacterMovement()->ForceFlipToLeft();  // its back to the zombie
    zombie->MyCharacterMovement()->ForceFlipToLeft();
    g.w.tw.Step(2);
    zombie->TeleportNow(vava->transform()->position() + Engine::Vector3{0.6f, 0, 0});
    ASSERT_TRUE(g.w.tw.StepUntil([&] { return Hands(vava)->IsGrappled(); }, 30)) << StateOf(zombie);
    EXPECT_EQ(StateOf(zombie), "Grab");
    g.w.tw.Step(10);
    ASSERT_TRUE(Hands(vava)->wiggleArrows);
    EXPECT_EQ(Hands(vava)->wiggleArrows->activeSelf(), bonus);
    EXPECT_EQ(vava->MyCharacterVisual()->LooksLeft(), bonus) << "faces its holder only off a bonus level";
  }
}

}  // namespace
