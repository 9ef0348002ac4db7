/*
 * Checks how a unit's stats are copied from a playstyle template and how damage, scaling and
 * credit work on that copy. An attack configuration and a dealer go into DealDamage, which applies
 * the factors, changes the hp and its prediction, and reports to the dealer's slot and the
 * statistics. The fakes here only hold inputs and record outputs. Difficulty and modifiers are
 * prepared by the fixture but take effect once a test installs them, and template, level and
 * modifier values must be set before the stats are cloned, because cloning reads them.
 */
#include <gtest/gtest.h>

#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;

namespace {

// The defaults are a plain hit of 10 without delay, so an enemy with 100 hp and neutral factors
// ends at 90.
struct Config : IAttackConfiguration {
  float damage = 10, delay = 0;
  bool normal = true, ignoreDifficulty = false;
  float critical = 1.5f;
  float Damage() const override { return damage; }
  float DamageDelay() const override { return delay; }
  bool IsNormalAttackType() const override { return normal; }
  float criticalDamageMultiplier() const override { return critical; }
  bool ignoreDifficultyMultipler() const override { return ignoreDifficulty; }
};

// Keeps the amounts of damage points and of moves apart, because a hit can earn the first without
// the second.
struct Points : IPointsCounter {
  std::vector<float> hits, moves;
  void AddPointsWithAdrenaline(const BaseCharacterStats&, float d) override { hits.push_back(d); }
  void AddMove(const IAttackConfiguration&, float d) override { moves.push_back(d); }
};

// Counts the tries for a bonus life but grants none, so it never alters the hp under test.
struct Slot : IPlayerSlotCredit {
  Points points;
  int bonusLifeTries = 0;
  IPointsCounter* PointsCounter() override { return &points; }
  void TryAddBonusLife() override { ++bonusLifeTries; }
  const BaseCharacterPlaystyleSO* CharacterPlaystyle() const override { return nullptr; }
};

// Whether a blow is critical is fixed by the test, which leaves no chance in the results. The hit
// mark is an output: DealDamage sets it through SetDidLastAttackHit.
struct Dealer : IAttackDealer {
  const IAttackConfiguration* config = nullptr;
  bool critical = false, didHit = false;
  float multiplier = 1;
  IPlayerSlotCredit* slot = nullptr;
  IUnit* unit = nullptr;
  bool IsCriticalDamage() const override { return critical; }
  const IAttackConfiguration* CurrentConfig() const override { return config; }
  void SetDidLastAttackHit(bool h) override { didHit = h; }
  float AttackDMGMultiplier() const override { return multiplier; }
  IPlayerSlotCredit* MyPlayerSlot() const override { return slot; }
  IUnit* DealerUnit() const override { return unit; }
};

struct StatsTest : ::testing::Test {
  CharacterWorld w;
  FakeDifficulty& difficulty = w.Prepare<FakeDifficulty>("Difficulty");
  FakeModifiers& modifiers = w.Prepare<FakeModifiers>("Modifiers");
  // Statistics are the one service SetUp installs for every test; a test that leaves out the other
  // two runs with neutral factors.
  RecordingStatistics& statistics = w.Prepare<RecordingStatistics>("Statistics");
  EnemyCharacterPlaystyleSO enemyStyle;
  PlayerCharacterPlaystyleSO heroStyle;
  FakeUnit* victim = nullptr;
  Slot slot;
  Config config;
  Dealer dealer;

