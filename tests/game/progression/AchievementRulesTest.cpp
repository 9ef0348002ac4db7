// The achievement rules on real deaths and reports, with the authored achievements and checks:
// kills and buried kills, supers, charged hits, stage wins per difficulty, secrets, score and
// the all-achievements rule; counters go through the save store.
#include <gtest/gtest.h>

#include "game/character/BaseCharacterStats.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CombatServices.h"
#include "game/combat/SetCollider.h"
#include "game/progression/PointsCounter.h"
#include "game/core/scenes/LoadingHints.h"
#include "game/stage/StageSO.h"
#include "tests/game/progression/ProgressionFixtures.h"

using namespace ProgressionTesting;
using Core::Character::Unit;

namespace {

// Each test drives a real hero and enemy through a ProgressionRun and then reads the stored
// counters and unlocks. Counters are put in the store first and read by LoadCounters, so a test
// can start just below a threshold. The data directory is declared before the run and so outlives
// it. The unit pointers belong to the run's world and are stale once the run is replaced, until
// Spawn is called again.
struct AchievementRulesTest : ::testing::Test {
  DataDir data;
  std::unique_ptr<ProgressionRun> run = std::make_unique<ProgressionRun>();
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  std::shared_ptr<CharacterTesting::RecordingSlot> slot = std::make_shared<CharacterTesting::RecordingSlot>();

