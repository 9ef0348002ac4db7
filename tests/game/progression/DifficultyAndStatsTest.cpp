// The difficulty levels and co-op additions on real blows dealt and taken for one to four
// players, the defaults without a difficulty manager, and the statistics per character kept
// under the selected difficulty and read back by the next run.
#include <gtest/gtest.h>

#include "game/character/BaseCharacterStats.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "tests/game/core/SceneFlowDoubles.h"
#include "tests/game/progression/ProgressionFixtures.h"

using namespace ProgressionTesting;
using Core::Character::Unit;

namespace {

// Gives each test its own data folder object that outlives the runs inside it, which the
// statistics test needs for its second run.
struct DifficultyAndStatsTest : ::testing::Test {
  DataDir data;
};

/// What one blow of `attack` from `from`'s hitbox costs `to` at full health, through the stats'
/// damage intake as the hit reception calls it.
float Blow(ProgressionRun& run, Unit* from, Unit* to, const char* attack) {
  to->MyStats()->SetHP(100, true, true);
  // Read back instead of assuming 100, so the result is the real loss even if the stats adjust the
  // value they are given.
  const float before = to->MyStats()->hp;
  auto* dealer = from->MyCombat()->MyAttackDealer();
  auto config = run.Attack(attack);
  // The dealer must carry the same config that is passed to DealDamage, since the intake receives
  // both.
  dealer->SetAttackConfig(config);
  // A critical hit finishes a common enemy at once, which would hide the factors being measured.
  dealer->SetIsCriticalDamage(false);
  to->MyStats()->DealDamage(*config, dealer);
  return before - to->MyStats()->hp;
}

// Works out the expected factors from the loaded difficulty table and compares them with measured
// blows in both directions, for two levels and four player counts, eight combinations in all.
TEST_F(DifficultyAndStatsTest, DifficultyAndCoopFactorsApplyToDamageDealtAndTakenForOneToFourPlayers) {
  ProgressionRun run;
  Unit* hero = run.SpawnMortal("Vava", {0, 0, 2}, 1);
  Unit* enemy = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(hero && enemy);
  // With its controller off the enemy does not act by itself, so hp changes come from the blows
  // made here.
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
      // The player count must be set before ResetValues, which works out the factors again. Both
      // units are reset because each blow uses the factors of the unit that is hit.
      run.game.players = players;
      enemy->MyStats()->ResetValues();
      hero->MyStats()->ResetValues();
      // One player has no co-op record. For two to four the table must have one, and the assertion
      // below stops the test before a missing record is taken for an addition of 0.
      const CoopDifficultyLevel* coop = players > 1 ? level.GetCurrentDifficulty(players) : nullptr;
      ASSERT_EQ(coop != nullptr, players > 1);
      // Co-op values are added to the level's value, not multiplied, and the sum is held between
      // 0.1 and 10. The expectation clamps for one player too, although the stats clamp just in
      // co-op, so the levels tried here must lie within that range by themselves.
      const float deal = std::clamp(level.dealDamageMultipler + (coop ? coop->DealDamageMultiplier : 0), 0.1f, 10.f);
      const float take = std::clamp(level.receiveDamageMultiplier + (coop ? coop->ReceiveDamageMultiplier : 0), 0.1f, 10.f);
      EXPECT_NEAR(Blow(run, hero, enemy, "Vava_Combo1"), jab * deal, 1e-3f);
      EXPECT_NEAR(Blow(run, enemy, hero, "Zombie_Attack"), bite * take, 1e-3f);
      const float aggression = std::clamp(level.agression + (coop ? coop->Agression : 0), 0.f, 1.f);
      // The cast is unchecked and relies on the Zombie using EnemyCharacterStats, the type that
      // holds aggression.
      EXPECT_NEAR(static_cast<Core::Character::EnemyCharacterStats*>(enemy->MyStats())->aggression, aggression, 1e-5f);
    }
  }
}

