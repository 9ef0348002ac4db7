// Each enemy's authored tree, run on its real unit against a hero for some seconds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/ScriptedInput.h"
#include "engine/time/Time.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/stage/GameManager.h"
#include "tests/game/ai/AIFixtures.h"
#include "tests/game/stage/StageFixtures.h"

using namespace AITesting;

namespace {

struct TreeRun {
  const char* enemy;
  const char* tree;
  float start;      // enemy x; the hero stands at 0
  float nearest;    // the enemy comes within this of the hero in x and z ...
  float farthest;   // ... and (when above 0) keeps at least this far while it attacks
};

/// Counts the times a unit starts a blow, sampled once a frame.
struct BlowCounter {
  Unit* u;
  int blows = 0;
  bool striking = false;
  void operator()() {
    const bool now = StateOf(u) == "Attack";
    blows += now && !striking;
    striking = now;
  }
};

TEST(EnemyTrees, EachEnemyApproachesAndAttacksTheHeroAsItsTreeSays) {
  const TreeRun runs[] = {
      {"Zombie", "Zombie", 5, 1.6f, 0},
      {"Brute", "Brute", 5, 1.8f, 0},
      {"Puppet", "Puppet", 6, 5.5f, 2.0f},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.enemy);
    AIWorld w;
    Unit* hero = w.Hero({0, 0, -4});
    Unit* enemy = w.Enemy(r.enemy, {r.start, 0, -5});
    ASSERT_TRUE(hero && enemy && BT(enemy));
    w.Ready(enemy);
    ASSERT_EQ(BT(enemy)->behaviorTree->behavior->name(), r.tree);
    const float hp = hero->MyStats()->hp;
    float closest = 1e9f, closestWhileAttacking = 1e9f;
    bool attacked = false;
    for (int f = 0; f < 60 * 12 && hero->MyStats()->hp >= hp; ++f) {
      w.tw.Step();
      const float d = FlatDistance(enemy, hero);
      closest = std::min(closest, d);
      if (StateOf(enemy) == "Attack" || StateOf(enemy) == "UseWeapon") {  // a blow, or a shot
        attacked = true;
        closestWhileAttacking = std::min(closestWhileAttacking, d);
      }
    }
    EXPECT_LT(closest, r.nearest) << "it came up to the hero";
    EXPECT_TRUE(attacked) << "it attacked";
    EXPECT_LT(hero->MyStats()->hp, hp) << "the blow landed";
    if (r.farthest > 0) {
      EXPECT_GT(closestWhileAttacking, r.farthest) << "it attacks from range";
    }
  }
}

TEST(EnemyTrees, AZombieWaitsInTheRingWhileAnAllyNearerTheHeroFights) {
  AIWorld w;
  Unit* hero = w.Hero({0, 0, -4});
  Unit* near = w.Enemy("Zombie", {2, 0, -4});
  Unit* far = w.Enemy("Zombie", {5.5f, 0, -4.2f});
  w.Ready(near);
  w.Ready(far);
  float farClosest = 1e9f, nearClosest = 1e9f;
  w.tw.StepSeconds(1);  // both pick the hero and the near one closes in
  BlowCounter bites{near};
  for (int f = 0; f < 60 * 3; ++f) {
    w.tw.Step();
    bites();
    farClosest = std::min(farClosest, FlatDistance(far, hero));
    nearClosest = std::min(nearClosest, FlatDistance(near, hero));
  }
  EXPECT_GE(BT(far)->InfoGatherer()->AlliesNearbyTarget, 1) << "the near zombie stands between";
  EXPECT_LT(nearClosest, 1.6f) << "the near one fights";
  EXPECT_GT(farClosest, 2.5f) << "the far one keeps its place in the ring";
  EXPECT_LT(farClosest, 4.5f) << "... close enough to step in";
  EXPECT_GE(bites.blows, 2) << "the near one bites again each time its cooldown is over";
}

