// The test stage's fighting: the hero's criticals come and go, the arena borders riding on the
// camera take an enemy knocked into them, and the brute that follows the zombie grabs the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "game/ai/ICharacterRoster.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterSO.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/Border.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/IDeathFlow.h"
#include "game/combat/RandomCritical.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/BodiesController.h"
#include "game/fx/EffectSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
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

// The killed zombie leaves its corpse and is finished off soon after, whatever tests of the
// stage ran before in the process: each world loads its own managers, whose draws come before
// the corpse roll of the fixture's seed.
TEST_F(StageFight, AKilledZombieLeavesItsCorpseAndIsFinishedOffSoon) {
  w.tw.Step(40);
  zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  Tap("a", 20);
  ASSERT_LE(zombie->MyStats()->hp, 0);
  auto bodies = [&] { return w.tw.world().FindObjectsOfType<Core::Body>().size(); };
  const size_t bodies0 = bodies();
  EXPECT_TRUE(w.tw.StepUntil([&] { return !zombie->gameObject()->activeSelf(); }, 120))
      << "still " << StateOf(zombie);
  EXPECT_GT(bodies(), bodies0) << "a corpse where it fell";
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("TestStage: Zombie is finished off"));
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

// Vava's jump kick: its stomp lands 0.3 s later with its own numbers and the enemy kicked away
// stops dead at its second bounce; on the enemy getting up, immune, it glances off with a spark.
TEST_F(StageFight, VavasJumpKickStompsAfterItAndStopsItsVictimAtTheSecondBounce) {
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  auto kick = db.Load<Core::AttackConfig>("attacks/Vava_JumpAttack.json");
  auto stomp = db.Load<Core::AttackConfig>("attacks/Vava_JumpStomp.json");
  auto spark = db.Load<Core::EffectSO>("effects/HitSpark.json");
  auto* pools = Core::PoolManager::Instance();
  ASSERT_TRUE(kick && stomp && spark && pools);
  auto* combat = zombie->GetComponent<UnitCombat>();
  const Core::ConstantSpeedInstance& motion = zombie->MyCharacterMovement()->speedInstance;
  auto jumpKick = [&] {
    Tap("d", 3);
    Tap("a", 0);
  };
  w.tw.Step(40);
  stage.hero->RandomCritical()->canRandomCrit = false;
  HeroDealer()->SetIsCriticalDamage(false);
  zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.7f, 0, 0});
  w.tw.Step(2);
  const float hp0 = zombie->MyStats()->hp;
  jumpKick();
  int kickedAt = -1, stompedAt = -1;
  bool stoppedAtSecond = false;
  float hp1 = hp0;
  for (int frame = 0; frame < 60; ++frame) {
    w.tw.Step(1);
    const float hp = zombie->MyStats()->hp;
    if (kickedAt < 0 && hp < hp0) {
      kickedAt = frame;
      hp1 = hp;
    } else if (kickedAt >= 0 && stompedAt < 0 && hp < hp1) {
      stompedAt = frame;
      // The numbers of the stomp, taken with the same multipliers as the kick's.
      EXPECT_FLOAT_EQ((hp1 - hp) / (hp0 - hp1), stomp->Damage() / kick->Damage());
      ASSERT_TRUE(combat->enemyAttackInstance);
      EXPECT_EQ(combat->enemyAttackInstance->AttackConfig(), stomp);
    }
    if (motion.Active && motion.currentBounceCount == 2 && !stoppedAtSecond)
      stoppedAtSecond = motion.velocity.x == 0 && motion.velocity.y == 0;
  }
  ASSERT_GE(kickedAt, 0) << "the kick landed";
  ASSERT_GE(stompedAt, 0) << "the stomp followed";
  EXPECT_NEAR((stompedAt - kickedAt) / 60.f, 0.3f, 0.04f);
  EXPECT_TRUE(stoppedAtSecond) << "the kicked enemy stops dead at its second bounce";

  ASSERT_TRUE(w.tw.StepUntil([&] { return StateOf(zombie) == "Stand"; }, 120));
  ASSERT_TRUE(zombie->IsImmune()) << "getting up";
  stage.hero->TeleportNow(zombie->transform()->position() - Engine::Vector3{0.7f, 0, 0});
  const float hp2 = zombie->MyStats()->hp;
  const size_t sparks0 = pools->GetAllInUse(spark.get()).size();
  size_t sparks = sparks0;
  jumpKick();
  for (int frame = 0; frame < 30; ++frame) {
    w.tw.Step(1);
    sparks = std::max(sparks, pools->GetAllInUse(spark.get()).size());
  }
  EXPECT_EQ(zombie->MyStats()->hp, hp2) << "no blow and no stomp";
  EXPECT_GT(sparks, sparks0) << "a spark shows the kick glancing off";
}

