// Two heroes' attack hitboxes meet while each plays its pairing's attack: both start the co-op
// double attack, with the variant of their side of the row and a one-frame start pulse.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "game/character/AnimatorController.h"
#include "game/character/ComboAttack.h"
#include "game/character/ComboAttackGlobalData.h"
#include "game/character/PlayerCharacterStats.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::UnitCombat;

namespace {

// Puts attack configs on the dealers of two units and checks when both enter the double attack,
// which animation variant each one gets and how each side ends. A start comes about in two ways:
// by opening both hitboxes close together and stepping the world, or by ForceComboAttack, which
// needs neither contact nor a step. The configs go on first in both cases, because a pairing row
// names the attacks to be played as well as the two character types. The rows come from the
// heroes' own stats.
struct ComboAttackTest : ::testing::Test {
  UnitWorld w;
  Engine::AssetDatabase& db() { return Engine::AssetDatabase::Of(w.tw.world()); }
  std::shared_ptr<Core::AttackConfig> Attack(const std::string& name) {
    return db().Load<Core::AttackConfig>("attacks/" + name + ".json");
  }
  static Core::AttackDealer* Dealer(Unit* u) { return u->GetComponent<UnitCombat>()->MyAttackDealer(); }
  // Gives null when the stats are not a hero's or hold no pairings. The pointer is borrowed:
  // ComboData keeps the ownership, so replacing it can leave an earlier result dangling.
  static ComboAttackGlobalData* Pairings(Unit* u) {
    auto* s = dynamic_cast<Core::Character::PlayerCharacterStats*>(u->MyStats());
    return s ? s->ComboData.get() : nullptr;
  }
  /// Both play `attack` with their hitboxes open.
  void Swing(Unit* u, const std::shared_ptr<Core::AttackConfig>& attack) {
    // The attack is set before the hitbox opens, so a contact cannot be judged by the config the
    // dealer held before.
    Dealer(u)->SetAttackConfig(attack);
    Dealer(u)->EnableAttackCollider(0.2f);
  }
};

// The units stand 0.2 apart in x and 0.1 in depth, close enough for their open hitboxes to touch
// within the three steps.
TEST_F(ComboAttackTest, AlliedHitboxesMeetingStartTheDoubleAttackForBoth) {
  auto* vava = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  auto* zeziz = w.Spawn("Zeziz", {0.2f, 0, 2.1f}, 1, 2);
  ASSERT_TRUE(vava && zeziz);
  ASSERT_TRUE(Pairings(vava)) << "heroes' stats carry the pairings";
  auto jab = Attack("Vava_Combo1");

  // The row lists (Vava, Zeziz); asked the other way round it still matches.
  Swing(vava, jab);
  Swing(zeziz, jab);
  // The row comes back in its stored order, not in the order of the arguments, so FirstCharacter
  // is still Vava's type. The variant checks further down rely on this.
  auto [found, row] = Pairings(vava)->GetCorrectCharacterComboInfo(zeziz, vava);
  EXPECT_TRUE(found);
  EXPECT_EQ(row.FirstCharacter->name(), "VavaType");
  EXPECT_FALSE(Pairings(vava)->GetCorrectCharacterComboInfo(zeziz, zeziz).first) << "no (Zeziz, Zeziz) row";

  w.tw.Step(3);
  auto *a = vava->ComboAttack(), *b = zeziz->ComboAttack();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->InComboAttack && b->InComboAttack);
  EXPECT_EQ(a->ComboPartner(), zeziz);
  EXPECT_EQ(b->ComboPartner(), vava);
  // Each unit takes the variant of its own side of the row, and the same number has to reach its
  // animator, which is checked below.
  EXPECT_EQ(a->AnimationVariant, row.FirstCharacterAnimationVariant);
  EXPECT_EQ(b->AnimationVariant, row.SecondCharacterAnimationVariant);
  EXPECT_TRUE(vava->Animator()->ComboAttack);
  EXPECT_EQ(vava->Animator()->ComboVariant, row.FirstCharacterAnimationVariant);
  EXPECT_EQ(zeziz->Animator()->ComboVariant, row.SecondCharacterAnimationVariant);
}

// Repeats the successful set-up with a single condition broken in each row, so a start here points
// at the one check that no longer holds.
TEST_F(ComboAttackTest, NoDoubleAttackWithoutTheRowsAttacksOrAcrossTeams) {
  struct Row {
    const char* name;
    const char* zezizAttack;
    int zezizTeam;
    bool zezizHitboxOpen;
  };
  const Row rows[] = {{"partner plays another attack", "Vava_Combo2", 1, true},
                      {"partner's hitbox is closed", "Vava_Combo1", 1, false},
                      {"hitbox of the other team", "Vava_Combo1", 2, true}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A new world for each row keeps the units and open hitboxes of the previous row from taking
    // part.
    UnitWorld fresh;
    auto* vava = fresh.Spawn("Vava", {0, 0, 2}, 1, 0);
    auto* zeziz = fresh.Spawn("Zeziz", {0.2f, 0, 2.1f}, r.zezizTeam, 2);
    // Loads from this row's own world; the fixture's Attack would read the asset database of w
    // instead.
    auto load = [&](const char* n) {
      return Engine::AssetDatabase::Of(fresh.tw.world()).Load<Core::AttackConfig>(std::string("attacks/") + n + ".json");
    };
    Swing(vava, load("Vava_Combo1"));
    Dealer(zeziz)->SetAttackConfig(load(r.zezizAttack));
    if (r.zezizHitboxOpen) Dealer(zeziz)->EnableAttackCollider(0.2f);
    fresh.tw.Step(3);
    EXPECT_FALSE(vava->ComboAttack()->InComboAttack);
    EXPECT_FALSE(zeziz->ComboAttack()->InComboAttack);
  }
}

