// The hero's charge on the test stage with a scripted pad: attack held past the jab charges (the
// aura counts it), let go charged it strikes with the charged punch and counts a charged hit,
// let go early the charge is lost, held too long it dazes; and the hero's blow on an enemy stuck
// in the ground reaches it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/input/ScriptedInput.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/CharacterGOActivator.h"
#include "game/combat/GrappleHandler.h"
#include "game/character/CharacterMovement.h"
#include "game/combat/RandomCritical.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"
#include "game/progression/AchievementChecks.h"
#include "tests/game/character/UnitFixtures.h"
#include "tests/game/progression/ProgressionFixtures.h"

using namespace CharacterTesting;

namespace {

struct ChargedPunch : ::testing::Test {
  ProgressionTesting::DataDir data;
  UnitWorld w;
  Engine::Gamepad* pad = nullptr;
  TestStage stage;
  Unit* hero = nullptr;
  Unit* zombie = nullptr;
  AchievementChecks* checks = nullptr;

  void SetUp() override {
    Engine::Random::InitState(5);
    Core::BaseSingleton::ResetRunState();
    Porting::GameServices::Init(w.tw.world(), Porting::PlatformKind::PC);
    w.tw.Create("StageChangeRegistry")->AddComponent<Core::StageChangeRegistry>();
    w.PlayOn(::Difficulty::Medium);
    pad = Engine::ScriptedInput::Of(w.tw.world()).AddGamepad("Pad 1");
    stage = TestStage::Build(w.tw.world());
    ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
    hero = stage.hero;
    zombie = stage.enemies[0];
    zombie->MyController()->SetEnabled(false);
    hero->RandomCritical()->enableSmashCrushEffect = false;
    hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
    w.game.Roster(1).Add(hero);  // the teams the bridge looks for enemies in
    w.game.Roster(2).Add(zombie);
    checks = w.tw.world().FindObjectOfType<AchievementChecks>();
    ASSERT_TRUE(checks) << "the stage's progression managers";
    w.tw.StepSeconds(checks->loadDelay + 0.2);  // spawned, and the stored counters are read
    Face();
  }
  void TearDown() override {
    if (Porting::GameServices::SaveManager) Porting::GameServices::SaveManager->Flush();
    Porting::GameServices::Shutdown();
  }
  /// The zombie stands just ahead of the hero, in reach of a punch.
  void Face() {
    zombie->TeleportNow(hero->transform()->position() + Engine::Vector3{0.9f, 0, 0});
    w.tw.Step(2);
  }
  void Press() { Engine::ScriptedInput::Of(w.tw.world()).Press(pad, "buttonSouth"); }
  void Release() { Engine::ScriptedInput::Of(w.tw.world()).Release(pad, "buttonSouth"); }
  bool In(const char* state) const { return hero->MyAnimator()->GetCurrentAnimatorStateInfo(0).IsName(state); }
  bool Glows() const {
    const auto& sources = hero->MyCharacterPlaystyle()->StunSources();
    return !sources.empty() && hero->MyGOActivator()->IsActive(sources.front());
  }
  int Charged() const {
    return Porting::GameServices::SaveManager->Get<int32_t>(std::string("STATS_") + AchievementChecks::CHARGED_COUNT, 0);
  }
  /// Holds attack `seconds`, lets go, and plays on until the hero stands again; the states seen.
  std::set<std::string> Hold(double seconds) {
    std::set<std::string> seen;
    auto note = [&] {
      for (const char* s : {"Combo1", "Charge", "ChargeA", "Dizzy", "Idle"})
        if (In(s)) seen.insert(s);
    };
    Press();
    const double until = Engine::Time::time() + seconds;
    while (Engine::Time::time() < until) {
      w.tw.Step(1);
      note();
      if (In("Charge") && !Glows()) seen.insert("dark charge");
    }
    Face();  // the jab pushed it back
    Release();
    for (int f = 0; f < 240; ++f) {
      w.tw.Step(1);
      note();
      if (f > 5 && In("Idle")) break;
    }
    return seen;
  }
};

TEST_F(ChargedPunch, HeldPastTheJabItChargesAndLetGoChargedItStrikesAndCounts) {
  const int before = Charged();
  auto punch = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_ChargedPunch.json");
  ASSERT_TRUE(punch);
  float hp = 0;
  Press();
  ASSERT_TRUE(w.tw.StepUntil([&] { return In("Charge"); }, 60)) << "the jab, then the charge while held";
  EXPECT_TRUE(Glows()) << "the charge shows its glow, which the aura counts";
  w.tw.StepSeconds(1.0);
  EXPECT_GT(hero->Animator()->AuraCharingTime, 1.2f);
  EXPECT_TRUE(In("Charge"));
  Face();
  hp = zombie->MyStats()->hp;
  Release();
  ASSERT_TRUE(w.tw.StepUntil([&] { return In("ChargeA"); }, 10)) << "let go charged: the charged punch";
  ASSERT_TRUE(w.tw.StepUntil([&] { return In("Idle"); }, 120));
  EXPECT_FLOAT_EQ(hp - zombie->MyStats()->hp, punch->Damage()) << "one charged blow";
  EXPECT_FALSE(Glows()) << "the glow goes with the punch";
  EXPECT_EQ(Charged(), before + 1) << "a charged hit for the achievements";
}

TEST_F(ChargedPunch, ATapOrAnEarlyReleaseLosesTheChargeAndAHoldTooLongDazes) {
  struct Case {
    double hold;
    bool charges, strikes, dazes;
  };
  for (const Case& c : {Case{0.05, false, false, false}, Case{0.45, true, false, false}, Case{3.8, true, false, true}}) {
    SCOPED_TRACE(c.hold);
    const std::set<std::string> seen = Hold(c.hold);
    EXPECT_TRUE(seen.count("Combo1")) << "the jab always comes first";
    EXPECT_EQ(seen.count("Charge") > 0, c.charges);
    EXPECT_EQ(seen.count("ChargeA") > 0, c.strikes);
    EXPECT_EQ(seen.count("Dizzy") > 0, c.dazes);
    EXPECT_FALSE(seen.count("dark charge")) << "the glow is on for the whole charge";
    EXPECT_FALSE(Glows());
    EXPECT_EQ(Charged(), 0);
    w.tw.StepUntil([&] { return In("Idle"); }, 300);
  }
}

// Grabbed while charging, the hero loses its charge at once and, held on with the button down,
// is never dazed by it.
TEST_F(ChargedPunch, AGrabResetsTheCharge) {
  Press();
  ASSERT_TRUE(w.tw.StepUntil([&] { return In("Charge"); }, 60));
  w.tw.StepSeconds(1.0);
  ASSERT_GT(hero->Animator()->AuraCharingTime, 1.2f);
  // This zombie's hands take heroes: it walks into the charging hero and holds it.
  auto* zh = zombie->GetComponentInChildren<Core::GrappleHandler>(true);
  auto* hh = hero->GetComponentInChildren<Core::GrappleHandler>(true);
  ASSERT_TRUE(zh && hh);
  zh->GrappleTypeSingle = Core::GrappleHandler::grappleType::Right;
  zh->MaxGrappleWithAllies = 4;
  zombie->MyCharacterMovement()->ForceFlipToLeft();
  zombie->TeleportNow(hero->transform()->position() + Engine::Vector3{0.6f, 0, 0});
  ASSERT_TRUE(w.tw.StepUntil([&] { return hh->IsGrappled(); }, 30));
  w.tw.Step(1);
  EXPECT_LT(hero->Animator()->AuraCharingTime, 0.6f) << "the charge is gone";
  const float until = Engine::Time::time() + 3.5f;
  while (hh->IsGrappled() && Engine::Time::time() < until) {
    w.tw.Step(1);
    EXPECT_FALSE(hero->Animator()->Dizzy) << "no daze from a charge cut by the grab";
  }
  Release();
}

TEST_F(ChargedPunch, TheHerosBlowOnAnEnemyStuckInTheGroundReachesIt) {
  using HS = Core::HitTrigger::HitSelect;
  using HV = Core::HitTrigger::HitVariant;
  auto* dealer = hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
  auto bury = Core::AttackConfig::DullAttack({HS::InGroundHit, HV::Variant1});
  bury->CoreModule()->damage = 1;
  dealer->SetAttackConfig(bury);
  dealer->EnableAttackCollider(0.05f);
  w.tw.Step(2);
  const Engine::Vector3 at = hero->transform()->position();
  hero->TeleportNow(at - Engine::Vector3{6, 0, 0});  // away while it sinks
  ASSERT_TRUE(w.tw.StepUntil([&] { return zombie->InGround() && !zombie->IsImmune(); }, 300)) << StateOf(zombie);
  hero->TeleportNow(at);
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  Press();
  w.tw.Step(2);
  Release();
  bool blow = false;
  ASSERT_TRUE(w.tw.StepUntil([&] { return (blow = blow || In("Attack")) && zombie->MyStats()->hp < hp; }, 60))
      << "played the blow: " << blow << ", near one in the ground: " << hero->Animator()->NearbyEnemyInGround
      << ", in " << StateOf(hero) << ", zombie in the ground: " << zombie->InGround();
  EXPECT_TRUE(zombie->InGround());
}

}  // namespace
