// Deaths on real characters: the blow that kills, the dying state, the handler's steps, the kill
// credit to the right slot once per life, lives, game over, and the spawn and end-of-stage states.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterSO.h"
#include "game/character/HitStateServices.h"
#include "game/character/Team.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/Border.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/MotionModules.h"
#include "tests/game/combat/DeathFixtures.h"

using namespace CharacterTesting;

namespace {

struct DyingTest : ::testing::Test {
  DeathWorld w;
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  std::shared_ptr<RecordingSlot> slot = std::make_shared<RecordingSlot>();
  void SetUp() override {
    Engine::Random::InitState(7);
    hero = w.SpawnMortal("Vava", {0, 0, 2}, 1);
    enemy = w.SpawnMortal("Zombie", {0.8f, 0, 2}, 2);
    ASSERT_TRUE(hero && enemy);
    hero->SetMyPlayerSlot(slot);
    w.tw.StepSeconds(0.5);  // both are out of their (immune) spawn
    w.flow.cards = {{Core::SlotCardState::Spawn, slot->lives}};
  }
  /// The hero's jab finishes the enemy, left with 1 hp.
  void KillEnemy() {
    enemy->MyStats()->SetHP(1, true, false);
    w.Swing(hero, w.Attack("Vava_Combo1"), 3);
  }
  /// The enemy's blow finishes the hero, left with 1 hp.
  void KillHero() {
    hero->MyStats()->SetHP(1, true, false);
    enemy->MyCharacterMovement()->ForceFlipToLeft();
    w.tw.Step(1);
    w.Swing(enemy, w.Attack("Zombie_Attack"), 3);
  }
};

TEST_F(DyingTest, KilledEnemyDiesCreditsTheKillerOnceAndBlinksBackToItsPool) {
  enemy->MyStats()->CanLeaveBody = false;
  KillEnemy();
  EXPECT_EQ(StateOf(enemy), "Die");
  Core::DyingHandler* h = DeathWorld::HandlerOf(enemy);
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->IsDying());
  EXPECT_TRUE(enemy->IsDead);
  EXPECT_EQ(slot->kills, 1);
  EXPECT_EQ(slot->bonusChecks, 2) << "one for the hit, one for the kill";
  EXPECT_EQ(w.flow.Count("AddDyingEnemy"), 1);
  EXPECT_EQ(w.flow.Count("DieSound"), 1);
  EXPECT_EQ(w.flow.Count("OnEnemyDie"), 1);
  EXPECT_FALSE(w.game.Roster(2).Contains(enemy)) << "left team 2";

  // Dying started again in the same life (a repeated entry of the state) credits nothing more.
  h->StartDying(0);
  EXPECT_EQ(slot->kills, 1);
  EXPECT_EQ(w.flow.Count("OnEnemyDie"), 1);

  // The death animation plays out, then the body blinks out and the unit goes back to its pool.
  w.tw.StepSeconds(1.5);
  EXPECT_EQ(w.flow.Count("StartBlinking"), 1);
  ASSERT_TRUE(w.flow.blinkingDone);
  EXPECT_TRUE(enemy->gameObject()->activeSelf());
  w.flow.blinkingDone();
  EXPECT_FALSE(enemy->gameObject()->activeSelf());
  EXPECT_FALSE(h->IsDying());
  EXPECT_GE(w.flow.Count("RemoveDyingEnemy"), 1);
}

// A killing blow without a damage delay plays its hit (feedback, the hit sound) as the enemy goes
// down; one whose damage lands later (within the hit, which then ends in the death) played it
// when it struck, and the death plays it no more.
struct DyingByDelay : DyingTest, ::testing::WithParamInterface<float> {};

