// The critical roll of real heroes: per-hero numbers from the template data, the same seed gives
// the same rolls, and the chance's edge (1 % is a roll of 1..100 out of 10000).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/serialization/Json.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/RandomCritical.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::Unit;
using Core::Character::UnitCombat;

namespace {

// The first seed whose first roll is `roll`.
uint64_t SeedRolling(int roll) {
  // The search has no upper bound, so `roll` must lie in 1..10000: the range's upper end is
  // exclusive, and any other value would loop forever.
  for (uint64_t s = 1;; ++s) {
    Engine::Rng r(s);
    if (r.Range(1, 10001) == roll) return s;
  }
}

// Members initialise in declaration order, and each pointer is taken from the one before it: the
// world must come first, then the unit, then its roll and dealer.
struct Hero {
  UnitWorld w;
  Unit* u = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Core::RandomCritical* roll = u->RandomCritical();
  Core::AttackDealer* dealer = u->GetComponent<UnitCombat>()->MyAttackDealer();
  bool Roll() {
    // Cleared first, so a critical left on the dealer by an earlier call can't be read as this
    // one's result.
    dealer->SetIsCriticalDamage(false);
    roll->CriticalRandomizer(dealer);
    return dealer->IsCriticalDamage();
  }
};

}  // namespace

TEST(CriticalRollTest, TheTemplateDataSetsEachHerosRoll) {
  UnitWorld w;
  Unit* plain = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  ASSERT_TRUE(plain->RandomCritical());
  EXPECT_EQ(plain->RandomCritical()->criticalChance, 1);
  EXPECT_TRUE(plain->RandomCritical()->canRandomCrit);

  auto t = w.Template("Zeziz");
  ASSERT_TRUE(t);
  // Changed before Instantiate, so the unit is built from the new values. The JSON names just two
  // fields; the last check shows that the rest survive.
  Engine::Serialization::FromJson(*t, R"({"criticalChance": 30, "canRandomCrit": false})");
  Unit* tuned = t->Instantiate(w.tw.world(), {2, 0, 2}, 1, {}, nullptr);
  ASSERT_TRUE(tuned && tuned->RandomCritical());
  EXPECT_EQ(tuned->RandomCritical()->criticalChance, 30);
  EXPECT_FALSE(tuned->RandomCritical()->canRandomCrit);
  EXPECT_TRUE(tuned->RandomCritical()->enableSmashCrushEffect) << "the other fields stay as the data has them";
}

TEST(CriticalRollTest, TheSameSeedRepeatsItsRolls) {
  Hero h;
  h.roll->enableSmashCrushEffect = true;
  h.roll->criticalChance = 50;
  auto rolls = [&](uint64_t seed) {
    // Reseeding on each call makes the 64 rolls depend on the seed alone, not on how many were
    // drawn before.
    h.roll->random.Seed(seed);
    std::string out;
    for (int i = 0; i < 64; ++i) out += h.Roll() ? 'C' : '.';
    return out;
  };
  const std::string a = rolls(7);
  EXPECT_EQ(a, rolls(7));
  std::string expected;
  // A separate generator replays the seed. The strings match only if each roll draws exactly one
  // number from the same range; an extra draw would shift all later ones.
  Engine::Rng r(7);
  for (int i = 0; i < 64; ++i) expected += r.Range(1, 10001) <= 5000 ? 'C' : '.';
  EXPECT_EQ(a, expected) << "a roll of 1..5000 of 10000 is a critical at 50 %";
  EXPECT_NE(a, rolls(8));
}

TEST(CriticalRollTest, OnePercentIsARollOfAtMostAHundred) {
  struct Case {
    int chance, roll;
    bool canRoll, critical;
  };
  // The limit is chance * 100, inclusive: at 2 %, 200 is a critical and 201 is not. In the last
  // case the switch is off, so even the lowest roll fails.
  for (const Case& c : {Case{1, 1, true, true}, Case{1, 100, true, true}, Case{1, 101, true, false},
                        Case{2, 200, true, true}, Case{2, 201, true, false}, Case{100, 10000, true, true},
                        Case{1, 1, false, false}}) {
    SCOPED_TRACE(std::to_string(c.chance) + "% rolling " + std::to_string(c.roll));
    Hero h;
    h.roll->enableSmashCrushEffect = true;
    h.roll->criticalChance = c.chance;
    h.roll->canRandomCrit = c.canRoll;
    // Seeded after the spawn, so the next draw is the seed's first, the one SeedRolling matched.
    h.roll->random.Seed(SeedRolling(c.roll));
    EXPECT_EQ(h.Roll(), c.critical);
  }
}
