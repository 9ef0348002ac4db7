// A thrown enemy flies into another one: the flying unit's hitbox hits it for the thrower's side,
// and the thrown unit takes its own blow back on impact.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/Toss.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::UnitCombat;

namespace {

TEST(ThrowFlightTest, ThrownEnemyHitsAnotherAndTakesTheBlowBack) {
  // A fixed seed makes random rolls repeat from run to run.
  Engine::Random::InitState(3);
  UnitWorld w;
  auto* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  auto* thrown = w.Spawn("Zombie", {1, 0, 2}, 2, 0);
  // Both zombies are on team 2, so the hit below depends on the flying one fighting for team 1.
  // The target stands 1.6 further along x at the same depth, in the path of the toss.
  auto* target = w.Spawn("Zombie", {2.6f, 0, 2}, 2, 2);
  ASSERT_TRUE(hero && thrown && target);
  auto* heroCombat = hero->GetComponent<UnitCombat>();
  auto* thrownCombat = thrown->GetComponent<UnitCombat>();
  auto* targetCombat = target->GetComponent<UnitCombat>();

  Core::Attacks::Toss toss;
  toss.tossVelocity = {8, 0, 0};
  toss.tossDuration = 1;
  toss.EnemyIntoProjectile = Core::AttackConfig::DullAttack({Core::HitTrigger::HitSelect::FallHit, {}});
  toss.EnemyIntoProjectile->CoreModule()->damage = 9;
  // The throw itself: the held enemy shows its hit, then flies.
  thrown->Animator()->SetHit(toss.EnemyIntoProjectile.get(), 1, false, false);
  w.tw.Step(1);
  ASSERT_TRUE(thrown->Animator()->IsHit);
  // Health is read after the held hit has been shown, so only losses from the flight count below.
  float thrownHp = thrown->MyStats()->hp, targetHp = target->MyStats()->hp;
  // This starts the flight: the thrown unit's own dealer now acts for the hero, using the blow
  // stored in the toss.
  thrownCombat->MyAttackDealer()->SetExternalUser(heroCombat, toss);

  ASSERT_TRUE(w.tw.StepUntil([&] { return target->MyStats()->hp < targetHp; }, 60)) << "the flying enemy hits";
  ASSERT_TRUE(targetCombat->enemyAttackInstance);
  // The attacker is the thrown unit's dealer, not the hero's, even though the team it reports is
  // the hero's.
  EXPECT_EQ(targetCombat->enemyAttackInstance->Attacker(), thrownCombat->MyAttackDealer());
  EXPECT_EQ(thrownCombat->MyAttackDealer()->MyTeam(), hero->MyTeam()) << "it flies for the thrower's side";
  // It started at x 1, so passing 1.5 shows that it really travelled.
  EXPECT_GT(thrown->transform()->position().x, 1.5f);

  ASSERT_TRUE(w.tw.StepUntil([&] { return !thrownCombat->MyAttackDealer()->InFlight(); }, 30));
  EXPECT_LT(thrown->MyStats()->hp, thrownHp) << "the blow is taken back on impact";
  ASSERT_TRUE(thrownCombat->enemyAttackInstance);
  // The same config object that was put into the toss comes back, which ties the lost health to
  // its own blow.
  EXPECT_EQ(thrownCombat->enemyAttackInstance->AttackConfig(), toss.EnemyIntoProjectile);
  EXPECT_FALSE(thrownCombat->MyAttackDealer()->ColliderOn());
  // The borrowed user must be cleared when the flight ends, or the zombie's dealer would stay
  // bound to the hero.
  EXPECT_EQ(thrownCombat->MyAttackDealer()->externalUser(), nullptr);
  EXPECT_EQ(hero->MyStats()->hp, hero->MyStats()->Template().hp) << "the thrower is not hurt";
}

}  // namespace
