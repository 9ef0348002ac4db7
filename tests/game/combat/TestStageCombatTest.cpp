// The test stage's fighting: the hero's criticals come and go, and the arena borders riding on
// the camera take an enemy knocked into them.
#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"
#include "engine/animation/Animator.h"
#include "game/character/AnimatorController.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/Border.h"
#include "game/combat/RandomCritical.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::UnitCombat;

namespace {

struct StageFight : ::testing::Test {
  UnitWorld w;
  Engine::Keyboard* keys = nullptr;
  TestStage stage;
  Unit* zombie = nullptr;
  void SetUp() override {
    Engine::Random::InitState(5);
    keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
    stage = TestStage::Build(w.tw.world());
    ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
    zombie = stage.enemies[0];
    zombie->MyController()->SetEnabled(false);
  }
  Core::AttackDealer* HeroDealer() const { return stage.hero->GetComponent<UnitCombat>()->MyAttackDealer(); }
  void Tap(const char* key, int frames) {
    Engine::ScriptedInput::Of(w.tw.world()).Press(keys, key);
    w.tw.Step(2);
    Engine::ScriptedInput::Of(w.tw.world()).Release(keys, key);
    w.tw.Step(frames);
  }
};

TEST_F(StageFight, AHerosCriticalsComeAndGo) {
  EXPECT_TRUE(HeroDealer()->IsCriticalDamage()) << "a hero with criticals on starts critical";
  w.tw.Step(40);  // the spawn clip plays out
  zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  Tap("a", 20);
  EXPECT_LE(zombie->MyStats()->hp, 0) << "the critical blow finishes a common enemy";
  w.tw.StepSeconds(0.6);  // the critical's slow-down preset: its game time passes slowly
  EXPECT_FALSE(HeroDealer()->IsCriticalDamage()) << "and the critical is gone after it";

  // With a certain roll, the next hit window turns critical again.
  stage.hero->RandomCritical()->SetAlwaysCrit(true);
  w.tw.Step(40);
  Tap("a", 20);
  EXPECT_TRUE(HeroDealer()->IsCriticalDamage());
}

TEST_F(StageFight, VavasUpDownComboShowsInPlayerComboOnlyWhenQuick) {
  w.tw.Step(40);  // the spawn clip plays out
  auto comboWithin = [&](int framesBetween) {
    bool seen = false;
    auto watch = [&](int frames) {
      for (int f = 0; f < frames; ++f) {
        w.tw.Step(1);
        seen |= stage.hero->MyAnimator()->GetBool("PlayerCombo");
        EXPECT_FALSE(zombie->Animator()->PlayerCombo) << "only Vava's behaviour reads the combo";
      }
    };
    auto& input = Engine::ScriptedInput::Of(w.tw.world());
    input.Press(keys, "upArrow");
    watch(2);
    input.Release(keys, "upArrow");
    watch(framesBetween);
    input.Press(keys, "downArrow");
    watch(2);
    input.Release(keys, "downArrow");
    watch(10);
    return seen;
  };
  EXPECT_TRUE(comboWithin(10)) << "up then down within 0.7 s";
  w.tw.Step(60);
  EXPECT_FALSE(comboWithin(60)) << "a second apart is no combo";
}

TEST_F(StageFight, TheRightBorderTakesAnEnemyKnockedIntoIt) {
  ASSERT_TRUE(stage.rightBorder && stage.leftBorder);
  EXPECT_TRUE(stage.leftBorder->LookingRight());
  EXPECT_FALSE(stage.rightBorder->LookingRight());
  w.tw.Step(40);
  HeroDealer()->SetIsCriticalDamage(false);
  // At the stage's right end the camera stops, and its right border with it.
  stage.hero->TeleportNow({18.2f, 0, 2});
  zombie->TeleportNow({19, 0, 2});
  w.tw.Step(3);
  const float borderX = stage.rightBorder->transform()->position().x;
  EXPECT_NEAR(borderX, 20, 0.01f);
  auto finisher = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_Combo3.json");
  HeroDealer()->SetAttackConfig(finisher);
  HeroDealer()->EnableAttackCollider(0.05f);
  bool struck = false;
  auto* combat = zombie->GetComponent<UnitCombat>();
  for (int i = 0; i < 90; ++i) {
    w.tw.Step(1);
    auto rec = combat->enemyAttackInstance;
    struck = struck || (rec && rec->ProxyAttackDealer() == stage.rightBorder && rec->Attacker() == HeroDealer());

  }
  EXPECT_TRUE(struck) << "hit by the bounds for the hero";
  EXPECT_LT(zombie->transform()->position().x, borderX);
}

}  // namespace

namespace {

TEST(CriticalRollTest, ChanceSwitchesAndSeededRepeats) {
  struct Case {
    bool enabled;
    int chance;
    bool disabled;  // DisableCritical called first
    int expectCriticals;
  };
  for (const Case& c : {Case{true, 100, false, 20}, Case{false, 100, false, 0}, Case{true, 100, true, 0},
                        Case{true, 0, false, 0}}) {
    UnitWorld world;
    Unit* u = world.Spawn("Vava", {0, 0, 2}, 1, 0);
    auto* roll = u->RandomCritical();
    auto* dealer = u->GetComponent<UnitCombat>()->MyAttackDealer();
    roll->enableSmashCrushEffect = c.enabled;
    roll->criticalChance = c.chance;
    if (c.disabled) {
      dealer->SetIsCriticalDamage(true);
      roll->DisableCritical(dealer);
      EXPECT_FALSE(dealer->IsCriticalDamage());
    }
    int n = 0;
    for (int i = 0; i < 20; ++i) {
      dealer->SetIsCriticalDamage(false);
      roll->CriticalRandomizer(dealer);
      n += dealer->IsCriticalDamage();
    }
    EXPECT_EQ(n, c.expectCriticals);
  }
}

}  // namespace
