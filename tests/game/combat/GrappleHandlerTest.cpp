// The grab handler's rules on real heroes and zombies walking into each other: which side a
// second holder may join from, the start delay before a hold counts, a renewal moving the end
// of a hold, and holds on a bonus level.
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/character/CharacterMovement.h"
#include "game/character/AnimatorController.h"
#include "game/character/Controller.h"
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
};
struct Grabs : ::testing::Test, Street {};

TEST_F(Grabs, ASecondHolderJoinsOnlyFromTheOtherSide) {
  struct Case {
    const char* what;
    float secondX;
    bool joins;
  } cases[] = {{"same side", -0.5f, false}, {"other side", 0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Street g;
    Unit* vava = g.Place("Vava", {-1.6f, 0, 2}, 1);
    Unit* zombie = g.Place("Zombie", {0, 0, 2}, 2);
    zombie->MyController()->SetEnabled(false);
    g.Walk(vava, 1);
    ASSERT_TRUE(Hands(vava)->IsGrappling());
    // The second comes up from the front of the street, facing the enemy.
    Unit* zeziz = g.Place("Zeziz", {c.secondX, 0, 0.9f}, 1);
    if (c.secondX < 0)
      zeziz->MyCharacterMovement()->ForceFlipToRight();
    else
      zeziz->MyCharacterMovement()->ForceFlipToLeft();
    zeziz->MyController()->AddDirection({0, 1});
    for (int f = 0; f < 60 && !Hands(zeziz)->IsGrappling(); ++f) g.w.tw.Step(1);
    zeziz->MyController()->AddDirection({0, 0});
    EXPECT_EQ(Hands(zeziz)->IsGrappling(), c.joins);
    EXPECT_EQ(Hands(zombie)->LiveAttackers().size(), c.joins ? 2u : 1u);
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
  Unit* vava = Place("Vava", {-1.6f, 0, 2}, 1);
  Unit* zombie = Place("Zombie", {0, 0, 2}, 2);
  zombie->MyController()->SetEnabled(false);
  Walk(vava, 1);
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
  Unit* vava = Place("Vava", {-1.6f, 0, 2}, 1);
  Unit* zombie = Place("Zombie", {0, 0, 2}, 2);
  zombie->MyController()->SetEnabled(false);
  Walk(vava, 1);
  ASSERT_TRUE(Hands(vava)->IsGrappling());
  w.tw.StepSeconds(8);  // well past the grab state's 5 s
  EXPECT_TRUE(Hands(zombie)->IsGrappled());
  Hands(vava)->StopGrapple(false);
  EXPECT_FALSE(Hands(zombie)->IsPredictedTobeGrappled());
}

}  // namespace