TEST_P(DyingByDelay, AKillWithoutDamageDelayPlaysItsHitAtTheDeath) {
  const float delay = GetParam();
  using Core::Character::HitStateServices;
  auto jab = w.Attack("Vava_Combo1");
  jab->CoreModule()->damageDelay = delay;
  enemy->MyStats()->CanLeaveBody = false;
  enemy->MyStats()->SetHP(1, true, false);
  auto* dealer = hero->MyCombat()->MyAttackDealer();
  dealer->SetAttackConfig(jab);
  dealer->EnableAttackCollider(0.05f);
  int feedback = 0, sounds = 0;
  for (int f = 0; f < 120 && StateOf(enemy) != "Die"; ++f) {
    feedback = HitStateServices::Count("HitFeedback", enemy->UnitName());
    sounds = HitStateServices::Count("AttackSound:SoundOnHit", hero->UnitName());
    w.tw.Step(1);
  }
  ASSERT_EQ(StateOf(enemy), "Die");
  const int atDeath = delay == 0 ? 1 : 0;
  EXPECT_EQ(HitStateServices::Count("HitFeedback", enemy->UnitName()) - feedback, atDeath);
  EXPECT_EQ(HitStateServices::Count("AttackSound:SoundOnHit", hero->UnitName()) - sounds, atDeath);
  EXPECT_EQ(HitStateServices::Count("HitFeedback", enemy->UnitName()), 1) << "one hit played in all";
}

INSTANTIATE_TEST_SUITE_P(DamageDelay, DyingByDelay, ::testing::Values(0.f, 0.2f));

TEST_F(DyingTest, ADyingEnemyTakesNoBlow) {
  enemy->MyStats()->CanLeaveBody = false;
  KillEnemy();
  ASSERT_EQ(StateOf(enemy), "Die");
  ASSERT_TRUE(DeathWorld::HandlerOf(enemy)->IsDying());
  ASSERT_EQ(enemy->LastAttack(), nullptr) << "the hit that killed it handed its record on";
  const float hp = enemy->MyStats()->hp;
  // Another configuration: no re-hit cooldown stands in the way.
  w.Swing(hero, w.Attack("Vava_Combo2"), 3);
  EXPECT_EQ(enemy->MyStats()->hp, hp);
  EXPECT_EQ(enemy->LastAttack(), nullptr) << "no blow was taken";
}

TEST_F(DyingTest, ABodyKnockedDeadIntoABorderFliesThroughIt) {
  enemy->MyStats()->CanLeaveBody = false;
  // The right edge, 1 beyond the enemy, in the way of the killing blow's knock-back.
  auto* go = w.tw.Create("RightBorder");
  go->transform()->SetPosition(enemy->transform()->position() + Engine::Vector3{1.f, 0, 0});
  auto* box = go->AddComponent<Engine::BoxCollider>();
  box->center = {0, 1.5f, 0};
  box->size = {0.4f, 3, 10};
  box->SetTrigger(true);
  auto* border = go->AddComponent<Core::Border>();
  border->SetAttackConfig(w.Attack("Border_Hit"));
  const float borderX = go->transform()->position().x;

  // A living unit knocked this way would be stopped at the edge.
  auto tb = std::make_shared<Core::Throwback>();
  tb->throwbackVelocity = {9, 2, 0};
  tb->throwbackGravityMultipler = 1;
  tb->throwbackDuration = 2;
  tb->boundsInteraction = Core::BoundsInteraction::stop;
  auto blow = Core::AttackConfig::DullAttack({Core::HitTrigger::HitSelect::FallHit, Core::HitTrigger::HitVariant::Variant1});
  blow->CoreModule()->damage = 5;
  blow->CoreModule()->minHitDuration = 0.6f;
  blow->Modules.push_back(tb);
  enemy->MyStats()->SetHP(1, true, false);
  w.Swing(hero, blow, 1);
  bool reacted = false;
  float farthest = enemy->transform()->position().x;
  for (int i = 0; i < 60; ++i) {
    w.tw.Step(1);
    reacted = reacted || border->PendingReactions() > 0;
    farthest = std::max(farthest, enemy->transform()->position().x);
  }
  ASSERT_TRUE(DeathWorld::HandlerOf(enemy)->IsDying());
  EXPECT_FALSE(reacted) << "the border took the body";
  EXPECT_GT(farthest, borderX + 0.3f) << "the body was stopped at the edge";
}