// The brute's own ring: while an ally stands nearer the hero on its side it circles at
// 3 + 0.5 per such ally, walking round until it comes out on the far side.
TEST(EnemyTrees, ABruteCirclesInItsRingWhileAnAllyNearerTheHeroFights) {
  AIWorld w;
  Unit* hero = w.Hero({0, 0, -4});
  Unit* near = w.Enemy("Brute", {2, 0, -4});
  Unit* far = w.Enemy("Brute", {5.5f, 0, -4.2f});
  w.Ready(near);
  w.Ready(far);
  w.tw.StepSeconds(1);  // both pick the hero and the near one closes in
  float ringClosest = 1e9f, ringFarthest = 0, nearClosest = 1e9f;
  int framesInRing = 0;
  bool walked = false;
  BlowCounter smashes{near};
  for (int f = 0; f < 60 * 2; ++f) {
    w.tw.Step();
    smashes();
    nearClosest = std::min(nearClosest, FlatDistance(near, hero));
    if (BT(far)->InfoGatherer()->AlliesNearbyTarget < 1) continue;
    ++framesInRing;
    ringClosest = std::min(ringClosest, FlatDistance(far, hero));
    ringFarthest = std::max(ringFarthest, FlatDistance(far, hero));
    walked |= BT(far)->IsGoToActive();
    EXPECT_NE(StateOf(far), "Attack");
  }
  EXPECT_LT(nearClosest, 1.3f) << "the near one is up at the hero";
  EXPECT_GT(framesInRing, 60) << "the near brute stands between";
  EXPECT_TRUE(walked) << "it walks its ring";
  EXPECT_GT(ringClosest, 3.5f - 0.5f - 0.3f) << "it keeps to its ring of 3.5 (aiming 0.5 inside it)";
  EXPECT_LT(ringFarthest, 3.5f + 0.6f);
  // Up at the hero it waits out its smash cooldown, then smashes again: it does not stand idle
  // once its walk up has stopped short.
  EXPECT_TRUE(w.tw.StepUntil(
      [&] {
        smashes();
        return smashes.blows >= 2;
      },
      60 * 3))
      << "the near brute smashed " << smashes.blows << " time(s)";
}

TEST(EnemyTrees, AHurtBruteBacksOffForAWhile) {
  AIWorld w;
  Unit* hero = w.Hero({0, 0, -4});
  Unit* brute = w.Enemy("Brute", {1.4f, 0, -4});
  w.Ready(brute);
  w.tw.StepSeconds(0.5);
  ASSERT_LT(FlatDistance(brute, hero), 2.f);
  brute->MyStats()->SetHP(brute->MyStats()->hp - 30, true, false);
  float farthest = 0;
  bool flagged = false;
  for (int f = 0; f < 60 * 2; ++f) {
    w.tw.Step();
    farthest = std::max(farthest, FlatDistance(brute, hero));
    flagged |= BT(brute)->InfoGatherer()->GetFlag("BruteBackOff");
  }
  EXPECT_TRUE(flagged) << "its tree set the flag";
  EXPECT_GT(farthest, 3.f) << "it backed off";
}

