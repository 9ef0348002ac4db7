// A zombie hammered into the ground by a real blow: stuck there and pressed down, never held,
// hit while stuck, standing up once its time is out, a second hammer (that only whack-a-mole
// counts), vanishing at the stage's end, dying in the ground and rising from it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/HitStateServices.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/SetCollider.h"
#include "game/combat/SubAttackModules.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/EffectManager.h"
#include "tests/game/combat/DeathFixtures.h"
#include "tests/game/fx/FxFixtures.h"

using namespace CharacterTesting;
using HS = Core::HitTrigger::HitSelect;
using HV = Core::HitTrigger::HitVariant;

namespace {

Core::GrappleHandler* Hands(Unit* u) { return u->GetComponentInChildren<Core::GrappleHandler>(true); }

/// A hero beside a zombie that stands still, both out of their spawn.
struct Trap {
  DeathWorld w;
  Unit* hero = nullptr;
  Unit* zombie = nullptr;
  Engine::Vector3 heroAt;
  /// `withEffects`: the game's effect managers serve the world (the trapped effect is real).
  explicit Trap(bool withEffects = false) {
    if (withEffects) {
      Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate("effects/EffectManagers.template.json");
      EXPECT_TRUE(t && w.tw->Instantiate(*t));
      EXPECT_TRUE(w.tw.StepUntil([] {
        auto* fx = dynamic_cast<Core::EffectManager*>(Engine::ServiceRegistry::Find<Core::IEffectService>(nullptr));
        return fx && fx->IsReady();
      }, 10));
    }
    Engine::Random::InitState(5);
    hero = w.SpawnMortal("Vava", {0, 0, 2}, 1);
    zombie = w.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
    zombie->MyController()->SetEnabled(false);
    w.tw.StepSeconds(0.5);
    heroAt = hero->transform()->position();
  }
  /// Steps until `done`, at most `frames` frames; whether it held.
  bool StepUntil(const std::function<bool()>& done, int frames) { return w.tw.StepUntil(done, frames); }
  /// The hero's hammer drives the zombie into the ground; the hero steps out of reach. The time
  /// the zombie is stuck.
  float Bury() {
    auto bury = Core::AttackConfig::DullAttack({HS::InGroundHit, HV::Variant1});
    bury->CoreModule()->damage = 1;
    w.Swing(hero, bury, 1);
    hero->TeleportNow(heroAt - Engine::Vector3{6, 0, 0});
    EXPECT_TRUE(StepUntil([&] { return StateOf(zombie) == "Trapped"; }, 60)) << StateOf(zombie);
    return Engine::Time::time();
  }
  /// A blow that reaches a unit in the ground, its box low enough for the sunk hit box.
  void HammerAgain(float damage) {
    auto blow = Core::AttackConfig::DullAttack({HS::InGroundHit, HV::Variant1});
    blow->CoreModule()->damage = damage;
    blow->Modules.push_back(std::make_shared<Core::Attacks::InGroundHitter>());
    auto low = std::make_shared<Core::Attacks::SetCollider>();
    low->range = {{0.55f, -0.25f, 0}, {0.5f, 1.25f, 0.3f}};
    low->colliderDuration = 0.15f;
    blow->Modules.push_back(low);
    hero->TeleportNow(heroAt);
    w.tw.Step(1);
    auto* dealer = hero->MyCombat()->MyAttackDealer();
    dealer->SetAttackConfig(blow);
    dealer->OnSetCollider();  // the clip's collider event
    w.tw.Step(4);
    hero->TeleportNow(heroAt - Engine::Vector3{6, 0, 0});
  }
};

struct TrappedStates : ::testing::Test, Trap {
  void SetUp() override { ASSERT_TRUE(hero && zombie); }
  // Whack-a-mole is one mode for the whole run.
  void TearDown() override { Core::Character::CharacterMovement::SetWackAMoleMode(false); }
};

TEST_F(TrappedStates, AHammeredEnemyIsPressedDownCannotBeHeldAndStandsUpWhenItsTimeIsOut) {
  const float sunk = Bury();
  ASSERT_TRUE(zombie->Animator()->InGround);
  float immuneFor = 0;
  while (zombie->IsImmune() && immuneFor < 1) {
    w.tw.Step(1);
    immuneFor = Engine::Time::time() - sunk;
  }
  EXPECT_NEAR(immuneFor, 0.2f, 1.5f * w.tw.frameDelta()) << "the fall's short immunity holds";
  const float stuckFor = zombie->MyStats()->inGroundTime;
  bool held = false, triedHold = false;
  float lifted = -1, drop = 0;
  float left = -1;
  while (Engine::Time::time() - sunk < stuckFor + 1) {
    w.tw.Step(1);
    if (!zombie->Animator()->InGround) {
      left = Engine::Time::time();
      break;
    }
    // Lifted off the floor, it is pressed back down at once.
    if (lifted > 0 && drop == 0) drop = lifted - zombie->transform()->position().y;
    if (lifted < 0 && Engine::Time::time() - sunk > 1.f) {
      zombie->TeleportNow(zombie->transform()->position() + Engine::Vector3{0, 1, 0});
      lifted = zombie->transform()->position().y;
    }
    // Past the short immunity of the fall the hero walks into it.
    if (!triedHold && Engine::Time::time() - sunk > 0.5f) {
      triedHold = true;
      hero->TeleportNow(zombie->transform()->position() - Engine::Vector3{1.8f, 0, 0});
      hero->MyController()->AddDirection({1, 0});
    }
    if (triedHold && Engine::Time::time() - sunk < 0.9f) hero->MyController()->AddDirection({1, 0});
    held = held || Hands(zombie)->IsPredictedTobeGrappled() || Hands(hero)->IsGrappling();
  }
  EXPECT_TRUE(triedHold);
  EXPECT_GE(drop, 10 * w.tw.frameDelta()) << "pressed down at 10 a second or faster";
  EXPECT_FALSE(held) << "a unit in the ground is never held";
  ASSERT_GT(left, 0) << "still in the ground";
  EXPECT_NEAR(left - sunk, stuckFor, 0.05f);
  hero->TeleportNow(heroAt - Engine::Vector3{6, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) == "StandFromTrap"; }, 10)) << StateOf(zombie);
  bool immune = true;
  w.tw.Step(1);
  while (StateOf(zombie) == "StandFromTrap") {
    immune = immune && zombie->IsImmune();
    w.tw.Step(1);
  }
  EXPECT_TRUE(immune) << "immune while it stands up";
  EXPECT_EQ(StateOf(zombie), "Idle");
  EXPECT_TRUE(zombie->MyCharacterMovement()->CanUseExternalForce) << "external forces are back";
}