// The barbed wire on the enemies' side cuts the hero once each time he walks into it, and
// his blows break it.
TEST_F(StageFight, TheBarbedWireCutsTheHeroOncePerTouchAndBreaksUnderHisBlows) {
  Engine::GameObject* wire = nullptr;
  for (Engine::GameObject* go : stage.items)
    if (go->name() == "BarbedWire") wire = go;
  ASSERT_TRUE(wire);
  auto cut = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/BarbedWire_Cut.json");
  ASSERT_TRUE(cut);
  w.tw.Step(40);
  const Engine::Vector3 at = wire->transform()->position();
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  auto walkIn = [&] {
    stage.hero->TeleportNow({at.x - 1.6f, 0, at.z});
    w.tw.Step(20);
    const float hp = stage.hero->MyStats()->hp;
    input.Press(keys, "rightArrow");
    const bool hurt = w.tw.StepUntil([&] { return stage.hero->MyStats()->hp < hp; }, 90);
    input.Release(keys, "rightArrow");
    if (hurt) {
      auto* combat = stage.hero->GetComponent<UnitCombat>();
      EXPECT_TRUE(combat->enemyAttackInstance && combat->enemyAttackInstance->AttackConfig() == cut) << "by the wire";
    }
    const float after = stage.hero->MyStats()->hp;
    w.tw.Step(40);
    EXPECT_EQ(stage.hero->MyStats()->hp, after) << "one cut for the one touch";
    return hurt ? hp - after : 0.f;
  };
  float first = 0;
  for (int touch = 0; touch < 2; ++touch) {
    SCOPED_TRACE(touch);
    const float hurt = walkIn();
    EXPECT_GT(hurt, 0) << "cut";
    if (touch == 1) {
      EXPECT_FLOAT_EQ(hurt, first) << "as much as the first time";
    }
    first = hurt;
  }
  stage.hero->TeleportNow({at.x - 0.85f, 0, at.z});
  w.tw.Step(20);
  for (int i = 0; i < 6 && wire->activeSelf(); ++i) Tap("a", 20);
  EXPECT_FALSE(wire->activeSelf()) << "broken by the hero's blows";
  EXPECT_EQ(walkIn(), 0.f) << "a broken wire cuts nobody";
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

// Once the zombie is killed the section's second group comes out after its delay: a brute that
// walks up to the idle hero and takes hold of him with its grab. The on-hit grab takes the hold:
// it counts in the frame of the grab's blow, in that module's pose, and nobody was held as the
// grab began.
TEST_F(StageFight, OnceTheZombieIsKilledTheBruteComesOutAndGrabsTheHero) {
  auto* flow = Engine::ServiceRegistry::Find<Core::IDeathFlow>(zombie);
  auto* roster = Engine::ServiceRegistry::Find<Core::AI::ICharacterRoster>(zombie);
  ASSERT_TRUE(flow && roster);
  Unit* hero = stage.hero;
  auto bruteOut = [&]() -> Unit* {
    for (Unit* u : flow->Enemies())
      if (u->GetCharacterSO() && u->GetCharacterSO()->name() == "Brute") return u;
    return nullptr;
  };
  w.tw.Step(40);  // the spawn clip plays out
  zombie->MyStats()->SetHP(1, true, false);
  zombie->TeleportNow(hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  Tap("a", 20);
  ASSERT_LE(zombie->MyStats()->hp, 0) << "the zombie is killed";
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("TestStage: group 1 comes out"));
  w.tw.StepSeconds(1.5);
  EXPECT_EQ(bruteOut(), nullptr) << "not before its group's delay";
  ASSERT_TRUE(w.tw.StepUntil([&] { return bruteOut() != nullptr; }, 60)) << "the second group came out";
  Unit* brute = bruteOut();
  const auto cast = roster->Enemies();
  EXPECT_NE(std::find(cast.begin(), cast.end(), brute), cast.end()) << "on the cast the enemies' minds read";

  auto* heroHands = hero->GetComponentInChildren<Core::GrappleHandler>(true);
  auto* bruteHands = brute->GetComponentInChildren<Core::GrappleHandler>(true);
  Core::AttackDealer* bruteDealer = brute->GetComponent<UnitCombat>()->MyAttackDealer();
  ASSERT_TRUE(heroHands && bruteHands && bruteDealer);
  auto flat = [&] {
    Engine::Vector3 d = brute->transform()->position() - hero->transform()->position();
    return std::sqrt(d.x * d.x + d.z * d.z);
  };
  const float start = flat();
  float closest = start;
  bool heldAsTheGrabBegan = false, grabbing = false;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        closest = std::min(closest, flat());
        const bool nowGrabbing = StateOf(brute) == "ChaseAttack";
        if (nowGrabbing && !grabbing) heldAsTheGrabBegan = bruteHands->GrappledEnemy() != nullptr;
        grabbing = nowGrabbing;
        return bruteHands->GrappledEnemy() == heroHands;
      },
      60 * 30))
      << "the brute never took hold of the hero";
  EXPECT_GT(start, 5.f);
  EXPECT_LT(closest, 1.6f) << "it walked up to the hero";
  ASSERT_TRUE(bruteDealer->AttackConfig());
  EXPECT_EQ(bruteDealer->AttackConfig()->name(), "Brute_Grab");
  EXPECT_FALSE(heldAsTheGrabBegan) << "no hold from the grab's start";
  EXPECT_TRUE(hero->GetComponent<UnitCombat>()->ShowsHit()) << "taken by the grab's blow";
  EXPECT_TRUE(heroHands->IsGrappled()) << "at once: the on-hit grab's instant hold";
  EXPECT_EQ(heroHands->variant, Core::GrappleAnimationVariant::Variant2) << "in the on-hit grab's pose";
  EXPECT_EQ(heroHands->LiveAttackers(), std::vector<Core::GrappleHandler*>{bruteHands});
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