// Calls the rescaling repeatedly on one live unit. Each result must depend on the level and the
// current count alone, never on the count before.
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
    // No clamp is applied to the expectation, so the sums of this level must stay within the co-op
    // limits.
    EXPECT_FLOAT_EQ(s.DmgCharacterMultipler, level.dealDamageMultipler + (coop ? coop->DealDamageMultiplier : 0))
        << r.players;
    EXPECT_FLOAT_EQ(s.HpReduceMultipler, level.reduceHpMultiplier + (coop ? coop->SuperReduceHpMultiplier : 0));
  }
}

TEST_F(DifficultyAndStatsTest, WithoutADifficultyManagerTheNormalFactorsApply) {
  CharacterTesting::DeathWorld w;
  // The run state is reset before anything is spawned, so the units cannot pick up managers from
  // an earlier test.
  Core::BaseSingleton::ResetRunState();
  CoreTesting::RecordSceneLoads(w.tw.world());  // a manager asked for must not bring the real ones
  Unit* hero = w.SpawnMortal("Vava", {0, 0, 2}, 1);
  Unit* enemy = w.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(hero && enemy);
  // Checked after the spawns, because spawning is what could have asked for a manager. If one
  // existed, the factors of 1 below would prove nothing.
  ASSERT_FALSE(w.tw.world().FindObjectOfType<DifficultyManager>());
  EXPECT_FLOAT_EQ(enemy->MyStats()->DmgCharacterMultipler, 1);
  EXPECT_FLOAT_EQ(hero->MyStats()->DmgEnemyMultipler, 1);
  EXPECT_FLOAT_EQ(hero->MyStats()->HpReduceMultipler, 1);
  w.tw.StepSeconds(0.5);
  enemy->MyController()->SetEnabled(false);
  const float hp = enemy->MyStats()->hp;
  w.Swing(hero, w.Attack("Vava_Combo1"), 3);
  // The loss equals one unscaled jab, so the swing must land exactly once and the fallback factor
  // must be 1.
  EXPECT_NEAR(hp - enemy->MyStats()->hp, w.Attack("Vava_Combo1")->Damage(), 1e-3f) << "never zero";
  // The authored Medium record carries the same factors.
  auto table = Engine::AssetDatabase::Of(w.tw.world()).Load<DifficultyLevelSO>("progression/difficulty/DifficultyLevels.json");
  ASSERT_TRUE(table);
  // The enum value serves as the index. This is valid as long as record i carries label i, which
  // the loop at the end checks for the whole table.
  const DifficultyLevel& medium = table->DifficultyLevels[static_cast<size_t>(Difficulty::Medium)];
  EXPECT_EQ(medium.difficulty, Difficulty::Medium);
  EXPECT_FLOAT_EQ(medium.dealDamageMultipler, DifficultyLevel::Normal().dealDamageMultipler);
  EXPECT_FLOAT_EQ(medium.receiveDamageMultiplier, DifficultyLevel::Normal().receiveDamageMultiplier);
  for (size_t i = 0; i < table->DifficultyLevels.size(); ++i)
    EXPECT_EQ(static_cast<size_t>(table->DifficultyLevels[i].difficulty), i) << "record i carries the label i";
}

// A new game: the managers the boot loads play VeryEasy until a menu writes the chosen level.
TEST_F(DifficultyAndStatsTest, ANewGameStartsOnVeryEasy) {
  CharacterTesting::DeathWorld w;
  Core::BaseSingleton::ResetRunState();
  // Loads the real managers, the opposite of the test above. The lookup comes after two steps,
  // when the scene's objects are expected to be there.
  Core::BaseSingleton::AssureManagersLoaded();
  w.tw.Step(2);
  auto* manager = w.tw.world().FindObjectOfType<DifficultyManager>();
  ASSERT_TRUE(manager) << "the Managers scene places the progression managers";
  EXPECT_EQ(manager->difficulty, static_cast<int>(Difficulty::VeryEasy));
  const DifficultyLevel& level = manager->SelectedDifficultyLevel();
  // Compares the record's own label as well as the selected number, so a reordered table is
  // noticed before its factors are used.
  ASSERT_EQ(level.difficulty, Difficulty::VeryEasy);
  Unit* hero = w.SpawnMortal("Vava", {0, 0, 2}, 1);
  Unit* enemy = w.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(hero && enemy);
  w.tw.StepSeconds(0.5);
  enemy->MyController()->SetEnabled(false);
  const float hp = enemy->MyStats()->hp;
  w.Swing(hero, w.Attack("Vava_Combo1"), 3);
  // The enemy's loss is scaled by the level's deal factor, while the hero's stats hold the receive
  // factor for blows coming from enemies.
  EXPECT_NEAR(hp - enemy->MyStats()->hp, w.Attack("Vava_Combo1")->Damage() * level.dealDamageMultipler, 1e-3f);
  EXPECT_FLOAT_EQ(hero->MyStats()->DmgEnemyMultipler, level.receiveDamageMultiplier);
}