TEST_F(TrappedStates, ASecondHammerOnlyRestartsTheTimeInTheGroundInWhackAMole) {
  for (bool wackAMole : {false, true}) {
    SCOPED_TRACE(wackAMole ? "whack-a-mole" : "a street");
    Trap t;
    ASSERT_TRUE(t.hero && t.zombie);
    Core::Character::CharacterMovement::SetWackAMoleMode(wackAMole);
    const float sunk = t.Bury();
    const float stuckFor = t.zombie->MyStats()->inGroundTime;
    t.w.tw.StepSeconds(1);
    const float hp = t.zombie->MyStats()->hp;
    const float served = Engine::Time::time() - sunk;
    t.HammerAgain(1);
    EXPECT_LT(t.zombie->MyStats()->hp, hp) << "the second hammer landed";
    // The time in the ground runs while it is stuck, not while the hit plays.
    ASSERT_TRUE(t.StepUntil([&] { return StateOf(t.zombie) == "Trapped"; }, 60)) << StateOf(t.zombie);
    const float back = Engine::Time::time();
    ASSERT_TRUE(t.StepUntil([&] { return !t.zombie->Animator()->InGround; }, 400));
    EXPECT_NEAR(Engine::Time::time() - back, stuckFor - (wackAMole ? 0 : served), 0.15f);
  }
}