// At 3 apart and with no hitbox opened, the forced call is the only thing that can start the
// attack here.
TEST_F(ComboAttackTest, PulseLastsOneFrameAndOnlyTheExitEndsTheAttack) {
  auto* vava = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  auto* zeziz = w.Spawn("Zeziz", {3, 0, 2}, 1, 2);
  auto jab = Attack("Vava_Combo1");
  Dealer(vava)->SetAttackConfig(jab);
  Dealer(zeziz)->SetAttackConfig(jab);
  vava->ForceComboAttack(zeziz);
  auto *a = vava->ComboAttack(), *b = zeziz->ComboAttack();
  EXPECT_TRUE(a->ComboAttackStarted && b->ComboAttackStarted);
  // The pulse is up as soon as the call returns. The first step carries it to the animator, and by
  // the end of the second it is down on both sides, while InComboAttack stays set.
  w.tw.Step(1);
  EXPECT_TRUE(vava->Animator()->ComboAttackStarted) << "the animator saw the pulse";
  w.tw.Step(1);
  EXPECT_FALSE(a->ComboAttackStarted || b->ComboAttackStarted);
  w.tw.Step(30);
  EXPECT_TRUE(a->InComboAttack && b->InComboAttack) << "held until the double attack ends";
  EXPECT_TRUE(vava->Animator()->ComboAttack);
  a->OnComboExit();
  EXPECT_FALSE(a->InComboAttack);
  EXPECT_EQ(a->ComboPartner(), nullptr);
  EXPECT_TRUE(b->InComboAttack) << "each partner ends its own side";
}

TEST_F(ComboAttackTest, ForcedStartOnAUnitAlreadyInADoubleAttackChangesNothing) {
  auto* vava = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  auto* zeziz = w.Spawn("Zeziz", {3, 0, 2}, 1, 0);
  auto* third = w.Spawn("Zeziz", {6, 0, 2}, 1, 2);
  auto jab = Attack("Vava_Combo1");
  for (auto* u : {vava, zeziz, third}) Dealer(u)->SetAttackConfig(jab);
  vava->ForceComboAttack(zeziz);
  ASSERT_EQ(vava->ComboAttack()->ComboPartner(), zeziz);
  // The third unit holds the right attack too, so the refusal comes from Vava being taken already.
  // The old partner must stay and the third must not be left half started.
  vava->ForceComboAttack(third);
  EXPECT_EQ(vava->ComboAttack()->ComboPartner(), zeziz);
  EXPECT_FALSE(third->ComboAttack()->InComboAttack);
}

TEST_F(ComboAttackTest, PartnersOfOneTypeBothPlayTheFirstVariant) {
  auto* one = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  auto* two = w.Spawn("Vava", {3, 0, 2}, 1, 2);
  auto jab = Attack("Vava_Combo1");
  auto pairings = Engine::CreateAsset<ComboAttackGlobalData>("Pairs");
  ComboAttackGlobalData::CharacterComboInfo row;
  // A copy of the type asset with the same name matches as well.
  row.FirstCharacter = Engine::CreateAsset<Ombrak::CharacterTypeSO>("VavaType");
  // This side uses the unit's own type object while the first side uses a copy, so the row covers
  // a match by name and one by identity.
  row.SecondCharacter = one->MyCharacterPlaystyle()->CharacterType;
  row.FirstCharacterConfigToSyncCombo = row.SecondCharacterConfigToSyncCombo = jab;
  // The two variants differ so that the result shows which side was used: both units match the
  // first side, so both get 4 and the 5 is not played.
  row.FirstCharacterAnimationVariant = 4;
  row.SecondCharacterAnimationVariant = 5;
  pairings->comboInfo.Infos.push_back(row);
  dynamic_cast<Core::Character::PlayerCharacterStats*>(one->MyStats())->ComboData = pairings;
  Dealer(one)->SetAttackConfig(jab);
  Dealer(two)->SetAttackConfig(jab);
  one->ForceComboAttack(two);
  EXPECT_EQ(one->ComboAttack()->AnimationVariant, 4);
  EXPECT_EQ(two->ComboAttack()->AnimationVariant, 4);
}

}  // namespace