// Between its smashes the brute grabs: the hold lands on the hero at once with the grab's blow,
// turns him to face the brute, which steps up to him rather than pulling him in, and ends with
// the grab.
TEST(EnemyTrees, ABruteGrabsTheHeroBetweenItsSmashes) {
  AIWorld w;
  Unit* hero = w.Hero({0, 0, -4});
  Unit* brute = w.Enemy("Brute", {1.4f, 0, -4});
  w.Ready(brute);
  auto* heroHands = hero->GetComponentInChildren<Core::GrappleHandler>(true);
  auto* bruteHands = brute->GetComponentInChildren<Core::GrappleHandler>(true);
  ASSERT_TRUE(heroHands && bruteHands);
  BlowCounter smashes{brute};
  float hp = 0;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        smashes();
        hp = hero->MyStats()->hp;
        return StateOf(brute) == "ChaseAttack";
      },
      60 * 8))
      << "it never grabbed";
  EXPECT_GE(smashes.blows, 1) << "a smash comes first";
  ASSERT_TRUE(w.tw.StepUntil([&] { return bruteHands->GrappledEnemy() == heroHands; }, 20)) << "the grab took hold";
  EXPECT_TRUE(heroHands->IsGrappled()) << "at once, without the usual start delay";
  EXPECT_LT(hero->MyStats()->hp, hp) << "the grab's own blow";
  const float heroX = hero->transform()->position().x;
  w.tw.Step(4);
  EXPECT_NEAR(hero->transform()->position().x, heroX, 0.05f) << "the hero stays put";
  EXPECT_NEAR(std::abs(brute->transform()->position().x - heroX), 1.f, 0.1f) << "the brute steps up to him";
  EXPECT_EQ(hero->MyCharacterMovement()->LooksLeft(), brute->transform()->position().x < heroX)
      << "the held hero faces the brute";
  ASSERT_TRUE(w.tw.StepUntil([&] { return StateOf(brute) != "ChaseAttack"; }, 60));
  w.tw.Step(1);
  EXPECT_EQ(bruteHands->GrappledEnemy(), nullptr) << "it lets go as the grab ends";
  EXPECT_FALSE(heroHands->IsPredictedTobeGrappled());
}

// The puppet's slingshot: pebbles tuned to the hero's distance, shot from range until the hero
// is hurt; then a blow knocks the slingshot out of its hands and its own throw takes over.
TEST(EnemyTrees, APuppetShootsItsSlingshotTunedToTheDistanceAndThrowsOnceDisarmed) {
  AIWorld w;
  Unit* hero = w.Hero({0, 0, -4});
  Unit* puppet = w.Enemy("Puppet", {6, 0, -4});
  w.Ready(puppet);
  auto* sling = dynamic_cast<Core::Weapons::RangedWeapon*>(puppet->Weapons()->GetWeapon(MoveType::A));
  ASSERT_NE(sling, nullptr) << "carried from its spawn";
  const float hp = hero->MyStats()->hp;
  const int uses = sling->uses;
  float distanceAtShot = -1;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (sling->uses < uses && distanceAtShot < 0)
          distanceAtShot = BT(puppet)->InfoGatherer()->DistanceToTarget.magnitude();
        return hero->MyStats()->hp < hp;
      },
      60 * 12))
      << "a pebble hurt the hero";
  ASSERT_GT(distanceAtShot, 2.5f) << "shot from range";
  EXPECT_NEAR(sling->dynamicSpeedMultipler, distanceAtShot / 4, 0.4f) << "tuned to the distance (4 for a factor 1)";
  EXPECT_NE(sling->dynamicSpeedMultipler, 1.f);

  // Disarmed: the tree falls back on the puppet's own throw.
  puppet->Weapons()->UnequipWeapon(MoveType::A);
  const float hp2 = hero->MyStats()->hp;
  bool threw = false;
  EXPECT_TRUE(w.tw.StepUntil(
      [&] {
        threw |= StateOf(puppet) == "Attack";
        return threw && hero->MyStats()->hp < hp2;
      },
      60 * 12))
      << "its throw hurt the hero";
}

TEST(EnemyTrees, APuppetRetreatsFromAHeroThatComesClose) {
  AIWorld w;
  Unit* hero = w.Hero({0, 0, -4});
  Unit* puppet = w.Enemy("Puppet", {1.5f, 0, -4});
  w.Ready(puppet);
  float farthest = 0;
  for (int f = 0; f < 60 * 3; ++f) {
    w.tw.Step();
    farthest = std::max(farthest, FlatDistance(puppet, hero));
  }
  EXPECT_GT(farthest, 3.5f) << "it walked back to throwing range";
}

}  // namespace