  void SetUp() override {
    enemyStyle.myStats.hp = 100;
    heroStyle.myStats.hp = 100;
    victim = w.MakeCharacter("Enemy").first;
    victim->playstyle = &enemyStyle;
    dealer.config = &config;
    dealer.slot = &slot;
    w.Install(statistics);
  }
  // Makes a new copy from the template on each call and gives it to the victim. The copy it
  // replaces is freed, so a reference from an earlier call must not be used again.
  BaseCharacterStats& Enemy() {
    victim->stats = enemyStyle.myStats.Clone(victim);
    return *victim->stats;
  }
};

TEST_F(StatsTest, CopyWithoutDifficultyManagerTakesFullDamage) {
  auto& s = Enemy();
  EXPECT_EQ(s.DmgCharacterMultipler, 1);
  EXPECT_EQ(s.DmgEnemyMultipler, 1);
  EXPECT_FALSE(s.DealDamage(config, &dealer));
  EXPECT_EQ(s.hp, 90) << "neutral factors, never silently zero";
}

TEST_F(StatsTest, DamageTable) {
  w.Install(difficulty);
  w.Install(modifiers);
  // Each row gives the inputs first and then the expected hp, prediction, result and credit.
  // Factors that should not count are given odd values: the first row deals 10 * 1.5 = 15 and
  // leaves 85, and its receive factor of 9 would show at once if an enemy used it.
  struct Case {
    const char* name;
    bool enemy;
    float deal, receive, attackerFactor, damage, startHp;
    bool ignoreDifficulty, trapped, critical, boss, normalType;
    // The two differ only in the lethal row: from 5 hp a blow of 10 takes the prediction to -5,
    // while the hp ends at 5 - 10 - 10 = -15. The credit there is the 5 hp the victim still had.
    float hp, predicted;
    bool lethal;
    float credited;  // points for the slot; 0 = none
  } cases[] = {
      {"enemy, deal factor 1.5", true, 1.5f, 9, 1, 10, 100, false, false, false, false, true, 85, 85, false, 15},
      {"hero takes receive factor", false, 9, 0.5f, 1, 10, 100, false, false, false, false, true, 95, 95, false, 0},
      {"attacker factor", true, 1, 1, 2, 10, 100, false, false, false, false, true, 80, 80, false, 20},
      {"ignores difficulty", true, 3, 3, 1, 10, 100, true, false, false, false, true, 90, 90, false, 10},
      {"trapped victim", true, 1, 1, 1, 10, 100, false, true, false, false, true, 80, 80, false, 20},
      {"lethal: double subtraction, overkill not credited", true, 1, 1, 1, 10, 5, false, false, false, false, true, -15,
       -5, true, 5},
      {"critical kills an ordinary enemy", true, 2, 2, 3, 10, 70, false, false, true, false, true, 0, 0, true, 70},
      {"critical on a boss multiplies, no factors", true, 2, 2, 3, 10, 100, false, false, true, true, true, 85, 85,
       false, 15},
      {"critical on a non-normal attack is a normal hit", true, 1, 1, 1, 10, 100, false, false, true, false, false, 90,
       90, false, 10},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    difficulty.level.dealDamageMultipler = c.deal;
    difficulty.level.receiveDamageMultiplier = c.receive;
    // The trapped bonus is switched on for every row, so the rows with a free victim also prove
    // that it applies to trapped ones alone.
    modifiers.values.TrappedDamage = true;
    modifiers.values.TrappedDamageMultiplier = 2;
    victim->inGround = c.trapped;
    victim->boss = c.boss;
    // The boss mark lives on both the unit and its playstyle; they are set together so that a row
    // cannot describe half a boss.
    enemyStyle.SetCharacter = c.boss ? SetCharacter::BossEnemy : SetCharacter::NormalEnemy;
    victim->playstyle = c.enemy ? static_cast<BaseCharacterPlaystyleSO*>(&enemyStyle) : &heroStyle;
    // Cloned anew after the level is written, as the copy takes its factors then. A copy kept from
    // the row before would carry the old factors and hp.
    victim->stats = (c.enemy ? enemyStyle.myStats.Clone(victim) : heroStyle.myStats.Clone(victim));
    auto& s = *victim->stats;
    // The second argument forces the change, so the start value is set whatever the reduction
    // latch says. The prediction follows it.
    s.SetHP(c.startHp, true, false);
    config.ignoreDifficulty = c.ignoreDifficulty;
    config.normal = c.normalType;
    dealer.critical = c.critical;
    dealer.multiplier = c.attackerFactor;
    // The dealer, slot and statistics outlive a row, so their records are emptied before each
    // blow.
    dealer.didHit = false;
    slot.points.hits.clear();
    statistics.Clear();

    EXPECT_EQ(s.DealDamage(config, &dealer), c.lethal);
    EXPECT_FLOAT_EQ(s.hp, c.hp);
    EXPECT_FLOAT_EQ(s.PredictedHp, c.predicted);
    if (c.credited > 0) {
      ASSERT_EQ(slot.points.hits.size(), 1u);
      EXPECT_FLOAT_EQ(slot.points.hits[0], c.credited);
      EXPECT_EQ(statistics.criticals, (c.critical && c.normalType) ? 1 : 0);
      EXPECT_EQ(statistics.kills, c.lethal ? 1 : 0);
    } else {
      EXPECT_TRUE(slot.points.hits.empty()) << "hero stats credit nobody";
    }
    // A critical blow counts as one only for a normal attack type. An ordinary enemy then loses
    // all its hp, 70 here, while a boss takes 10 * 1.5 = 15 and neither the attacker's 3 nor the
    // level's 2 is applied.
    const bool criticalBranch = c.critical && c.normalType;
    EXPECT_EQ(dealer.didHit, !criticalBranch) << "only the normal branch marks the hit";
  }
}

TEST_F(StatsTest, ImmortalAndUnitlessAndAttackerless) {
  auto& s = Enemy();
  s.SetImmortal(true);
  // Immortality stops the blow before anything is changed: the hp, the prediction and the points
  // all stay as they were.
  EXPECT_FALSE(s.DealDamage(config, &dealer));
  EXPECT_EQ(s.hp, 100);
  EXPECT_EQ(s.PredictedHp, 100);
  EXPECT_TRUE(slot.points.hits.empty());
  s.SetImmortal(false);

  EXPECT_FALSE(s.DealDamage(SimpleIAttack(30, 0), nullptr)) << "no attacker credits nobody";
  EXPECT_EQ(s.hp, 70);

  // A copy without a unit takes the plain damage, 100 - 150 = -50, and still reports the blow as
  // lethal.
  auto orphan = enemyStyle.myStats.Clone(nullptr);
  Engine::Log::Clear();
  EXPECT_TRUE(orphan->DealDamage(SimpleIAttack(150, 0), &dealer));
  EXPECT_TRUE(Engine::Log::Contains("No unit referenced! Attacked by none, using fallback"));
  EXPECT_EQ(orphan->hp, -50);
  EXPECT_EQ(orphan->PredictedHp, 100) << "the fallback leaves the prediction alone";
}

TEST_F(StatsTest, CreditRules) {
  auto& s = Enemy();
  // A bare damage record earns points and a try for a bonus life, but counts as no move and no
  // attack in the statistics.
  s.DealDamage(SimpleIAttack(10, 0), &dealer);
  EXPECT_EQ(slot.points.hits, std::vector<float>{10});
  EXPECT_TRUE(slot.points.moves.empty()) << "a plain damage record is not an attack configuration";
  EXPECT_TRUE(statistics.attacks.empty());
  EXPECT_EQ(slot.bonusLifeTries, 1);

  s.DealDamage(config, &dealer);
  EXPECT_EQ(slot.points.moves, std::vector<float>{10});
  EXPECT_EQ(statistics.attacks, std::vector<float>{10});

  w.game.bonusLevel = true;
  // The blow still hurts when it earns nothing: four blows of 10 take the hp from 100 to 60,
  // though only the first two are credited.
  s.DealDamage(config, &dealer);
  EXPECT_EQ(slot.points.hits.size(), 2u) << "no points on a bonus level";
  w.game.bonusLevel = false;
  w.game.levelCompleted = true;
  s.DealDamage(config, &dealer);
  EXPECT_EQ(slot.points.hits.size(), 2u) << "no points once the level is completed";
  EXPECT_EQ(s.hp, 60);
}

TEST_F(StatsTest, DelayedDamageWaitsForTheGround) {
  auto& s = Enemy();
  config.delay = 0.5f;
  config.damage = 120;
  int lastAttack = 0;
  // Counts the event only when it carries this victim's own playstyle, so a wrong argument fails
  // the test as well as a missing call.
  s.LastAttackExecuted.Add(Engine::Callback<const BaseCharacterPlaystyleSO*>::Lambda(
      this, [&](const BaseCharacterPlaystyleSO* p) { lastAttack += p == &enemyStyle; }));
  // With a delay, the result and the prediction, 100 - 120 = -20, are settled at once, while the
  // hp waits for the routine.
  EXPECT_TRUE(s.DealDamage(config, &dealer)) << "lethal is known at once";
  EXPECT_EQ(lastAttack, 1);
  EXPECT_FLOAT_EQ(s.PredictedHp, -20);
  EXPECT_EQ(s.hp, 100);
  victim->grounded = false;
  // Goes past the delay of 0.5 s, so the ground is the only thing the blow still waits for.
  w.tw.StepSeconds(0.6);
  EXPECT_EQ(s.hp, 100) << "airborne: still waiting";
  victim->grounded = true;
  w.tw.Step(2);
  EXPECT_FLOAT_EQ(s.hp, -20);
  EXPECT_FLOAT_EQ(s.PredictedHp, s.hp);
  // The count of pending blows must return to zero once the damage has landed.
  EXPECT_EQ(s._damageCoroutines, 0);
}

TEST_F(StatsTest, DelayedDamageOutlivedByItsRoutineIsHarmless) {
  config.delay = 0.2f;
  // The returned reference is used for this one call, because the next Enemy() frees the copy
  // behind it.
  Enemy().DealDamage(config, &dealer);
  // The unit re-copies its stats while the blow is pending: the old copy is freed (sanitizers
  // watch every touch of it) and the new one is not hurt by the old copy's blow.
  BaseCharacterStats& fresh = Enemy();
  const float hp = fresh.hp;
  w.tw.StepSeconds(0.5);
  EXPECT_EQ(fresh.hp, hp);
  EXPECT_EQ(fresh._damageCoroutines, 0);
}

TEST_F(StatsTest, SetHpLatchAndCaps) {
  auto& s = Enemy();
  // An unforced call leaves the latch set, and later unforced calls are then ignored; the second
  // argument gets past it. The third lifts the upper cap, but the floor of 0 still holds.
  s.SetHP(150, false, false);
  EXPECT_EQ(s.hp, 100) << "capped at the template";
  EXPECT_TRUE(s.hpShouldBeReduced);
  s.SetHP(50, false, false);
  EXPECT_EQ(s.hp, 100) << "latched";
  s.SetHP(50, true, false);
  EXPECT_EQ(s.hp, 50);
  s.SetHP(-3, true, true);
  EXPECT_EQ(s.hp, 0);
  s.SetHP(250, true, true);
  EXPECT_EQ(s.hp, 250) << "overlap lifts the cap";
  EXPECT_EQ(s.PredictedHp, 250);
  // The fraction is taken against the template's 100, so hp above the cap gives more than 1.
  EXPECT_FLOAT_EQ(s.HealthFraction(), 2.5f);
}

TEST_F(StatsTest, DifficultyAndCoopScaling) {
  difficulty.level = {};
  difficulty.level.dealDamageMultipler = 1;
  difficulty.level.receiveDamageMultiplier = 2;
  difficulty.level.reduceHpMultiplier = 0.5f;
  difficulty.level.agression = 0.4f;
  difficulty.level.coopDifficulty = Engine::CreateAsset<CoopDifficultyLevelSO>("Coop");
  // The entry for three players holds offsets that are added to the level's values: 1 - 2 is
  // raised to 0.1, 2 + 0.5 gives 2.5, 0.5 - 1 is raised to 0, and 0.4 + 0.3 gives 0.7.
  difficulty.level.coopDifficulty->CoopDifficultyLevels = {{3, "", -2, 0.5f, -1, 0.3f}};
  w.Install(difficulty);
  w.game.players = 3;
  // Unlike both the level's 0.4 and the scaled 0.7, so the checks can tell which source the
  // aggression came from.
  enemyStyle.myStats.aggression = 0.9f;
  auto& s = static_cast<EnemyCharacterStats&>(Enemy());
  EXPECT_FLOAT_EQ(s.DmgCharacterMultipler, 0.1f) << "1 + -2 clamped";
  EXPECT_FLOAT_EQ(s.DmgEnemyMultipler, 2.5f);
  EXPECT_FLOAT_EQ(s.HpReduceMultipler, 0) << "clamped at 0";
  EXPECT_FLOAT_EQ(s.aggression, 0.7f);
  // The offset is added to the level's value, not to the current one; otherwise a second call
  // would give 3.
  s.ApplyCoopDifficiltyParameters(3);
  EXPECT_FLOAT_EQ(s.DmgEnemyMultipler, 2.5f) << "repeated calls do not accumulate";

  Engine::Log::Clear();
  s.ApplyCoopDifficiltyParameters(2);
  EXPECT_TRUE(Engine::Log::Contains("No difficulty for this player count found"));
  EXPECT_FLOAT_EQ(s.aggression, 0.9f) << "falls back to the template";
  EXPECT_FLOAT_EQ(s.DmgEnemyMultipler, 2) << "no entry: the single-player values";
  // Puts the three-player values back first, so that the call for one player has something to
  // undo. Aggression then comes from the level, 0.4, not from the template as it does for a
  // missing entry.
  s.ApplyCoopDifficiltyParameters(3);
  s.ApplyCoopDifficiltyParameters(1);
  EXPECT_FLOAT_EQ(s.DmgEnemyMultipler, 2) << "back to one player: the single-player values again";
  EXPECT_FLOAT_EQ(s.aggression, 0.4f);
}

TEST_F(StatsTest, CloneResetsFromTheTemplateAndAppliesFasterEnemies) {
  w.Install(modifiers);
  modifiers.values.FasterEnemies = true;
  // Walking becomes 4 * 1.5 = 6 and sprinting 6 * 1.5 = 9 in the copy; the template keeps its own
  // numbers.
  modifiers.values.DefaultSpeedMultiplicator = 1.5f;
  enemyStyle.myStats.speed = 4;
  enemyStyle.myStats.sprintSpeed = 6;
  enemyStyle.myStats.CanLeaveBody = false;
  enemyStyle.myStats.killScore = 300;
  auto& s = static_cast<EnemyCharacterStats&>(Enemy());
  EXPECT_EQ(s.Original, &enemyStyle.myStats);
  EXPECT_EQ(s.UnitReferenced.Get(), victim);
  EXPECT_FLOAT_EQ(s.speed, 6);
  EXPECT_FLOAT_EQ(s.sprintSpeed, 9);
  EXPECT_FLOAT_EQ(s.verticalSpeed, 5) << "depth speed untouched";
  EXPECT_TRUE(s.CanLeaveBody) << "not copied from the template";
  EXPECT_EQ(s.killScore, 300);
  s.ChangeSpeed(1);
  // The default is the template's plain 4, not the 6 the copy started with: the modifier is not
  // applied again.
  s.SetDefaultSpeed();
  EXPECT_FLOAT_EQ(s.speed, 4) << "back to the template's";
}

TEST_F(StatsTest, ThrowbackTurnsAwayFromTheAttacker) {
  auto* attacker = w.MakeCharacter("Hero", {5, 0, 0}).first;
  BaseCharacterStats::ThrowbackFromAirHit t;
  // The side comes from where the attacker stands relative to the victim: at x 5 the push goes to
  // -10, at x -5 to 10.
  auto m = t.GetSpeedInstance(attacker, *victim);
  EXPECT_EQ(m.velocity.x, -10);
  EXPECT_EQ(m.velocity.y, 10);
  attacker->transform()->SetPosition({-5, 0, 0});
  EXPECT_EQ(t.GetSpeedInstance(attacker, *victim).velocity.x, 10);
  EXPECT_EQ(m.maxBounces, 100);
  EXPECT_FLOAT_EQ(m.stopTime, 8);
}

}  // namespace
