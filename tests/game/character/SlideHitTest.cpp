// Slide attacks: sliding units in a unit's range volume, as real characters meet on the floor.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/animation/Animator.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/testing/PhysicsScenes.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/SlideHitController.h"
#include "game/character/SlideHitDetector.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "tests/game/character/HitStateFixtures.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::RunningAnimOptimize;
using Ombrak::SlideHitController;

namespace {

// One world per test, with three real units. The hero stands at depth z 2, the other hero 6
// further in at z 8, and the enemy on the hero's own depth line but 6 to the side. At the start
// nobody is in anybody's range, so a listing can only come from a move the test makes.
struct SlideHitTest : ::testing::Test {
  UnitWorld w;
  Unit* hero = nullptr;
  Unit* other = nullptr;
  Unit* enemy = nullptr;
  void SetUp() override {
    // The range volumes meet on the layer named "Enemy", as in the project's physics settings.
    Engine::PhysicsSystem::Of(w.tw.world()).settings().layerNames[CharacterTemplate::SlideHitDetectorLayer] = "Enemy";
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    other = w.Spawn("Vava", {0, 0, 8}, 1, 0);
    enemy = w.Spawn("Zombie", {6, 0, 2}, 2, 2);
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use the three
    // pointers without checking them.
    ASSERT_TRUE(hero && other && enemy);
  }
  SlideHitController& Of(Unit* u) { return *u->SlideHitController(); }
  // Range contacts are found while the world steps, so a teleport alone changes no list. Passing 0
  // frames places a unit without stepping, which lets the next MoveTo bring both moves into the
  // same steps.
  void MoveTo(Unit* u, Engine::Vector3 p, int frames = 2) {
    u->MyCharacterMovement()->TeleportTo(p, false);
    w.tw.Step(frames);
  }
};

TEST_F(SlideHitTest, EveryUnitHasARangeAndASlideController) {
  for (Unit* u : {hero, other, enemy}) {
    ASSERT_TRUE(u->SlideHitController());
    auto* detector = u->gameObject()->GetComponentInChildren<Ombrak::SlideHitDetector>(true);
    ASSERT_TRUE(detector);
    EXPECT_EQ(Of(u).detector.Get(), detector);
    // Equality with a single bit, not just a test that the bit is set: the detector must look at
    // this one layer and no other.
    EXPECT_EQ(detector->hitboxMask, 1 << CharacterTemplate::SlideHitDetectorLayer);
    EXPECT_FALSE(Of(u).IsInSlide());
  }
}

TEST_F(SlideHitTest, ASlidingUnitInRangeOffersASlideAttackUntilItLeaves) {
  // The flag has to be up before the move, because the list takes a unit when it enters and looks
  // at its slide state then.
  Of(enemy).SetIsInSlide(true);
  // This is 0.6 from the hero at the same depth, but still 6 away in depth from the other hero.
  MoveTo(enemy, {0.6f, 0, 2});
  ASSERT_TRUE(Of(hero).CanPerformSlideAttack());
  EXPECT_EQ(Of(hero).GetFirstHitUnit(), enemy);
  EXPECT_TRUE(hero->Animator()->CanPerformSlideAttack) << "the bridge's parameter follows the list";
  EXPECT_FALSE(Of(other).CanPerformSlideAttack()) << "out of the other hero's range";
  MoveTo(enemy, {6, 0, 2});
  EXPECT_FALSE(Of(hero).CanPerformSlideAttack());
  EXPECT_FALSE(hero->Animator()->CanPerformSlideAttack);
}

TEST_F(SlideHitTest, NoSlideAttackOnTheEnemyOnesOwnThrowSent) {
  Of(enemy).SetIsInSlide(true);
  // The thrower is also set before the contact, since it decides whether the hero may list the
  // enemy.
  Of(enemy).SetThrownByUnit(hero);
  // The partner goes to z 2.3, right beside the hero, so the enemy's arrival enters both ranges at
  // once. The two heroes then differ only in who threw the enemy.
  MoveTo(other, {0, 0, 2.3f}, 0);
  MoveTo(enemy, {0.6f, 0, 2});
  EXPECT_FALSE(Of(hero).CanPerformSlideAttack());
  EXPECT_TRUE(Of(other).CanPerformSlideAttack()) << "a partner may strike it";
}

TEST_F(SlideHitTest, AUnitThatStopsSlidingInsideTheRangeLeavesTheList) {
  Of(enemy).SetIsInSlide(true);
  MoveTo(enemy, {0.6f, 0, 2});
  ASSERT_TRUE(Of(hero).CanPerformSlideAttack());
  Of(enemy).SetIsInSlide(false);  // still inside the volume: no contact ends
  w.tw.Step(2);
  EXPECT_FALSE(Of(hero).CanPerformSlideAttack());
}

TEST_F(SlideHitTest, EnteringTwiceListsOnce) {
  Of(enemy).SetIsInSlide(true);
  MoveTo(enemy, {0.6f, 0, 2});
  // The move has already listed the enemy by contact; the two calls by hand repeat the report, and
  // the size must stay at 1.
  Of(hero).OnSlideInRange(enemy);
  Of(hero).OnSlideInRange(enemy);
  EXPECT_EQ(Of(hero).unitsInRange.size(), 1u);
}

TEST_F(SlideHitTest, AUnitNotSlidingWhenItEntersIsNeverListed) {
  MoveTo(enemy, {0.6f, 0, 2});
  // The slide begins after the contact. Three more steps inside the volume show that staying there
  // does not add the unit later.
  Of(enemy).SetIsInSlide(true);
  w.tw.Step(3);
  EXPECT_FALSE(Of(hero).CanPerformSlideAttack());
}

TEST_F(SlideHitTest, TheSlideReactionMarksTheVictimAndItsThrower) {
  w.Provide<RecordingHitServices>("EffectManager");
  auto* grapple = enemy->gameObject()->AddComponent<FakeGrapple>();
  grapple->hasHolder = true;
  // The thrower is taken from whoever holds the victim's grapple, not from the dealer of the
  // attack, as the last part of the test shows by removing only the holder.
  grapple->holder.superior = hero;
  auto* enemyCombat = enemy->GetComponent<Core::Character::UnitCombat>();
  auto* heroCombat = hero->GetComponent<Core::Character::UnitCombat>();
  auto slide = Core::AttackConfig::DullAttack({Core::HitTrigger::HitSelect::SlideHit, Core::HitTrigger::HitVariant::Variant1});
  enemyCombat->enemyAttackInstance = std::make_shared<Core::AttackInstance>(slide, heroCombat->MyAttackDealer(), nullptr);
  RunningAnimOptimize slid("Slide Hit"), idle("Idle");
  // The record is entered by hand, so the reaction runs without the animator having to play the
  // clip.
  slid.OnStateEnter(enemy, 0);
  EXPECT_TRUE(Of(enemy).IsInSlide());
  EXPECT_EQ(Of(enemy).ThrownByUnit(), hero);
  // Entering another state ends the slide's logic state, and that exit must clear both the slide
  // flag and the thrower. A thrower left behind would still bar the hero from striking a later
  // slide.
  idle.OnStateEnter(enemy, 0);
  EXPECT_FALSE(Of(enemy).IsInSlide());
  EXPECT_EQ(Of(enemy).ThrownByUnit(), nullptr);

  // Nobody to blame: the slide goes on without a thrower.
  grapple->hasHolder = false;
  // Clearing the log first makes the message below come from this entry alone.
  Engine::Log::Clear();
  slid.OnStateEnter(enemy, 0);
  EXPECT_TRUE(Of(enemy).IsInSlide());
  EXPECT_EQ(Of(enemy).ThrownByUnit(), nullptr);
  EXPECT_TRUE(Engine::Log::Contains("Can't catch thrown by unit"));
}

TEST_F(SlideHitTest, ASlideStoppedShortHitsTheArenaBorderOnce) {
  RecordingHitServices& services = w.Provide<RecordingHitServices>("EffectManager");
  // The wall stands in the path of the push: the enemy starts at x 1.5 and is driven towards
  // larger x at speed 6.
  Engine::Testing::MakeBlock(w.tw.world(), "Wall", {3.2f, 1, 2}, {0.4f, 2, 4});
  MoveTo(enemy, {1.5f, 0, 2});
  auto* enemyCombat = enemy->GetComponent<Core::Character::UnitCombat>();
  auto* heroCombat = hero->GetComponent<Core::Character::UnitCombat>();
  auto slide = Core::AttackConfig::DullAttack({Core::HitTrigger::HitSelect::SlideHit, Core::HitTrigger::HitVariant::Variant1});
  // The attack has to be in place before the slide state is entered, as that state works from the
  // blow that caused it.
  enemyCombat->enemyAttackInstance = std::make_shared<Core::AttackInstance>(slide, heroCombat->MyAttackDealer(), nullptr);
  enemy->MyAnimator()->SetEnabled(false);  // the slide lasts as long as the test wants
  RunningAnimOptimize slid("Slide Hit");
  slid.OnStateEnter(enemy, 0);
  Core::ConstantSpeedInstance push({6, 0, 0}, enemy->transform()->position(), 1, 3, 0, {10, 10}, 0.1f, 0, false, false,
                                   nullptr);
  enemyCombat->StartConstantSpeed(push, true);
  w.tw.Step(10);
  EXPECT_TRUE(services.log.empty()) << "still sliding freely";
  // Fifty further steps leave plenty of time after the stop, so a blow repeated each frame would
  // show as more than one entry.
  w.tw.Step(50);
  EXPECT_EQ(services.log.size(), 1u) << "stopped by the wall: the border takes the blow once";
}

}  // namespace
