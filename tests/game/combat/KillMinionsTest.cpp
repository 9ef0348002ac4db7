// A boss's death blow reaches its allies: each minion neither immune nor in a hit is struck once
// after the blow's damage delay, allies it spares stay frozen while the boss dies and go free
// once the death blow has played.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Controller.h"
#include "game/character/Team.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;

namespace {

std::string StateOf(Unit* u) {
  auto* r = u->Animator()->States().CurrentRecord(0);
  return r ? r->stateName : std::string();
}

// A unit world at the difficulty whose death-blow damage is as authored, with the test boss.
std::shared_ptr<Core::Character::CharacterTemplate> BossWorld(UnitWorld& w) {
  w.PlayOn(::Difficulty::Medium);
  Engine::Random::InitState(4);
  return Engine::AssetDatabase::Of(w.tw.world())
      .Load<Core::Character::CharacterTemplate>("tests/characters/BruteBoss.template.json");
}

TEST(KillMinionsTest, ABossDeathBlowStrikesEachMinionOnceAndItsFreezeEndsWithTheBoss) {
  UnitWorld w;
  auto bossTemplate = BossWorld(w);
  ASSERT_TRUE(bossTemplate);
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  Unit* boss = bossTemplate->Instantiate(w.tw.world(), {0.9f, 0, 2}, 2);
  Unit* minion = w.Spawn("Zombie", {4, 0, 2}, 2, 2);
  // A second boss on the same side is spared the blow but frozen.
  Unit* busy = bossTemplate->Instantiate(w.tw.world(), {-4, 0, 2}, 2);
  ASSERT_TRUE(boss && minion && busy);
  for (Unit* u : {hero, boss, minion, busy}) w.SettleSpawn(u);
  for (Unit* u : {boss, minion, busy}) u->MyController()->SetEnabled(false);
  w.game.Roster(1).Add(hero);
  for (Unit* e : {boss, minion, busy}) w.game.Roster(2).Add(e);

  // The hero's blow finishes the boss.
  boss->MyStats()->SetHP(1, true, false);
  auto* dealer = hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
  dealer->SetAttackConfig(db.Load<Core::AttackConfig>("attacks/Vava_Combo1.json"));
  dealer->EnableAttackCollider(0.05f);
  ASSERT_TRUE([&] {
    for (int f = 0; f < 10; ++f, w.tw.Step(1))
      if (StateOf(boss) == "Die") return true;
    return false;
  }()) << StateOf(boss);
  const float hp0 = minion->MyStats()->hp;
  const float bossHp = busy->MyStats()->hp;
  const float diedAt = Engine::Time::time();
  auto* minionCombat = minion->GetComponent<Core::Character::UnitCombat>();
  auto struckBy = [&] {
    auto rec = minionCombat->enemyAttackInstance;
    return rec && rec->AttackConfig() && rec->AttackConfig()->name() == "BossDeathBlow";
  };
  for (int f = 0; f < 60 && !struckBy(); ++f) w.tw.Step(1);
  ASSERT_TRUE(struckBy());
  EXPECT_NEAR(Engine::Time::time() - diedAt, 0.4f, 0.05f) << "struck after the blow's delay";
  EXPECT_TRUE(busy->MyController()->ControllerBlocked()) << "a boss is spared but frozen";
  w.tw.Step(60);
  EXPECT_LT(minion->MyStats()->hp, hp0);
  EXPECT_EQ(minion->MyStats()->hp, hp0 - 30) << "struck once";
  EXPECT_EQ(busy->MyStats()->hp, bossHp);
  EXPECT_FALSE(busy->MyController()->ControllerBlocked()) << "free again once the death blow has played";
  EXPECT_EQ(StateOf(boss), "Die");
}

// A minion in a hit when the death blow lands is passed over until its hit ends, then struck.
TEST(KillMinionsTest, AMinionInAHitIsStruckWhenItsHitEnds) {
  UnitWorld w;
  auto bossTemplate = BossWorld(w);
  ASSERT_TRUE(bossTemplate);
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  Unit* boss = bossTemplate->Instantiate(w.tw.world(), {0.9f, 0, 2}, 2);
  // Far off, a second hero keeps the minion busy with a blow of its own.
  Unit* other = w.Spawn("Vava", {7.2f, 0, 2}, 1, 2);
  Unit* minion = w.Spawn("Zombie", {8, 0, 2}, 2, 2);
  ASSERT_TRUE(boss && other && minion);
  for (Unit* u : {hero, boss, other, minion}) w.SettleSpawn(u);
  for (Unit* u : {boss, minion}) u->MyController()->SetEnabled(false);
  w.game.Roster(1).Add(hero);
  for (Unit* e : {boss, minion}) w.game.Roster(2).Add(e);
  auto jab = db.Load<Core::AttackConfig>("attacks/Vava_Combo1.json");
  auto swing = [&](Unit* who) {
    auto* dealer = who->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
    dealer->SetAttackConfig(jab);
    dealer->EnableAttackCollider(0.05f);
  };
  boss->MyStats()->SetHP(1, true, false);
  swing(hero);
  ASSERT_TRUE(w.tw.StepUntil([&] { return StateOf(boss) == "Die"; }, 10)) << StateOf(boss);
  const float diedAt = Engine::Time::time();
  auto* minionCombat = minion->GetComponent<Core::Character::UnitCombat>();
  auto struckBy = [&] {
    auto rec = minionCombat->enemyAttackInstance;
    return rec && rec->AttackConfig() && rec->AttackConfig()->name() == "BossDeathBlow";
  };
  // Struck by the other hero so that its hit outlasts the death blow's delay (0.4 s) but not the
  // boss's death clip (0.5 s), after which the blow is over.
  ASSERT_TRUE(w.tw.StepUntil([&] { return Engine::Time::time() > diedAt + 0.12f; }, 60));
  swing(other);
  ASSERT_TRUE(w.tw.StepUntil([&] { return minion->Animator()->IsHit; }, 10));
  ASSERT_TRUE(w.tw.StepUntil([&] { return Engine::Time::time() > diedAt + 0.41f; }, 60));
  ASSERT_TRUE(minion->Animator()->IsHit) << "still in its hit when the death blow lands";
  EXPECT_FALSE(struckBy());
  ASSERT_TRUE(w.tw.StepUntil([&] { return !minion->Animator()->IsHit || struckBy(); }, 120));
  EXPECT_FALSE(struckBy()) << "not while in its hit";
  EXPECT_TRUE(w.tw.StepUntil([&] { return struckBy(); }, 2)) << "struck as soon as its hit has ended";
  EXPECT_EQ(StateOf(boss), "Die");
}

}  // namespace
