// Player slots with a real hero bound: lives and their stage snapshot, bonus lives, health.
#include <gtest/gtest.h>

#include <memory>

#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Unit.h"
#include "game/progression/DifficultyManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/stage/StageFixtures.h"

using Core::PlayerSlot;
using namespace StageTesting;

namespace {

// Exercises a PlayerSlot directly, with its own PointsCounter and a callback that counts its
// change events. Rules from outside, such as custom lives or the bonus-life step, are supplied by
// components placed in the world, which the slot picks up when a level starts or a bonus life is
// tried. Tests that need health bind a hero instantiated from a template, change his hp and read
// the result back through the slot. Event checks compare the count before and after an action, so
// earlier events do not matter.
class LivesModifier : public Provides<Core::IMutatorSystem> {
 public:
  bool on = true;
  // Differs from a new slot's 3, so a start that took this value can be told from one that did
  // not.
  int lives = 5;
  bool CustomLives() const override { return on; }
  int NumberOfLives() const override { return lives; }
};

struct Slots : ::testing::Test {
  StageWorld w;
  // Must stay declared before the slot: members are initialised in declaration order, and the
  // slot's initialiser reads this pointer.
  std::shared_ptr<Core::PointsCounter> counter = std::make_shared<Core::PointsCounter>();
  PlayerSlot slot{0, counter};
  int updates = 0;
  void SetUp() override {
    slot.OnPlayerSlotUpdate.Add(Engine::Callback<PlayerSlot*>::Lambda(this, [this](PlayerSlot*) { ++updates; }));
  }
  // Gives null when the template cannot be loaded, so callers assert the result before using it.
  Core::Character::Unit* Hero() {
    auto tpl = Engine::AssetDatabase::Of(w.world()).Load<Core::Character::CharacterTemplate>(
        "characters/templates/Vava.template.json");
    return tpl ? tpl->Instantiate(w.world(), {0, 0, 2}, 1) : nullptr;
  }
};

TEST_F(Slots, ANewSlotHasThreeLivesAndTheLivesModifierSetsTheStart) {
  EXPECT_EQ(slot.Lives(), 3);
  EXPECT_EQ(slot.BonusLivesTresholdMultipler, 1);
  EXPECT_TRUE(slot.IsFree());
  w.tw.Create("Mutators")->AddComponent<LivesModifier>();
  // The slot was built before the modifier existed and holds 3; starting the level is what brings
  // in the 5, for the lives and for the stage snapshot alike.
  slot.StartLevel(true);
  EXPECT_EQ(slot.Lives(), 5);
  EXPECT_EQ(slot.StageLives(), 5);
}

TEST_F(Slots, BonusLivesComeAtEachMultipleOfTheThreshold) {
  w.tw.Create("Difficulty")->AddComponent<CharacterTesting::FakeDifficulty>()->level.bonusLifeScoreTreshold = 10000;
  slot.AddPointsRaw(9000);
  slot.TryAddBonusLife();
  EXPECT_EQ(slot.Lives(), 3);
  slot.AddPointsRaw(16000);  // one hit from 9000 to 25000
  // 25000 points pass two multiples, 10000 and 20000. This call pays for the first, the next call
  // for the second, and the third waits for 30000.
  slot.TryAddBonusLife();
  EXPECT_EQ(slot.Lives(), 4) << "one life per call";
  EXPECT_TRUE(slot.showLifeNotification);
  slot.TryAddBonusLife();
  EXPECT_EQ(slot.Lives(), 5);
  slot.TryAddBonusLife();
  EXPECT_EQ(slot.Lives(), 5) << "30000 not reached";
}

// A level whose step is 0 or less: the first call reaches it and earns one life, and no hit
// after it earns another.
TEST_F(Slots, ALevelWithAStepOfZeroOrLessGivesOneBonusLifeOnly) {
  // Multiples of 0 stay at 0 and those of -100 sink further, so any score would meet every one of
  // them.
  for (float step : {0.f, -100.f}) {
    SCOPED_TRACE(step);
    w.tw.Step(1);
    // The run's own manager, given a table whose Medium level has that step.
    auto* manager = w.world().FindObjectOfType<DifficultyManager>();
    ASSERT_TRUE(manager && manager->difficultyLevels);
    auto table = std::make_shared<DifficultyLevelSO>();
    // The levels are copied into a new table, so the changed step does not reach the table the
    // manager held before.
    table->DifficultyLevels = manager->difficultyLevels->DifficultyLevels;
    table->DifficultyLevels.at(2).bonusLifeScoreTreshold = step;
    manager->difficultyLevels = table;
    // The level is set after the table is swapped, so that it is taken from the new one.
    manager->SetDifficultyLvl(2);
    PlayerSlot fresh{1, std::make_shared<Core::PointsCounter>()};
    fresh.TryAddBonusLife();
    EXPECT_EQ(fresh.Lives(), 4) << "the step is reached with no points";
    EXPECT_TRUE(fresh.showLifeNotification);
    // Cleared by hand, so that a further life during the hits would show as the flag coming back.
    fresh.showLifeNotification = false;
    for (int hit = 0; hit < 5; ++hit) {
      fresh.AddPointsRaw(500);
      fresh.TryAddBonusLife();
    }
    EXPECT_EQ(fresh.Lives(), 4) << "no life on every hit";
    EXPECT_FALSE(fresh.showLifeNotification);
    EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("the bonus-life step is"));
  }
}

