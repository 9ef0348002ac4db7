// Two stages in one process: each world's characters use that world's managers only, and a
// manager that is gone is never asked again.
#include <gtest/gtest.h>

#include "engine/core/StringHash.h"
#include "game/character/EnemyCharacterStats.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;

namespace {

float Aggression(Unit* u) { return static_cast<EnemyCharacterStats*>(u->MyStats())->aggression; }
bool HasAura(Unit* u) { return u->Animator()->States().GetState(1, Engine::StringToHash("Aura")) != nullptr; }

TEST(CharacterServices, TwoWorldsSideBySideEachUseTheirOwnManagers) {
  UnitWorld a, b;
  a.Provide<FakeDifficulty>("Difficulty").level.agression = 0.2f;
  b.Provide<FakeDifficulty>("Difficulty").level.agression = 0.8f;
  a.Provide<FakeModifiers>("Modifiers").values.NoChargedAttacks = true;

  // Built alternately, so each is made while the other world is the current one.
  Unit* zombieA = a.Spawn("Zombie", {0, 0, 2}, 2, 0);
  Unit* zombieB = b.Spawn("Zombie", {0, 0, 2}, 2, 0);
  Unit* heroA = a.Spawn("Vava", {-2, 0, 2}, 1, 0);
  Unit* heroB = b.Spawn("Vava", {-2, 0, 2}, 1, 0);
  for (int i = 0; i < 3; ++i) {
    a.tw.Step();
    b.tw.Step();
  }
  ASSERT_TRUE(zombieA && zombieB && heroA && heroB);
  EXPECT_FLOAT_EQ(Aggression(zombieA), 0.2f);
  EXPECT_FLOAT_EQ(Aggression(zombieB), 0.8f);
  EXPECT_FALSE(HasAura(heroA)) << "no charged attacks in a";
  EXPECT_TRUE(HasAura(heroB)) << "b has no modifiers";
  EXPECT_EQ(a.tw->services().Get<IGameService>(), &a.game);
  EXPECT_EQ(b.tw->services().Get<IGameService>(), &b.game);

  // A hero's super in a holds back a's heroes only.
  a.tw.Step();  // a is the current world, as in its own step
  heroA->MyController()->AddMove(MoveType::Block, true);
  heroA->Animator()->ParseAnimatorValues();
  ASSERT_TRUE(heroA->Animator()->SuperPressed);
  EXPECT_TRUE(heroA->Animator()->SuperUsed());
  b.tw.Step();
  EXPECT_FALSE(heroB->Animator()->SuperUsed()) << "b's heroes may still use theirs";
}

TEST(CharacterServices, AManagerThatIsGoneIsNoLongerAsked) {
  UnitWorld w;
  auto& difficulty = w.Provide<FakeDifficulty>("Difficulty");
  difficulty.level.agression = 0.2f;
  Unit* first = w.Spawn("Zombie", {0, 0, 2}, 2);
  Engine::Destroy(difficulty.gameObject());
  w.tw.Step();
  Unit* second = w.Spawn("Zombie", {1, 0, 2}, 2);
  ASSERT_TRUE(first && second);
  EXPECT_FLOAT_EQ(Aggression(first), 0.2f);
  const float fromData = static_cast<const EnemyCharacterStats&>(second->MyCharacterPlaystyle()->Stats()).aggression;
  EXPECT_FLOAT_EQ(Aggression(second), fromData) << "without a difficulty manager the data's value";
}

}  // namespace