TEST_F(DyingTest, WhatADeadEnemyLeavesBehind) {
  struct Case {
    const char* name;
    bool exploding;
    int lastHitSelect;
    bool blinkingController;
    int bodies, blinks;
    bool goneAtOnce;
    bool bonusLevel = false;
  };
  const Case cases[] = {
      {"exploding corpses leave a body", true, -1, true, 1, 0, true},
      {"hit select 40-49 leaves nothing", true, 42, true, 0, 0, true},
      {"no blinking controller: gone at once", false, -1, false, 0, 0, true},
      {"exploding corpses are not forced on a bonus level", true, -1, true, 0, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeathWorld dw;
    Unit* e = dw.SpawnMortal("Zombie", {0, 0, 2}, 2);
    ASSERT_TRUE(e);
    e->MyStats()->CanLeaveBody = false;
    dw.flow.exploding = c.exploding;
    dw.game.bonusLevel = c.bonusLevel;
    dw.flow.blinkingController = c.blinkingController;
    e->QuickStartDying();
    e->Animator()->LastHitSelectValue = c.lastHitSelect;
    e->MyDyingHandler()->Die();
    EXPECT_EQ(dw.flow.Count("SetupBody"), c.bodies);
    EXPECT_EQ(dw.flow.Count("StartBlinking"), c.blinks);
    EXPECT_EQ(!e->gameObject()->activeSelf(), c.goneAtOnce);
  }
}

// A section's body-free x range keeps corpses out of it (the flame enemy leaves none at all in
// such a section); outside it the stats decide.
TEST_F(DyingTest, NoBodyInTheSectionsBodyFreeRange) {
  struct Case {
    const char* name;
    Engine::Vector2 range;
    float x;
    const char* behaviour;
    bool body;
  };
  const Case cases[] = {
      {"no range", {0, 0}, 1, nullptr, true},
      {"inside the range", {-2, 4}, 1, nullptr, false},
      {"outside the range", {-2, 4}, 6, nullptr, true},
      {"on its edge", {-2, 4}, 4, nullptr, true},
      {"the flame enemy outside it", {-2, 4}, 6, "Ombrak.Character.FlameBehaviour", false},
      {"the flame enemy without a range", {0, 0}, 6, "Ombrak.Character.FlameBehaviour", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeathWorld dw;
    Unit* e = dw.SpawnMortal("Zombie", {c.x, 0, 2}, 2);
    ASSERT_TRUE(e && e->IsGrounded());
    dw.flow.bodyFreeRange = c.range;
    // The behaviour class is the character data's (shared): put back before anything else reads it.
    std::string& behaviour = e->GetCharacterSO()->character;
    const std::string own = behaviour;
    if (c.behaviour) behaviour = c.behaviour;
    const bool body = DeathWorld::HandlerOf(e)->CanLeaveBody();
    behaviour = own;
    EXPECT_EQ(body, c.body);
  }
}

// "Die" played again while it runs (a repeated entry) starts the dying again, and its clip then
// finishes the unit off once more: one Die() per entry.
TEST_F(DyingTest, ARepeatedDieEntryStartsDyingTwiceAndDiesOncePerEntry) {
  enemy->MyStats()->CanLeaveBody = false;
  w.flow.blinkingController = false;  // each Die() is seen at once: the unit goes
  KillEnemy();
  ASSERT_EQ(StateOf(enemy), "Die");
  EXPECT_EQ(w.flow.Count("AddDyingEnemy"), 1);
  enemy->MyAnimator()->Play(Core::Character::StringToHash("Die"), 0, 0);
  w.tw.Step(1);
  ASSERT_EQ(StateOf(enemy), "Die");
  EXPECT_EQ(w.flow.Count("AddDyingEnemy"), 2) << "dying started again";
  EXPECT_EQ(w.flow.Count("RemoveDyingEnemy"), 0) << "no Die() before the clip has played";
  for (int f = 0; f < 240 && enemy->gameObject()->activeSelf(); ++f) w.tw.Step(1);
  EXPECT_FALSE(enemy->gameObject()->activeSelf());
  EXPECT_EQ(w.flow.Count("RemoveDyingEnemy"), 1) << "one Die() for the entry that played out";
  EXPECT_EQ(w.flow.Count("OnEnemyDie"), 1) << "one death reported for the life";
}

TEST_F(DyingTest, EnemyReusedFromItsPoolWithinTheEventDelayNeverHearsTheOldDeath) {
  auto* dying = dynamic_cast<Core::Character::BasicCharacterBehaviour::DyingState*>(
      enemy->States()->GetState(0, Core::Character::StringToHash("Die")));
  ASSERT_TRUE(dying);
  dying->delay = 0.5f;  // the die callback waits half a second
  KillEnemy();
  ASSERT_EQ(StateOf(enemy), "Die");
  EXPECT_EQ(w.flow.Count("OnEnemyDie"), 0);

  // Back to the pool and out again as a new life before the delay ends.
  enemy->gameObject()->SetActive(false);
  enemy->gameObject()->SetActive(true);
  enemy->Init(enemy->GetCharacterSO(), enemy->MyDyingHandler(), nullptr);
  w.tw.StepSeconds(0.8);
  EXPECT_EQ(w.flow.Count("OnEnemyDie"), 0);
  EXPECT_FALSE(enemy->IsDead);
  EXPECT_EQ(slot->kills, 0);
}

TEST_F(DyingTest, PlayerLosesALifeOneSecondAfterDieAndPushesEnemiesBack) {
  slot->lives = 2;
  KillHero();
  ASSERT_EQ(StateOf(hero), "Die");
  EXPECT_EQ(slot->lives, 2) << "no callback at the start of dying";
  w.tw.StepSeconds(0.8);  // the death clip ends: Die()
  EXPECT_EQ(w.flow.Count("AddDeath"), 1);
  EXPECT_EQ(slot->lives, 2) << "the life goes a second after Die()";
  w.tw.StepSeconds(1.1);
  EXPECT_EQ(slot->lives, 1);
  EXPECT_EQ(Core::Character::HitStateServices::Count("PushUnit", enemy->UnitName()), 1);
  EXPECT_FALSE(w.game.Roster(1).Contains(hero));
  EXPECT_GT(hero->MyStats()->hp, 0) << "stats reset for the next life";
  EXPECT_EQ(w.flow.Count("BlockPause"), 0);
}

// A life lost with lives left throws the hero's enemies away, but not one that is held, in the
// ground, frozen or without its body collider, nor any while a super runs; then every held
// player is let go.
TEST(DyingPush, ALifeLostPushesTheEnemiesThatCanBeThrownAndFreesHeldPlayers) {
  using HS = Core::HitTrigger::HitSelect;
  using HV = Core::HitTrigger::HitVariant;
  using B = Core::Character::BasicCharacterBehaviour;
  struct World : DyingTest {
    void TestBody() override {}
    Unit* zeziz = nullptr;
    Unit* target = nullptr;
    /// Zeziz's blow of `select` lands on the target, lasting `hold` seconds.
    void Strike(HS select, float hold) {
      auto blow = Core::AttackConfig::DullAttack({select, HV::Variant1});
      blow->CoreModule()->damage = 1;
      blow->CoreModule()->minHitDuration = hold;
      zeziz->MyCharacterMovement()->ForceFlipToRight();
      w.Swing(zeziz, blow, 4);
    }
  };
  struct Case {
    const char* what;
    std::function<void(World&)> setup;
    bool targetPushed, killerPushed;
    bool late = false;  // set up just before the life goes: a freeze is short
  } cases[] = {
      {"a plain enemy", [](World&) {}, true, true},
      {"held by a player",
       [](World& t) {
         t.zeziz->TeleportNow({-5.6f, 0, 2});
         t.zeziz->MyController()->AddDirection({1, 0});
         t.w.tw.StepUntil([&] { return Core::GrappleHandlerOf(t.zeziz)->IsGrappling(); }, 60);
         t.zeziz->MyController()->AddDirection({0, 0});
         ASSERT_TRUE(t.w.tw.StepUntil([&] { return Core::GrappleHandlerOf(t.target)->IsGrappled(); }, 20));
       },
       false, true},
      {"holding a player",
       [](World& t) {
         auto* hands = Core::GrappleHandlerOf(t.target);
         hands->GrappleTypeSingle = Core::GrappleHandler::grappleType::Right;
         hands->MaxGrappleWithAllies = 4;
         t.target->MyCharacterMovement()->ForceFlipToLeft();
         t.zeziz->TeleportNow({-4.6f, 0, 2});
         ASSERT_TRUE(t.w.tw.StepUntil([&] { return Core::GrappleHandlerOf(t.zeziz)->IsGrappled(); }, 30));
       },
       true, true},
      {"in the ground",
       [](World& t) {
         t.target->MyStats()->inGroundTime = 10;
         t.Strike(HS::InGroundHit, 0.25f);
         ASSERT_TRUE(t.target->InGround());
       },
       false, true},
      {"frozen",
       [](World& t) {
         t.Strike(HS::FreezeHit, 10);
         ASSERT_EQ(StateOf(t.target), "Freeze Hit");
       },
       false, true, true},
      {"its body collider off", [](World& t) { t.target->MyCharacterController()->SetEnabled(false); }, false, true},
      {"any while a super runs", [](World&) { B::SuperAttackState::IsActive = true; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct SuperOff {
      ~SuperOff() { B::SuperAttackState::IsActive = false; }
    } superOff;  // the flag is global: no later case or test inherits it
    World t;
    t.SetUp();
    t.zeziz = t.w.SpawnMortal("Zeziz", {-4.8f, 0, 2}, 1);
    t.target = t.w.SpawnMortal("Zombie", {-4, 0, 2}, 2);
    ASSERT_TRUE(t.zeziz && t.target);
    t.target->gameObject()->SetName("Target");
    t.target->MyController()->SetEnabled(false);
    t.w.tw.StepSeconds(0.5);
    if (!c.late) c.setup(t);
    t.slot->lives = 2;
    t.KillHero();
    if (c.late) {
      ASSERT_TRUE(t.w.tw.StepUntil([&] { return t.w.flow.Count("AddDeath") == 1; }, 120));
      t.w.tw.StepSeconds(0.85);  // the life goes a second after
      c.setup(t);
    }
    ASSERT_TRUE(t.w.tw.StepUntil([&] { return t.slot->lives == 1; }, 150));
    const bool super = B::SuperAttackState::IsActive;
    using Core::Character::HitStateServices;
    EXPECT_EQ(HitStateServices::Count("PushUnit", "Target"), c.targetPushed ? 1 : 0);
    EXPECT_EQ(HitStateServices::Count("PushUnit", t.enemy->UnitName()), c.killerPushed ? 1 : 0);
    EXPECT_EQ(super, !c.killerPushed);
    auto* hands = Core::GrappleHandlerOf(t.zeziz);
    EXPECT_FALSE(hands->IsGrappling() || hands->IsPredictedTobeGrappled()) << "every player is let go";
  }
}

TEST_F(DyingTest, LastLifeLostOnceEvenWhenTheDisconnectDecommissionsTheUnit) {
  slot->lives = 1;
  w.flow.playersLeft = 0;
  // Leaving the slot decommissions the unit, which reports its death again while it runs.
  w.flow.onDisconnect = [&](int) { DeathWorld::HandlerOf(hero)->Decommission(); };
  w.flow.cards = {{Core::SlotCardState::Spawn, 0}};
  KillHero();
  w.tw.StepSeconds(2.5);
  EXPECT_EQ(slot->lives, 0);
  EXPECT_EQ(w.flow.Count("DisconnectFromSlot"), 1);
  EXPECT_EQ(w.flow.Count("SetupBody"), 1) << "the last player leaves a corpse";
  EXPECT_EQ(w.flow.Count("BlockPause"), 1);
  const std::vector<std::string> order = {"BlockPause", "SetBlackScreen", "SavingBlocked", "SavingUnblocked",
                                          "DisconnectAllPlayers", "GoToLose"};
  auto it = std::find(w.flow.log.begin(), w.flow.log.end(), "BlockPause");
  ASSERT_NE(it, w.flow.log.end());
  EXPECT_EQ(std::vector<std::string>(it, it + 6), order);
  EXPECT_EQ(w.flow.Count("RemovePlayer"), 1) << "decommissioned once";
}

// The last player's death on the final level ends every enemy's move in its win pose; on
// another level the enemies play on.
TEST_F(DyingTest, OnTheFinalLevelEveryEnemyWinsWhenTheLastPlayerDies) {
  for (bool finalLevel : {true, false}) {
    SCOPED_TRACE(finalLevel);
    DeathWorld dw;
    Unit* h = dw.SpawnMortal("Vava", {0, 0, 2}, 1);
    Unit* a = dw.SpawnMortal("Zombie", {3, 0, 2}, 2);
    Unit* b = dw.SpawnMortal("Zombie", {-3, 0, 2}, 2);
    ASSERT_TRUE(h && a && b);
    auto s = std::make_shared<RecordingSlot>();
    s->lives = 1;
    h->SetMyPlayerSlot(s);
    dw.flow.playersLeft = 0;
    dw.flow.finalLevel = finalLevel;
    dw.tw.StepSeconds(0.5);
    h->MyCombat()->MyAttackDealer()->SetIsCriticalDamage(true);
    h->QuickKill();
    dw.tw.StepSeconds(1.2);
    for (Unit* e : {a, b}) EXPECT_EQ(e->Animator()->Win, finalLevel) << e->gameObject()->name();
    dw.tw.Step(3);
    for (Unit* e : {a, b}) EXPECT_EQ(StateOf(e) == "Win", finalLevel) << StateOf(e);
    EXPECT_FALSE(h->MyCombat()->MyAttackDealer()->IsCriticalDamage());
  }
}

TEST_F(DyingTest, GameOverWaitsForARespawningCard) {
  struct Case {
    std::vector<Core::SlotCard> cards;
    bool gameOver;
  };
  using S = Core::SlotCardState;
  const Case cases[] = {
      {{}, true},
      {{{S::Spawn, 0}, {S::Inactive, 3}}, true},
      {{{S::Spawn, 0}, {S::Spawn, 2}}, false},
      {{{S::Spawn, 0}, {S::WaitingForSpawn, 0}}, false},
  };
  for (const Case& c : cases) {
    DeathWorld dw;
    Unit* h = dw.SpawnMortal("Vava", {0, 0, 2}, 1);
    auto s = std::make_shared<RecordingSlot>();
    s->lives = 1;
    h->SetMyPlayerSlot(s);
    dw.flow.cards = c.cards;
    h->QuickKill();
    dw.tw.StepSeconds(1.2);
    EXPECT_EQ(s->lives, 0);
    EXPECT_EQ(dw.flow.Count("GoToLose"), c.gameOver ? 1 : 0) << c.cards.size();
  }
}

TEST_F(DyingTest, SpawningIsImmuneThroughoutAndDropsTheSuperFlag) {
  AnimatorController* a = hero->Animator();
  Core::Character::AnimatorController::SetSuperUsed(true);
  a->Reset(false);
  w.tw.Step(2);
  ASSERT_EQ(StateOf(hero), "Spawn");
  EXPECT_FALSE(Core::Character::AnimatorController::SuperUsed());
  for (int i = 0; i < 20 && StateOf(hero) == "Spawn"; ++i) {
    EXPECT_TRUE(hero->IsImmune());
    w.tw.Step(1);
  }
}

TEST_F(DyingTest, WinAndLosePosesKeepTheUnitImmune) {
  for (bool win : {true, false}) {
    DeathWorld dw;
    Unit* h = dw.SpawnMortal("Vava", {0, 0, 2}, 1);
    (win ? h->Animator()->Win : h->Animator()->Lose) = true;
    dw.tw.Step(3);
    EXPECT_EQ(StateOf(h), win ? "Win" : "Lose");
    dw.tw.StepSeconds(1);
    EXPECT_TRUE(h->IsImmune());
  }
}

}  // namespace