TEST_F(Slots, ABoundHerosHealthIsFollowedAndAReconnectKeepsThePoints) {
  Core::Character::Unit* hero = Hero();
  ASSERT_TRUE(hero && hero->MyStats());
  slot.AddPointsRaw(700);
  slot.ReSetPlayer(hero, nullptr, true);
  EXPECT_EQ(slot.PointsAmount(), 700) << "a reconnect keeps the points";
  EXPECT_EQ(slot.Unit(), hero);
  slot.ReSetPlayer(hero, nullptr, false);
  EXPECT_EQ(slot.PointsAmount(), 0);
  EXPECT_FLOAT_EQ(slot.HealthFraction(), 1);
  slot.ReSetPlayer(hero, nullptr, false);  // bound twice: one subscription
  hero->MyStats()->SetHP(hero->MyStats()->hp / 2, true, false);
  EXPECT_NEAR(slot.HealthFraction(), 0.5f, 0.01f);
  // Setting the hp to its present value still raises the event. Two subscriptions would make the
  // difference 2.
  const int before = updates;
  hero->MyStats()->SetHP(hero->MyStats()->hp, true, false);
  EXPECT_EQ(updates - before, 1) << "one health listener after two bindings";
  slot.ClearSlot();
  EXPECT_TRUE(slot.IsFree());
}

TEST_F(Slots, ARestartedStageGivesBackItsLivesAndPointsAndSaysSo) {
  Core::Character::Unit* hero = Hero();
  ASSERT_TRUE(hero);
  slot.StartLevel(true);
  slot.ReSetPlayer(hero, nullptr, false);
  slot.AddPointsRaw(1200);
  hero->MyStats()->SetHP(hero->MyStats()->hp / 2, true, false);
  const int beforeSave = updates;
  // The snapshot holds 3 lives and 1200 points. What follows moves the slot to 1 life and 1500
  // points, so the restore has both to undo.
  slot.SaveStage();
  EXPECT_FLOAT_EQ(slot.HealthFraction(), 1);
  EXPECT_GT(updates, beforeSave) << "the saved stage's full health raises the slot's change event";
  slot.AddPointsRaw(300);
  slot.SetLives(slot.Lives() - 1);
  slot.SetLives(slot.Lives() - 1);
  const int before = updates;
  slot.RestoreStage();
  EXPECT_EQ(slot.Lives(), 3);
  EXPECT_EQ(slot.PointsAmount(), 1200);
  // Points of the current stage count from the snapshot, so they are back at 0 while the total is
  // 1200.
  EXPECT_EQ(slot.CurrentStagePoints(), 0);
  EXPECT_GT(updates, before) << "restored lives raise the slot's change event";
  slot.SetLives(1);
  const int beforeReset = updates;
  slot.ResetLives();
  // No lives modifier is in this world, so the reset goes to the default 3.
  EXPECT_EQ(slot.Lives(), 3);
  EXPECT_GT(updates, beforeReset);
}

}  // namespace