  // The enemy stands 0.8 to the hero's right at the same depth, within reach of the jab. The half
  // second lets both settle before a test acts.
  void Spawn() {
    hero = run->SpawnMortal("Vava", {0, 0, 2}, 1);
    enemy = run->SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
    ASSERT_TRUE(hero && enemy);
    hero->SetMyPlayerSlot(slot);
    run->tw.StepSeconds(0.5);
  }
  /// The hero's jab finishes the enemy, left with 1 hp.
  void KillEnemy() {
    // With 1 hp left a single jab is enough, so one call makes one kill.
    enemy->MyStats()->SetHP(1, true, false);
    run->Swing(hero, run->Attack("Vava_Combo1"), 3);
  }
};

// A stored -1 means that no counter is written, and the first kill gives 1. From 248 the kill
// gives 249, one short of the threshold; from 249 it gives 250 and unlocks it.
TEST_F(AchievementRulesTest, KillsCountOncePerEnemyAndUnlockTheirThresholds) {
  struct Row {
    int stored;
    bool kill1, kill250;
  } rows[] = {{-1, true, false}, {248, true, false}, {249, true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    // The old run goes before its directory is deleted, and the new one is made on an empty
    // directory, so no row sees the counters or unlocks of the row before.
    run.reset();
    std::filesystem::remove_all(data.dir);
    std::filesystem::create_directories(data.dir);
    run = std::make_unique<ProgressionRun>();
    if (r.stored >= 0) run->store->Set<int32_t>("STATS_Kill_Count", r.stored);
    run->LoadCounters();
    Spawn();
    KillEnemy();
    EXPECT_TRUE(enemy->IsDead);
    EXPECT_EQ(run->Stat("Kill_Count"), std::max(r.stored, 0) + 1);
    // Nothing was ever stored under this name, which Stat reports as -1.
    EXPECT_EQ(run->Stat("Kill_Count_Buried"), -1) << "not a buried kill";
    EXPECT_EQ(run->Unlocked("ACH_KILL_1"), r.kill1);
    EXPECT_EQ(run->Unlocked("ACH_KILL_250"), r.kill250);
    EXPECT_FALSE(run->Unlocked("ACH_KILL_BURIED_250"));
  }
}

// With 999 and 249 stored, one buried kill brings both totals to their thresholds, 1000 and 250.
// The normal entry stays locked although its total is reached, and the next standing kill, at
// 1001, unlocks it.
TEST_F(AchievementRulesTest, ABuriedKillRaisesBothTotalsButTriesOnlyBuriedEntries) {
  using HS = Core::HitTrigger::HitSelect;
  using HV = Core::HitTrigger::HitVariant;
  run->store->Set<int32_t>("STATS_Kill_Count", 999);
  run->store->Set<int32_t>("STATS_Kill_Count_Buried", 249);
  run->LoadCounters();
  Spawn();
  // A real in-ground blow drives it into the ground; a blow that can reach units lying there
  // finishes it. (The hero steps away meanwhile, so the second blow is a fresh contact.)
  auto bury = Core::AttackConfig::DullAttack({HS::InGroundHit, HV::Variant1});
  // Keeps the burying blow from killing, so the kill is left to the second one.
  bury->CoreModule()->damage = 1;
  run->Swing(hero, bury, 1);
  const Engine::Vector3 at = hero->transform()->position();
  hero->TeleportNow(at - Engine::Vector3{6, 0, 0});  // out of reach while it sinks
  // The finishing blow has to wait for both: the enemy must be in the ground, and its immunity
  // must be over.
  ASSERT_TRUE(run->tw.StepUntil([&] { return enemy->InGround() && !enemy->IsImmune(); }, 200))
      << CharacterTesting::StateOf(enemy);
  ASSERT_EQ(CharacterTesting::StateOf(enemy), "Trapped");
  auto finish = Core::AttackConfig::DullAttack({HS::DefaultHit, HV::Variant1});
  finish->CoreModule()->damage = 5;
  finish->Modules.push_back(std::make_shared<Core::Attacks::InGroundHitter>());
  // Its box reaches down to the hit box of a unit sunk in the ground.
  auto low = std::make_shared<Core::Attacks::SetCollider>();
  low->range = {{0.55f, -0.25f, 0}, {0.5f, 1.25f, 0.3f}};
  low->colliderDuration = 0.15f;
  finish->Modules.push_back(low);
  // Below the blow's damage of 5, so a single contact kills.
  enemy->MyStats()->SetHP(1, true, false);
  hero->TeleportNow(at);
  run->tw.Step(1);
  auto* dealer = hero->MyCombat()->MyAttackDealer();
  // The dealer is driven by hand, without a clip. The config has to be set first, because the
  // collider event works with the current one.
  dealer->SetAttackConfig(finish);
  dealer->OnSetCollider();  // the clip's collider event
  run->tw.StepUntil([&] { return enemy->IsDead; }, 200);
  ASSERT_TRUE(enemy->IsDead);
  EXPECT_EQ(run->Stat("Kill_Count"), 1000);
  EXPECT_EQ(run->Stat("Kill_Count_Buried"), 250);
  EXPECT_TRUE(run->Unlocked("ACH_KILL_BURIED_250"));
  EXPECT_FALSE(run->Unlocked("ACH_KILL_1000")) << "only buried entries are tried on a buried kill";
  // A second enemy killed standing: the normal entries are tried.
  enemy = run->SpawnMortal("Zombie", hero->transform()->position() + Engine::Vector3{0.8f, 0, 0}, 2);
  ASSERT_TRUE(enemy);
  run->tw.StepSeconds(0.5);
  KillEnemy();
  ASSERT_TRUE(enemy->IsDead);
  EXPECT_EQ(run->Stat("Kill_Count"), 1001);
  EXPECT_EQ(run->Stat("Kill_Count_Buried"), 250);
  EXPECT_TRUE(run->Unlocked("ACH_KILL_1000"));
}

// The kill comes before the counters are read, so the total is not known yet and the store must
// keep its 500. LoadCounters then adds the early kill to it, and 501 is written back.
TEST_F(AchievementRulesTest, AKillBeforeTheCountersAreReadAddsToTheStoredTotal) {
  run->store->Set<int32_t>("STATS_Kill_Count", 500);
  Spawn();
  ASSERT_FALSE(run->checks().Loaded());
  KillEnemy();
  EXPECT_EQ(run->Stat("Kill_Count"), 500) << "the stored total is not replaced by the early count";
  run->LoadCounters();
  EXPECT_EQ(run->checks().killCount, 501);
  EXPECT_EQ(run->Stat("Kill_Count"), 501);
  EXPECT_TRUE(run->Unlocked("ACH_KILL_1"));
}

// Starts at 98 so that the two reports fall on either side of the threshold: 99 leaves it locked
// and 100 unlocks it.
TEST_F(AchievementRulesTest, SupersAndChargedHitsCountTowardsTheirThresholds) {
  run->store->Set<int32_t>("STATS_Super_Attack_Count", 98);
  run->LoadCounters();
  Spawn();
  struct Row {
    int supers;
    bool special100, special250;
  } rows[] = {{99, false, false}, {100, true, false}};
  for (const Row& r : rows) {
    Core::CombatServices::IncrementSuper(hero);
    EXPECT_EQ(run->Stat("Super_Attack_Count"), r.supers);
    EXPECT_EQ(run->Unlocked("ACH_SPECIAL_100"), r.special100);
    EXPECT_EQ(run->Unlocked("ACH_SPECIAL_250"), r.special250);
  }
  Core::CombatServices::IncrementCharged(hero);
  EXPECT_EQ(run->Stat("Charged_Attack_Count"), 1);
  Core::Character::CharacterMovement::ChaseMode = true;
  Core::CombatServices::IncrementCharged(hero);
  // ChaseMode is static and would carry over into later tests if it stayed on.
  Core::Character::CharacterMovement::ChaseMode = false;
  EXPECT_EQ(run->Stat("Charged_Attack_Count"), 1) << "not counted in chase mode";
}

TEST_F(AchievementRulesTest, AWonLastStageUnlocksPerDifficulty) {
  auto stage = Engine::AssetDatabase::Of(run->tw.world()).Load<Core::Stages::StageSO>("stages/Stage1.json");
  // The finish achievements are about the last level, so the test means nothing unless the
  // authored stage is one.
  ASSERT_TRUE(stage && stage->IsLastLevel());
  struct Row {
    Difficulty difficulty;
    bool hard, nightmare;
  } rows[] = {{Difficulty::VeryEasy, false, false},
              {Difficulty::Easy, false, false},
              {Difficulty::Medium, false, false},
              {Difficulty::Hard, true, false},
              {Difficulty::VeryHard, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(DifficultyName(r.difficulty));
    // Clearing the store is not enough between rows, because each achievement object also
    // remembers its own unlocked state.
    run->store->DeleteAll();
    for (const char* n : {"ACH_FINISH_ANY", "ACH_FINISH_HARD", "ACH_STAGE_NIGHTMARE", "ACH_STAGE_1", "ACH_STAGE_NO_HIT"})
      run->Ach(n)->unlocked.reset();
    run->difficulty().difficulty = static_cast<int>(r.difficulty);
    // Easy is the one row with a hit taken, so the no-hit entry must stay locked there and unlock
    // in the others.
    run->checks().SetWasHit(r.difficulty == Difficulty::Easy);
    run->checks().OnWon(*stage);
    EXPECT_TRUE(run->Unlocked("ACH_STAGE_1")) << "the stage's own win achievement";
    EXPECT_TRUE(run->Unlocked("ACH_FINISH_ANY"));
    EXPECT_EQ(run->Unlocked("ACH_FINISH_HARD"), r.hard);
    EXPECT_EQ(run->Unlocked("ACH_STAGE_NIGHTMARE"), r.nightmare);
    EXPECT_EQ(run->Unlocked("ACH_STAGE_NO_HIT"), r.difficulty != Difficulty::Easy);
  }
}

TEST_F(AchievementRulesTest, AHitOnAPlayerSpoilsTheNoHitWin) {
  run->LoadCounters();
  Spawn();
  EXPECT_FALSE(run->checks().WasHit());
  // The enemy stands to the right of the hero and has to face left for its attack to land.
  enemy->MyCharacterMovement()->ForceFlipToLeft();
  run->tw.Step(1);
  run->Swing(enemy, run->Attack("Zombie_Attack"), 3);
  EXPECT_TRUE(run->checks().WasHit());
  Core::StageChangeRegistry::Instance()->OnStageStartedInvoke();
  EXPECT_FALSE(run->checks().WasHit()) << "cleared at the next stage start";
}

// The ids are bits of one stored value. Fake does not unlock by itself, and it does not get in the
// way when found before or after the real secret.
TEST_F(AchievementRulesTest, TheSecretAchievementComparesTheRealSecrets) {
  using S = AchievementChecks::SecretIDs;
  struct Row {
    std::vector<S> found;
    bool unlocked;
  } rows[] = {{{S::Sewers}, true}, {{S::Fake}, false}, {{S::Fake, S::Sewers}, true}, {{S::Sewers, S::Fake}, true}};
  run->LoadCounters();
  for (const Row& r : rows) {
    run->store->DeleteAll();
    // Three places remember a secret: the store, the checks and the achievement. All are cleared,
    // or an earlier row's find would unlock the next.
    run->checks().DeleteSave();
    run->Ach("ACH_SECRET")->unlocked.reset();
    for (S s : r.found) run->checks().RegisterSecret(s);
    EXPECT_EQ(run->Unlocked("ACH_SECRET"), r.unlocked) << r.found.size();
    int stored = 0;
    for (S s : r.found) stored |= static_cast<int>(s);
    EXPECT_EQ(run->Stat("Secrets_Unlocked"), stored);
  }
}

TEST_F(AchievementRulesTest, AnySlotsTotalAboveTheThresholdUnlocksTheScoreAchievement) {
  run->LoadCounters();
  Core::PointsCounter points;
  // Lands exactly on the threshold, which must not unlock; one more point does. The counter stands
  // alone here, tied to no slot or unit.
  points.AddPointsRaw(run->checks().scoreFinish);
  EXPECT_FALSE(run->Unlocked("ACH_SCORE_TOTAL")) << "the threshold itself is not above it";
  points.AddPointsRaw(1);
  EXPECT_TRUE(run->Unlocked("ACH_SCORE_TOTAL"));
}

// Of the 26 achievements one is the reward for the rest, so it is skipped and 25 remain. The check
// after every unlock makes sure that it comes at the 25th and not earlier.
TEST_F(AchievementRulesTest, TheTwentyFifthUnlockUnlocksTheAllAchievementsOne) {
  run->LoadCounters();
  auto& all = run->achievements().AllAchievements();
  ASSERT_EQ(all.size(), 26u);
  int unlocked = 0;
  for (const auto& a : all) {
    if (a == run->checks().unlockAllAchievements) continue;
    a->Unlock();
    ++unlocked;
    EXPECT_EQ(run->Unlocked("ACH_STAGE_7"), unlocked == 25) << unlocked;
  }
}

// Unlike the direct reports above, the count here comes from a real swing that lands. Starting at
// 99, that one super reaches 100.
TEST_F(AchievementRulesTest, ARealSuperThatLandsCountsAndCostsItsUserTheDifficultysShare) {
  run->store->Set<int32_t>("STATS_Super_Attack_Count", 99);
  run->LoadCounters();
  run->difficulty().difficulty = static_cast<int>(Difficulty::Hard);
  Spawn();
  // An enemy that fought back could take hit points too and spoil the measured cost.
  enemy->MyController()->SetEnabled(false);
  hero->MyStats()->ResetValues();
  const float hp = hero->MyStats()->hp;
  run->Swing(hero, run->Attack("Vava_Super"), 4);
  EXPECT_EQ(run->Stat("Super_Attack_Count"), 100);
  EXPECT_TRUE(run->Unlocked("ACH_SPECIAL_100"));
  // The authored super costs 11 hit points at the normal factor.
  const float factor = run->difficulty().SelectedDifficultyLevel().reduceHpMultiplier;
  // With a factor of 1 the scaled and the unscaled cost would be the same, and the last check
  // would prove nothing.
  ASSERT_NE(factor, 1.f);
  EXPECT_NEAR(hp - hero->MyStats()->hp, 11 * factor, 1e-3f);
}

// The whack-a-mole and bowling games are not built yet; their reports' rules, as they will call them.
TEST_F(AchievementRulesTest, WhackAMoleKillsOfOneUnitAndABowlingThrowAtTheirThresholds) {
  run->LoadCounters();
  AchievementChecks& c = run->checks();
  // The calls below are written around these authored values and have to change with them.
  ASSERT_EQ(c.whackAMoleCount, 18);
  ASSERT_FLOAT_EQ(c.bowlingPower, 1.f);
  const std::string mole = c.whackAMoleAchievement->NameInAPI(), bowling = c.bowlingAchievement->NameInAPI();
  // Together 17 and 10 make 27, well above 18, so a rule that summed the reports would unlock
  // here.
  c.WhackAMoleDeaths(17);
  c.WhackAMoleDeaths(10);  // another unit's count: counts are per unit, they never add up
  EXPECT_FALSE(run->Unlocked(mole));
  c.WhackAMoleDeaths(18);
  EXPECT_TRUE(run->Unlocked(mole)) << "the 18th kill of one unit";
  c.BowlingPower(0.99f);
  EXPECT_FALSE(run->Unlocked(bowling));
  c.BowlingPower(1.f);
  EXPECT_TRUE(run->Unlocked(bowling)) << "a throw of power exactly 1";
}

// The text is read from the same hint object before and after the kill, going from 41 to 42
// without the set being loaded again.
TEST_F(AchievementRulesTest, TheKillCountHintOfTheLoadingScreenFollowsTheKills) {
  run->store->Set<int32_t>("STATS_Kill_Count", 41);
  run->LoadCounters();
  auto set = Engine::AssetDatabase::Of(run->tw.world()).Load<Core::LoadingHintsSet>("ui/LoadingHints.json");
  ASSERT_TRUE(set);
  std::shared_ptr<Core::LoadingHint> hint;
  for (const auto& h : set->hints)
    if (h == run->checks().killHint) hint = h;
  ASSERT_TRUE(hint) << "the hint the checks write is one the loading screen shows";
  EXPECT_EQ(hint->HintText(), "You have defeated 41 enemies so far.");
  Spawn();
  KillEnemy();
  EXPECT_EQ(hint->HintText(), "You have defeated 42 enemies so far.");
}

}  // namespace
