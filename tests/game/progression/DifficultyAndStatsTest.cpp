// The difficulty levels and co-op additions on real blows dealt and taken for one to four
// players, the defaults without a difficulty manager, and the statistics per character kept
// under the selected difficulty and read back by the next run.
#include <gtest/gtest.h>

#include "game/character/BaseCharacterStats.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "tests/game/progression/ProgressionFixtures.h"

using namespace ProgressionTesting;
using Core::Character::Unit;

namespace {

struct DifficultyAndStatsTest : ::testing::Test {
  DataDir data;
};

/// What one blow of `attack` from `from`'s hitbox costs `to` at full health, through the stats'
/// damage intake as the hit reception calls it.
float Blow(ProgressionRun& run, Unit* from, Unit* to, const char* attack) {
  to->MyStats()->SetHP(100, true, true);
  const float before = to->MyStats()->hp;
  auto* dealer = from->MyCombat()->MyAttackDealer();
  auto config = run.Attack(attack);
  dealer->SetAttackConfig(config);
  dealer->SetIsCriticalDamage(false);
  to->MyStats()->DealDamage(*config, dealer);
  return before - to->MyStats()->hp;
}

TEST_F(DifficultyAndStatsTest, DifficultyAndCoopFactorsApplyToDamageDealtAndTakenForOneToFourPlayers) {
  ProgressionRun run;
  Unit* hero = run.SpawnMortal("Vava", {0, 0, 2}, 1);
  Unit* enemy = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(hero && enemy);
  enemy->MyController()->SetEnabled(false);
  run.tw.StepSeconds(0.5);
  const float jab = run.Attack("Vava_Combo1")->Damage();
  const float bite = run.Attack("Zombie_Attack")->Damage();
  const auto& levels = run.difficulty().difficultyLevels->DifficultyLevels;
  ASSERT_EQ(levels.size(), 5u);
  for (int d : {0, 3}) {
    run.difficulty().difficulty = d;
    const DifficultyLevel& level = levels[static_cast<size_t>(d)];
    for (int players = 1; players <= 4; ++players) {
      SCOPED_TRACE(DifficultyName(level.difficulty) + " with " + std::to_string(players) + " players");
      run.game.players = players;
      enemy->MyStats()->ResetValues();
      hero->MyStats()->ResetValues();
      const CoopDifficultyLevel* coop = players > 1 ? level.GetCurrentDifficulty(players) : nullptr;
      ASSERT_EQ(coop != nullptr, players > 1);
      const float deal = std::clamp(level.dealDamageMultipler + (coop ? coop->DealDamageMultiplier : 0), 0.1f, 10.f);
      const float take = std::clamp(level.receiveDamageMultiplier + (coop ? coop->ReceiveDamageMultiplier : 0), 0.1f, 10.f);
      EXPECT_NEAR(Blow(run, hero, enemy, "Vava_Combo1"), jab * deal, 1e-3f);
      EXPECT_NEAR(Blow(run, enemy, hero, "Zombie_Attack"), bite * take, 1e-3f);
      const float aggression = std::clamp(level.agression + (coop ? coop->Agression : 0), 0.f, 1.f);
      EXPECT_NEAR(static_cast<Core::Character::EnemyCharacterStats*>(enemy->MyStats())->aggression, aggression, 1e-5f);
    }
  }
}

TEST_F(DifficultyAndStatsTest, APlayerCountChangeRescalesLiveUnitsBackToOnePlayer) {
  ProgressionRun run;
  run.difficulty().difficulty = 2;
  Unit* enemy = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(enemy);
  const DifficultyLevel& level = run.difficulty().SelectedDifficultyLevel();
  auto& s = *enemy->MyStats();
  struct Row {
    int players;
  } rows[] = {{2}, {4}, {1}, {3}, {1}};
  for (const Row& r : rows) {
    s.ApplyCoopDifficiltyParameters(r.players);  // as the player-count event calls it
    const CoopDifficultyLevel* coop = r.players > 1 ? level.GetCurrentDifficulty(r.players) : nullptr;
    EXPECT_FLOAT_EQ(s.DmgCharacterMultipler, level.dealDamageMultipler + (coop ? coop->DealDamageMultiplier : 0))
        << r.players;
    EXPECT_FLOAT_EQ(s.HpReduceMultipler, level.reduceHpMultiplier + (coop ? coop->SuperReduceHpMultiplier : 0));
  }
}

TEST_F(DifficultyAndStatsTest, WithoutADifficultyManagerTheNormalFactorsApply) {
  CharacterTesting::DeathWorld w;
  Unit* hero = w.SpawnMortal("Vava", {0, 0, 2}, 1);
  Unit* enemy = w.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(hero && enemy);
  EXPECT_FLOAT_EQ(enemy->MyStats()->DmgCharacterMultipler, 1);
  EXPECT_FLOAT_EQ(hero->MyStats()->DmgEnemyMultipler, 1);
  EXPECT_FLOAT_EQ(hero->MyStats()->HpReduceMultipler, 1);
  w.tw.StepSeconds(0.5);
  enemy->MyController()->SetEnabled(false);
  const float hp = enemy->MyStats()->hp;
  w.Swing(hero, w.Attack("Vava_Combo1"), 3);
  EXPECT_NEAR(hp - enemy->MyStats()->hp, w.Attack("Vava_Combo1")->Damage(), 1e-3f) << "never zero";
  // The authored Medium record carries the same factors.
  auto table = Engine::AssetDatabase::Of(w.tw.world()).Load<DifficultyLevelSO>("progression/difficulty/DifficultyLevels.json");
  ASSERT_TRUE(table);
  const DifficultyLevel& medium = table->DifficultyLevels[static_cast<size_t>(Difficulty::Medium)];
  EXPECT_EQ(medium.difficulty, Difficulty::Medium);
  EXPECT_FLOAT_EQ(medium.dealDamageMultipler, DifficultyLevel::Normal().dealDamageMultipler);
  EXPECT_FLOAT_EQ(medium.receiveDamageMultiplier, DifficultyLevel::Normal().receiveDamageMultiplier);
  for (size_t i = 0; i < table->DifficultyLevels.size(); ++i)
    EXPECT_EQ(static_cast<size_t>(table->DifficultyLevels[i].difficulty), i) << "record i carries the label i";
}

TEST_F(DifficultyAndStatsTest, StatisticsPerCharacterUnderTheSelectedDifficultySurviveARun) {
  float jab = 0;
  auto zombie = Core::Character::CharacterName::None;
  {
    ProgressionRun run;
    Unit* hero = run.SpawnMortal("Vava", {0, 0, 2}, 1);
    Unit* enemy = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
    ASSERT_TRUE(hero && enemy);
    auto slot = std::make_shared<CharacterTesting::RecordingSlot>();
    slot->playstyle = hero->MyCharacterPlaystyle();
    hero->SetMyPlayerSlot(slot);
    enemy->MyController()->SetEnabled(false);
    run.tw.StepSeconds(0.5);
    run.difficulty().difficulty = static_cast<int>(Difficulty::Hard);
    enemy->MyStats()->ResetValues();
    jab = Blow(run, hero, enemy, "Vava_Combo1");
    enemy->MyStats()->SetHP(1, true, false);
    run.Swing(hero, run.Attack("Vava_Combo1"), 3);
    ASSERT_TRUE(enemy->IsDead) << "the second jab kills";
    run.difficulty().difficulty = static_cast<int>(Difficulty::Easy);
    run.stats().AddJump(enemy->MyCharacterPlaystyle());

    auto& vava = run.stats().statsPerDifficulty[Difficulty::Hard][Core::Character::CharacterName::Vava].data;
    ASSERT_EQ(vava.attackCount.count("Vava_Combo1"), 1u);
    EXPECT_EQ(vava.attackCount["Vava_Combo1"].first, 2);
    EXPECT_NEAR(vava.attackCount["Vava_Combo1"].second, jab + 1, 1e-4f) << "the kill credits only the hp left";
    EXPECT_EQ(vava.killCount[enemy->MyCharacterPlaystyle()->name()], 1);
    zombie = enemy->MyCharacterPlaystyle()->CharacterName;
    EXPECT_NE(zombie, Core::Character::CharacterName::Vava);
    EXPECT_EQ(run.stats().statsPerDifficulty[Difficulty::Easy][zombie].data.jumps, 1)
        << "an enemy's jump counts under its own name";
    run.stats().ForceSave();
    EXPECT_TRUE(run.store->Exists("INFOSTATS_DIFICULTY_HardCHARACTER_VavaDATA"));
    EXPECT_TRUE(run.store->Exists(StatsManager::Key(Difficulty::Easy) + "CHARACTER_InfectedZombieDATA"));
  }
  ProgressionRun next;
  next.tw.Step(1);
  auto& loaded = next.stats().statsPerDifficulty;
  ASSERT_EQ(loaded.count(Difficulty::Hard), 1u);
  EXPECT_EQ(loaded[Difficulty::Hard][Core::Character::CharacterName::Vava].data.attackCount["Vava_Combo1"].first, 2);
  EXPECT_EQ(loaded[Difficulty::Hard][Core::Character::CharacterName::Vava].CountAllKills(), 1);
  EXPECT_EQ(loaded[Difficulty::Easy][zombie].data.jumps, 1);
  EXPECT_EQ(loaded[Difficulty::Easy].size(), 1u) << "each record under the difficulty of its key";
}

}  // namespace