namespace {

TEST(EnemyTreesOnStages, OnTheTestStageTheZombieWalksToTheHeroAndHitsHim) {
  CharacterTesting::UnitWorld w;
  Core::Character::TestStage stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_NE(stage.hero, nullptr);
  ASSERT_EQ(stage.enemies.size(), 1u);
  Unit* zombie = stage.enemies[0];
  w.tw.Step();
  ASSERT_NE(BT(zombie), nullptr) << "the enemy's template carries the tree controller";
  const float start = FlatDistance(zombie, stage.hero);
  const float hp = stage.hero->MyStats()->hp;
  bool attacked = false, near = false;
  for (int f = 0; f < 60 * 20 && !(attacked && stage.hero->MyStats()->hp < hp); ++f) {
    w.tw.Step();
    near |= FlatDistance(zombie, stage.hero) < 1.3f;
    attacked |= StateOf(zombie) == "Attack";
  }
  EXPECT_GT(start, 5.f);
  EXPECT_TRUE(near) << "it walked up to the hero";
  EXPECT_TRUE(attacked) << "it attacked";
  EXPECT_LT(stage.hero->MyStats()->hp, hp) << "the blow landed";
}

TEST(EnemyTreesOnStages, OnStage1TheFirstGroupComesForTheHeroAndHitsHim) {
  StageTesting::StageWorld w;
  Engine::ScriptedInput::Of(w.world()).AddKeyboard();  // the hero's player
  ASSERT_TRUE(w.LoadStage("Stage1"));
  auto* gm = w.world().FindObjectOfType<Core::GameManager>();
  ASSERT_TRUE(gm);
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->IsPrepared() && gm->Slots()[0]->Unit(); }, 240));
  Unit* hero = gm->Slots()[0]->Unit();
  const float hp = hero->MyStats()->hp;
  auto enemies = gm->Spawner()->Enemies();
  ASSERT_FALSE(enemies.empty());
  for (Unit* e : enemies) EXPECT_NE(BT(e), nullptr) << "spawned enemies think with their trees";
  EXPECT_TRUE(w.tw.StepUntil([&] { return hero->MyStats()->hp < hp; }, 60 * 30)) << "the hero was hit";
}

// An idle hero holds a brute that walks into him for his grab state's own 5 s: the brute's 2 s
// default is the hold of grabs that name no time, and nothing renews this one.
TEST(EnemyTrees, ABruteThatWalksIntoAnIdleHeroIsHeldForTheGrabStatesTime) {
  AIWorld w;
  Unit* hero = w.Hero({0, 0, -4});
  Unit* brute = w.Enemy("Brute", {4.f, 0, -4});
  w.Ready(brute);
  // It walks straight in instead of smashing.
  BT(brute)->SetEnabled(false);
  brute->MyController()->SetEnabled(false);
  auto* heroHands = hero->GetComponentInChildren<Core::GrappleHandler>(true);
  auto* bruteHands = brute->GetComponentInChildren<Core::GrappleHandler>(true);
  ASSERT_FLOAT_EQ(brute->MyStats()->grappleDefaultTime, 2.f);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        const bool held = heroHands->GrappledEnemy() == bruteHands;
        brute->MyController()->direction = held ? Engine::Vector2{} : Engine::Vector2{-1, 0};
        return held;
      },
      60 * 4));
  const double from = Engine::Time::time(), end = bruteHands->breakFromGrappleTime;
  EXPECT_EQ(StateOf(hero), "Grab");
  ASSERT_TRUE(w.tw.StepUntil([&] { return heroHands->GrappledEnemy() != bruteHands; }, 60 * 6));
  EXPECT_NEAR(Engine::Time::time() - from, 5.0, 0.05);
  EXPECT_EQ(bruteHands->breakFromGrappleTime, end) << "no renewal";
}

}  // namespace