// Two jabs and a kill are recorded under Hard and one jump under Easy, then saved. A second run on
// the same data folder must load them back under the right difficulty and character.
TEST_F(DifficultyAndStatsTest, StatisticsPerCharacterUnderTheSelectedDifficultySurviveARun) {
  float jab = 0;
  auto zombie = Core::Character::CharacterName::None;
  {
    ProgressionRun run;
    Unit* hero = run.SpawnMortal("Vava", {0, 0, 2}, 1);
    Unit* enemy = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
    ASSERT_TRUE(hero && enemy);
    // The hero gets a slot carrying its playstyle before the first blow, so that its hits and
    // kills are recorded as a player's, under Vava.
    auto slot = std::make_shared<CharacterTesting::RecordingSlot>();
    slot->playstyle = hero->MyCharacterPlaystyle();
    hero->SetMyPlayerSlot(slot);
    enemy->MyController()->SetEnabled(false);
    run.tw.StepSeconds(0.5);
    // Selected before ResetValues so that jab is measured with Hard's factors, and before the
    // blows because records go to the difficulty selected at that moment.
    run.difficulty().difficulty = static_cast<int>(Difficulty::Hard);
    enemy->MyStats()->ResetValues();
    jab = Blow(run, hero, enemy, "Vava_Combo1");
    // With 1 hp left the second jab can take no more than 1. The total is therefore jab + 1 and
    // not twice jab.
    enemy->MyStats()->SetHP(1, true, false);
    run.Swing(hero, run.Attack("Vava_Combo1"), 3);
    ASSERT_TRUE(enemy->IsDead) << "the second jab kills";
    // Switched after the kill, so the jump goes to Easy while the records made under Hard stay
    // where they are.
    run.difficulty().difficulty = static_cast<int>(Difficulty::Easy);
    run.stats().AddJump(enemy->MyCharacterPlaystyle());

    auto& vava = run.stats().statsPerDifficulty[Difficulty::Hard][Core::Character::CharacterName::Vava].data;
    // Asserted before the entry is read, because reading a map with [] creates a missing entry and
    // would turn a lost record into zeros.
    ASSERT_EQ(vava.attackCount.count("Vava_Combo1"), 1u);
    // The pair holds the number of hits first and the summed damage second.
    EXPECT_EQ(vava.attackCount["Vava_Combo1"].first, 2);
    EXPECT_NEAR(vava.attackCount["Vava_Combo1"].second, jab + 1, 1e-4f) << "the kill credits only the hp left";
    EXPECT_EQ(vava.killCount[enemy->MyCharacterPlaystyle()->name()], 1);
    zombie = enemy->MyCharacterPlaystyle()->CharacterName;
    EXPECT_NE(zombie, Core::Character::CharacterName::Vava);
    EXPECT_EQ(run.stats().statsPerDifficulty[Difficulty::Easy][zombie].data.jumps, 1)
        << "an enemy's jump counts under its own name";
    run.stats().ForceSave();
    // The key joins the difficulty's part, "CHARACTER_", the character's name and "DATA". The name
    // comes from CharacterName, so the asset "Zombie" is saved as InfectedZombie, while killCount
    // uses the playstyle's asset name.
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
  // One entry means that Vava's record did not end up under Easy too. Both difficulties must be
  // told apart by the key alone when loading.
  EXPECT_EQ(loaded[Difficulty::Easy].size(), 1u) << "each record under the difficulty of its key";
}

// Fills the records through play, with swings, a jump and a death, and afterwards by hand for a
// character that is not spawned, so that the text dump can be compared exactly.
TEST_F(DifficultyAndStatsTest, RealBlowsJumpsAndADeathFillTheRecordsAndTheirDump) {
  using Core::Character::CharacterName;
  ProgressionRun run;
  run.difficulty().difficulty = static_cast<int>(Difficulty::Medium);
  Unit* hero = run.SpawnMortal("Vava", {0, 0, 2}, 1);
  Unit* enemy = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  Unit* jumper = run.SpawnMortal("Zombie", {6, 0, 2}, 2);
  ASSERT_TRUE(hero && enemy && jumper);
  auto slot = std::make_shared<CharacterTesting::RecordingSlot>();
  slot->playstyle = hero->MyCharacterPlaystyle();
  hero->SetMyPlayerSlot(slot);
  enemy->MyController()->SetEnabled(false);
  jumper->MyController()->SetEnabled(false);
  run.tw.StepSeconds(0.5);
  // This reference is used until after the hero has left play, so the record must stay in place
  // while those of other characters are added.
  auto& vava = run.stats().statsPerDifficulty[Difficulty::Medium][CharacterName::Vava].data;

  // A critical jab on a common enemy finishes it at once: a critical hit and a kill.
  hero->MyCombat()->MyAttackDealer()->SetIsCriticalDamage(true);
  run.Swing(hero, run.Attack("Vava_Combo1"), 3);
  // The flag stays on the dealer until it is cleared, so without this line later swings would be
  // critical too.
  hero->MyCombat()->MyAttackDealer()->SetIsCriticalDamage(false);
  ASSERT_TRUE(enemy->IsDead);
  EXPECT_EQ(vava.criticalCount, 1);
  EXPECT_EQ(vava.killCount[enemy->MyCharacterPlaystyle()->name()], 1);

  // The enemy's own jump, under its own name.
  jumper->MyCharacterMovement()->SetJump(true);
  run.tw.Step(3);
  jumper->MyCharacterMovement()->SetJump(false);
  EXPECT_EQ(run.stats().statsPerDifficulty[Difficulty::Medium][jumper->MyCharacterPlaystyle()->CharacterName].data.jumps, 1);

  // The hero dies of a bite, then is taken out of play: a death and the time it played.
  const float cameIn = Engine::Time::time() - 0.6f;
  // At 1 hp a single bite is enough, whatever the level's receive factor does to it.
  hero->MyStats()->SetHP(1, true, false);
  Unit* biter = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(biter);
  biter->MyController()->SetEnabled(false);
  // The biter stands at x 0.8 and the hero at 0, so it must face left for the swing to reach him.
  biter->MyCharacterMovement()->ForceFlipToLeft();
  run.Swing(biter, run.Attack("Zombie_Attack"), 3);
  ASSERT_LE(hero->MyStats()->hp, 0);
  // Leaves three seconds for the death to run its course before the count is read and the hero is
  // taken out.
  run.tw.StepSeconds(3);
  EXPECT_EQ(vava.deaths, 1);
  CharacterTesting::DeathWorld::HandlerOf(hero)->Decommission();
  // cameIn was set 0.6 s before the bite, so with the three seconds stepped since then the limit
  // is at least 3 + 0.6 - 1.0 = 2.6 s. A clock started at the death, or never stopped, would fail
  // this.
  EXPECT_GT(vava.time, Engine::Time::time() - cameIn - 1.0f) << "from coming into play to leaving it";

  // An attack used three times with 10, 20 and 5 damage, a rarer one, and the dump's order.
  auto& stats = run.stats();
  struct Blow {
    const char* attack;
    float damage;
  } blows[] = {{"Vava_Combo3", 4}, {"Vava_Combo2", 10}, {"Vava_Combo2", 20}, {"Vava_Combo2", 5}};
  // Asking for a character without a unit still gives a usable record. It is filed under the
  // selected Medium, where the dump below shows it.
  StatsManager::StatsPerCharacter& record = stats.Stats(CharacterName::Zeziz);
  for (const Blow& b : blows) record.AddAttack(b.attack, b.damage);
  // Three uses adding up to 10 + 20 + 5 = 35.
  EXPECT_EQ(record.data.attackCount["Vava_Combo2"], (std::pair<int, float>{3, 35}));
  record.data.killCount = {{"Zombie", 1}, {"Brute", 2}};
  record.data.time = 12.5f, record.data.distance = 3, record.data.jumps = 2, record.data.deaths = 1,
  record.data.criticalCount = 4;
  // The entry with the higher count stands first in both lists, and the number after "kills" is
  // the sum 2 + 1 = 3, not the number of kinds. The last line has no line break; Log adds it.
  EXPECT_EQ(record.ToString(),
            "stats:\ntime 12.5\ndistance 3\njumps 2\ndeaths 1\ncritical4\n"
            "attacks, count-dmg-attack:\n3-35-Vava_Combo2\n1-4-Vava_Combo3"
            "\nkills (3):\n2xBrute\n1xZombie");
  Engine::Log::Clear();
  stats.Log();
  EXPECT_TRUE(Engine::Log::Contains("Log of saved all stats:\nDifficulty: Medium:\n"));
  EXPECT_TRUE(Engine::Log::Contains("Character Zeziz:\n" + record.ToString() + "\n==================\n"));
}

// Uses a table made by hand, with values chosen to cross each co-op limit, so the clamping shows
// in the results.
TEST_F(DifficultyAndStatsTest, CoopSumsAreClampedOnlyInCoopAndTheFirstEntryForACountWins) {
  ProgressionRun run;
  CoopDifficultyLevel first;
  first.PlayerCount = 2;
  first.DealDamageMultiplier = -0.6f, first.ReceiveDamageMultiplier = -0.6f, first.Agression = 0.5f;
  // Its values would give other results for two players: 12 - 5 = 7 dealt, 0.6 + 1 = 1.6 received
  // and 0.8 - 0.5 = 0.3 aggression. A mix-up with the first entry is therefore visible.
  CoopDifficultyLevel second = first;  // the same count again: never consulted
  second.DealDamageMultiplier = -5, second.ReceiveDamageMultiplier = 1, second.Agression = -0.5f;
  auto coop = std::make_shared<CoopDifficultyLevelSO>();
  coop->CoopDifficultyLevels = {first, second};
  DifficultyLevel level = DifficultyLevel::Normal();
  level.difficulty = Difficulty::VeryEasy;
  level.coopDifficulty = coop;
  level.dealDamageMultipler = 12, level.receiveDamageMultiplier = 0.6f, level.agression = 0.8f;
  auto table = std::make_shared<DifficultyLevelSO>();
  table->DifficultyLevels = {level};
  run.difficulty().difficultyLevels = table;
  // The table has a single level, so index 0 is the one valid choice.
  run.difficulty().difficulty = 0;
  Unit* enemy = run.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
  ASSERT_TRUE(enemy);
  auto& stats = *static_cast<Core::Character::EnemyCharacterStats*>(enemy->MyStats());
  struct Row {
    int players;
    float deal, receive, aggression;
  } rows[] = {{1, 12, 0.6f, 0.8f},    // one player: the level's own values, outside the co-op clamps
              {2, 10, 0.1f, 1.f}};   // 11.4 down to 10, 0 up to 0.1, 1.3 down to 1
  for (const Row& r : rows) {
    SCOPED_TRACE(r.players);
    run.game.players = r.players;
    stats.ResetValues();
    EXPECT_FLOAT_EQ(stats.DmgCharacterMultipler, r.deal);
    EXPECT_FLOAT_EQ(stats.DmgEnemyMultipler, r.receive);
    EXPECT_FLOAT_EQ(stats.aggression, r.aggression);
  }
}

}  // namespace