TEST_F(TrappedStates, AStuckEnemyHitAgainShowsTheTrappedHitAndSinksBack) {
  Bury();
  w.tw.StepSeconds(0.5);
  HammerAgain(1);
  bool trappedHit = StateOf(zombie) == "Trapped Hit";
  for (int i = 0; i < 60 && StateOf(zombie) != "Trapped"; ++i) {
    w.tw.Step(1);
    trappedHit = trappedHit || StateOf(zombie) == "Trapped Hit";
  }
  EXPECT_TRUE(trappedHit);
  EXPECT_EQ(StateOf(zombie), "Trapped") << "back in the ground";
  EXPECT_TRUE(zombie->Animator()->InGround);
}

TEST_F(TrappedStates, AStuckEnemyVanishesWhenTheStageEnds) {
  zombie->MyStats()->CanLeaveBody = false;
  Bury();
  w.tw.Step(5);
  const int bodies = w.flow.Count("StartBlinking");
  zombie->Animator()->End();  // the stage's last player is gone
  ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) == "TrappedDespawn"; }, 5)) << StateOf(zombie);
  EXPECT_EQ(w.flow.Count("StartBlinking"), bodies + 1) << "it went to its dying handler";
}

TEST_F(TrappedStates, DyingInTheGroundSpawnsNoSecondTrappedEffect) {
  zombie->MyStats()->CanLeaveBody = false;
  const int before = Core::Character::HitStateServices::Count("Effect", "TrappedEffect");
  Bury();
  EXPECT_EQ(Core::Character::HitStateServices::Count("Effect", "TrappedEffect"), before + 1);
  w.tw.StepSeconds(0.5);
  zombie->MyStats()->SetHP(1, true, false);
  HammerAgain(5);
  ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) == "In Ground Die"; }, 30)) << StateOf(zombie);
  EXPECT_EQ(Core::Character::HitStateServices::Count("Effect", "TrappedEffect"), before + 1);
}

TEST_F(TrappedStates, RisingFromTheGroundShowsTheTrapFreesAndKeepsTheUnitImmune) {
  const int before = Core::Character::HitStateServices::Count("Effect", "TrappedEffect");
  AnimatorController* a = zombie->Animator();
  a->ForceSpawnVariant(Core::Character::SpawnVariants::FromGround);
  a->Reset(false);
  w.tw.Step(2);
  ASSERT_EQ(StateOf(zombie), "SpawnFromGround");
  EXPECT_EQ(Core::Character::HitStateServices::Count("Effect", "TrappedEffect"), before + 1);
  bool immune = true;
  for (int i = 0; i < 30 && StateOf(zombie) == "SpawnFromGround"; ++i) {
    immune = immune && zombie->IsImmune() && zombie->IsGrabImmune();
    w.tw.Step(1);
  }
  EXPECT_TRUE(immune) << "immune and out of reach of grabs while it rises";
}

/// The trapped effect of the real effect manager in a world of the trap's units.
struct FollowedCage : ::testing::Test, Trap {
  Engine::GameObject* cage = nullptr;
  FollowedCage() : Trap(true) {}
  void SetUp() override { ASSERT_TRUE(hero && zombie); }
  /// The one cage in use now.
  Engine::GameObject* Cage() {
    auto trapped = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::EffectSO>("effects/Trapped.json");
    auto inUse = Core::PoolManager::Instance()->GetAllInUse(trapped.get());
    return inUse.size() == 1 ? inUse.front() : nullptr;
  }
};

TEST_F(FollowedCage, ARisingUnitsCageMovesOnlyWhenItMovedMoreThanATenth) {
  AnimatorController* a = zombie->Animator();
  a->ForceSpawnVariant(Core::Character::SpawnVariants::FromGround);
  a->Reset(false);
  w.tw.Step(2);
  ASSERT_EQ(StateOf(zombie), "SpawnFromGround");
  ASSERT_TRUE(cage = Cage());
  const float start = cage->transform()->position().x;
  struct Move {
    float by;
    float cageMoves;
  };
  for (const Move m : {Move{0.05f, 0}, Move{0.3f, 0.35f}}) {
    SCOPED_TRACE(m.by);
    zombie->TeleportNow(zombie->transform()->position() + Engine::Vector3{m.by, 0, 0});
    w.tw.Step(2);
    ASSERT_EQ(StateOf(zombie), "SpawnFromGround");
    EXPECT_NEAR(cage->transform()->position().x - start, m.cageMoves, 1e-3f);
  }
}

}  // namespace
