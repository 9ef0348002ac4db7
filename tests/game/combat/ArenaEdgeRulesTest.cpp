// The test stage's own arena borders, riding on its camera, on Vava and a zombie: who a border
// takes and who it leaves, the border's blow without its sound, and a knock-back that the
// border's blow carries on the hero's behalf.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Controller.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/Border.h"
#include "game/combat/FeedbackModules.h"
#include "game/combat/MotionModules.h"
#include "game/combat/RandomCritical.h"
#include "tests/game/character/UnitFixtures.h"
#include "tests/game/combat/CombatDoubles.h"

using namespace CharacterTesting;
using namespace CombatTesting;
using Core::Character::TestStage;
using Core::Character::UnitCombat;

namespace {

struct ArenaEdges {
  UnitWorld w;
  // First in the world: the stage's managers leave the combat services to it.
  RecordingCombatServices& services = w.Provide<RecordingCombatServices>("CombatServices");
  TestStage stage;
  Unit* zombie = nullptr;
  UnitCombat* combat = nullptr;

  ArenaEdges() {
    Engine::Random::InitState(5);
    stage = TestStage::Build(w.tw.world());
    EXPECT_TRUE(stage.hero && stage.enemies.size() == 1u && stage.leftBorder && stage.rightBorder);
    zombie = stage.enemies[0];
    zombie->MyController()->SetEnabled(false);
    combat = zombie->GetComponent<UnitCombat>();
    w.tw.Step(40);  // the spawn clips play out
    stage.hero->RandomCritical()->canRandomCrit = false;
    HeroDealer()->SetIsCriticalDamage(false);
  }
  Core::AttackDealer* HeroDealer() const { return stage.hero->GetComponent<UnitCombat>()->MyAttackDealer(); }
  std::shared_ptr<Core::AttackConfig> Load(const std::string& name) {
    return Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/" + name + ".json");
  }
  float ZombieX() const { return zombie->transform()->position().x; }
  float BorderX() const { return stage.rightBorder->transform()->position().x; }
  /// At the stage's right end the camera stops, its right border at 20: the hero faces the
  /// zombie standing between him and the border and swings `attack` at it.
  void KnockRight(const std::shared_ptr<Core::AttackConfig>& attack) {
    stage.hero->TeleportNow({18.2f, 0, 2});
    zombie->TeleportNow({19, 0, 2});
    w.tw.Step(3);
    HeroDealer()->SetAttackConfig(attack);
    HeroDealer()->EnableAttackCollider(0.05f);
  }
  /// The camera follows the hero: placing him moves the borders with it.
  void CameraTo(float x) { stage.hero->TeleportNow({x, 0, stage.hero->transform()->position().z}); }
  /// The record of a border's blow for the hero's knock-back.
  bool BorderRecord(const Core::Border* border) const {
    auto rec = combat->enemyAttackInstance;
    return rec && rec->ProxyAttackDealer() == border && rec->Attacker() == HeroDealer();
  }
  /// The effects of `name` spawned so far.
  int Spawned(const std::string& name) const {
    return int(std::count_if(services.spawns.begin(), services.spawns.end(), [&](auto& s) { return s.effect == name; }));
  }
};

/// Who a blow's on-hit hooks were fired for.
struct HitRecorder : Core::AttackConfigModule, Core::IOnAttackHit {
  std::vector<Core::AttackDealer*> by;
  void OnAttackHit(Core::AttackDealer* attacker, Core::ICombatUnit*) override { by.push_back(attacker); }
  int By(const Core::AttackDealer* d) const { return int(std::count(by.begin(), by.end(), d)); }
};

// A unit that the camera's border sweeps over from the arena side is taken; one the border
// reaches while the unit is already beyond it is left alone, and flies on out of the picture.
TEST(ArenaEdgeRulesTest, ABorderTakesOnlyAUnitNoFartherFromTheCameraThanItself) {
  struct Case {
    float borderPastZombie;  // where the border lands, from the zombie
    bool taken;
  };
  for (const Case& c : {Case{0.15f, true}, Case{-0.15f, false}}) {
    SCOPED_TRACE(c.borderPastZombie);
    ArenaEdges e;
    e.KnockRight(e.Load("Vava_Combo3"));
    e.w.tw.Step(2);
    ASSERT_TRUE(e.combat->ShowsHit());
    ASSERT_LT(e.ZombieX(), e.BorderX() - 0.5f) << "not at the border yet";
    e.CameraTo(e.ZombieX() + c.borderPastZombie - 7);
    bool taken = false;
    for (int i = 0; i < 90; ++i) {
      e.w.tw.Step(1);
      taken = taken || e.BorderRecord(e.stage.rightBorder);
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(e.ZombieX() > e.BorderX(), !c.taken);
  }
}

// The bounds hit fires the border attack's on-hit modules at once, all but its sound: its spark
// comes with the shake. The sound comes with the blow's hit after the shake (its spark again),
// the hero the attacker of record.
TEST(ArenaEdgeRulesTest, TheBorderStrikesWithItsAttacksModulesButItsSound) {
  ArenaEdges e;
  auto borderHit = e.Load("Border_Hit");
  ASSERT_EQ(e.stage.rightBorder->AttackConfig(), borderHit);
  auto borderSounds = [&] {
    return int(std::count_if(e.services.sounds.begin(), e.services.sounds.end(), [](auto& s) {
      return !s.clips.empty() && s.clips[0].audioClip == "Border_Hit";
    }));
  };
  e.KnockRight(e.Load("Vava_Combo3"));
  float modulesAt = -1, soundAt = -1;
  for (int i = 0; i < 90; ++i) {
    e.w.tw.Step(1);
    if (modulesAt < 0 && e.Spawned("HitSpark") > 0) {
      modulesAt = Engine::Time::time();
      EXPECT_EQ(borderSounds(), 0) << "its sound stays silent while the others act";
      EXPECT_TRUE(e.BorderRecord(e.stage.rightBorder));
    }
    if (soundAt < 0 && borderSounds() > 0) {
      soundAt = Engine::Time::time();
      EXPECT_EQ(e.Spawned("HitSpark"), 2) << "the blow's hit";
      EXPECT_TRUE(e.BorderRecord(e.stage.rightBorder)) << "the hero stays the attacker of record";
      ASSERT_TRUE(e.combat->enemyAttackInstance);
      EXPECT_EQ(e.combat->enemyAttackInstance->AttackConfig(), borderHit);
    }
  }
  ASSERT_GE(modulesAt, 0) << "struck by the bounds";
  ASSERT_GE(soundAt, 0) << "the blow's hit sounds";
  EXPECT_GE(soundAt - modulesAt, 0.15f) << "with the hit after the shake, not with the modules";
  EXPECT_EQ(borderSounds(), 1);
  EXPECT_EQ(e.Spawned("HitSpark"), 2);
}

// A border attack with a knock-back: struck on the hero's behalf, the unit is thrown as the
// border throws, from the border into the arena, not as the hero facing it would throw it (on
// and into the border). While the border holds it, it stays put.
TEST(ArenaEdgeRulesTest, AKnockBackInTheBordersBlowThrowsFromTheBorder) {
  for (Core::ThrowbackType type : {Core::ThrowbackType::Regular, Core::ThrowbackType::Outside}) {
    SCOPED_TRACE(int(type));
    ArenaEdges e;
    auto tb = std::make_shared<Core::Throwback>();
    tb->throwbackVelocity = {6, 3, 0};
    tb->throwbackGravityMultipler = 1;
    tb->throwbackDuration = 1;
    tb->throwbackType = type;
    tb->boundsInteraction = Core::BoundsInteraction::stop;
    auto rec = std::make_shared<HitRecorder>();
    auto attack = Core::AttackConfig::DullAttack({Core::HitTrigger::HitSelect::FallHit, Core::HitTrigger::HitVariant::Variant1});
    attack->CoreModule()->minHitDuration = 0.6f;
    attack->Modules.push_back(rec);
    attack->Modules.push_back(tb);
    e.stage.rightBorder->SetAttackConfig(attack);
    e.KnockRight(e.Load("Vava_Combo3"));
    ASSERT_TRUE(e.w.tw.StepUntil([&] { return rec->By(e.stage.rightBorder) > 0; }, 60)) << "struck by the bounds";
    const float heldX = e.ZombieX();
    ASSERT_TRUE(e.w.tw.StepUntil([&] { return rec->By(e.HeroDealer()) > 0; }, 30)) << "the blow's hit, for the hero";
    EXPECT_NEAR(e.ZombieX(), heldX, 0.25f) << "held (and shaken) in place";
    EXPECT_TRUE(e.BorderRecord(e.stage.rightBorder));
    const float xStruck = e.ZombieX();
    e.w.tw.Step(2);
    EXPECT_LT(e.combat->MovementVelocity().x, -1) << "thrown back into the arena";
    e.w.tw.Step(30);
    EXPECT_LT(e.ZombieX(), xStruck - 0.3f);
  }
}

// A unit carrying a border's blow is not struck again when a border reaches it; in the
// hurricane hit, which may ricochet from edge to edge, it is.
TEST(ArenaEdgeRulesTest, OnlyTheHurricaneHitIsStruckByABorderTwice) {
  struct Case {
    int hitSelect;
    int borderBlows;
  };
  for (const Case& c : {Case{100, 1}, Case{800, 2}}) {
    SCOPED_TRACE(c.hitSelect);
    ArenaEdges e;
    auto attack = Core::AttackConfig::DullAttack(
        {static_cast<Core::HitTrigger::HitSelect>(c.hitSelect), Core::HitTrigger::HitVariant::Variant1});
    attack->CoreModule()->minHitDuration = 1;
    auto rec = std::make_shared<HitRecorder>();
    attack->Modules.push_back(rec);
    e.stage.rightBorder->SetAttackConfig(attack);
    e.KnockRight(e.Load("Vava_Combo3"));
    ASSERT_TRUE(e.w.tw.StepUntil([&] { return rec->By(e.HeroDealer()) > 0; }, 60)) << "struck by the bounds";
    e.w.tw.Step(12);  // pushed out of the border
    ASSERT_EQ(e.combat->enemyAttackInstance->AttackConfig(), attack);
    ASSERT_EQ(e.combat->InHurricaneHit(), c.hitSelect == 800);
    // The camera backs off a little: its right border comes over the unit again.
    e.CameraTo(e.ZombieX() + 0.1f - 7);
    e.w.tw.Step(60);
    EXPECT_EQ(rec->By(e.stage.rightBorder), c.borderBlows);
  }
}

}  // namespace
