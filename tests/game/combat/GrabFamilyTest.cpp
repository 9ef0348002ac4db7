// Grab, sub-attack and hit-selection modules on real fighters and their own grab handlers:
// grabs on hit, after a hit and at the start (no turn of the victim before the hold counts, a
// holder taken by such a grab letting go of its own victim), the grab-hit limit, delayed
// sub-attacks, a held enemy's chosen reaction, shown object groups, synced victim animations,
// the hp cost and the charged-hit count.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/serialization/Json.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Controller.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/CharacterGOActivator.h"
#include "game/combat/GrabModules.h"
#include "game/combat/MotionModules.h"
#include "game/combat/SubAttackModules.h"
#include "tests/game/combat/ArenaFixtures.h"

using namespace CombatTesting;
using Core::GrappleAnimationVariant;

namespace {

struct Grabs : Arena {
  Core::GrappleHandler* heroHands = Hands(hero);
  Core::GrappleHandler* zombieHands = Hands(enemy);
  using Arena::Arena;
  bool Holds() const { return heroHands->GrappledEnemy() == zombieHands && zombieHands->IsGrappled(); }
  /// The hero takes hold of the zombie as its grab state does once it has it as its candidate;
  /// both animators go on into their holding and held poses.
  void HoldZombie() {
    heroHands->SetEnemyToGrapple(zombieHands);
    heroHands->GrappleEnemy(0, true, GrappleAnimationVariant::Variant1, true);
    w.tw.Step(3);
    ASSERT_TRUE(Holds());
  }
  /// A brute beside the hero, facing it; its mind stays off.
  Unit* Brute(float x = 0.8f) {
    Unit* b = w.Spawn("Brute", {x, 0, 2}, 2, 2);
    if (auto* tree = b->GetComponent<Engine::BT::BehaviorTree>()) tree->SetEnabled(false);
    w.SettleSpawn(b);
    b->MyController()->SetEnabled(false);
    b->MyCharacterMovement()->ForceFlipToLeft();
    w.tw.Step(2);
    return b;
  }
};

TEST(GrabFamilyTest, GrabOnHitAsksTheAttackersHandlerAboutTheVictims) {
  // The brute takes hold of the hero it strikes; the hero's strike on a zombie is refused, as a
  // zombie's handler takes part in no hold as a taker, unless forced.
  struct Case {
    bool bruteAttacks, force, softImmune;
    bool grabbed;
  };
  for (const Case& c : {Case{true, false, false, true}, Case{false, false, false, false}, Case{false, true, false, true},
                        Case{false, true, true, false}}) {
    SCOPED_TRACE(c.bruteAttacks * 100 + c.force * 10 + c.softImmune);
    Grabs g(c.bruteAttacks ? 6.f : 0.8f);
    Unit* attacker = c.bruteAttacks ? g.Brute() : g.hero;
    Unit* victim = c.bruteAttacks ? g.hero : g.enemy;
    Core::GrappleHandler* mine = Hands(attacker);
    Core::GrappleHandler* theirs = Hands(victim);
    auto grab = Module<Core::Attacks::GrabOnHit>();
    grab->force = c.force;
    grab->releaseAtTheEnd = true;
    grab->variant = GrappleAnimationVariant::Variant3;
    if (c.softImmune) victim->SetImmune(5);  // a standing sprite is tall: the blow is soft
    auto* combat = attacker->GetComponent<UnitCombat>();
    auto* victimCombat = victim->GetComponent<UnitCombat>();
    g.Begin(attacker, Arena::Attack(1, grab));
    // Looked at in the frame of the blow: the fixture's attack is no animator state, so a hero
    // would take its fresh candidate into its own grab state a frame later.
    combat->MyAttackDealer()->EnableAttackCollider(0.05f);
    g.w.tw.StepUntil([&] { return mine->IsGrappling() || victimCombat->ShowsHit(); }, 5);
    const bool holds = mine->GrappledEnemy() == theirs && theirs->IsGrappled();
    EXPECT_EQ(holds, c.grabbed);
    if (!c.grabbed) continue;
    EXPECT_EQ(theirs->variant, GrappleAnimationVariant::Variant3);
    EXPECT_EQ(theirs->LiveAttackers(), std::vector<Core::GrappleHandler*>{mine});
    g.End(attacker);
    EXPECT_FALSE(mine->IsGrappling()) << "released at the end";
    EXPECT_FALSE(theirs->IsPredictedTobeGrappled());
  }
}

TEST(GrabFamilyTest, GrabOnHitFreesTheVictimFromItsHoldersFirst) {
  for (bool breakFirst : {true, false}) {
    SCOPED_TRACE(breakFirst);
    Grabs g;
    // A second hero on the zombie's far side holds it already.
    Unit* other = g.w.Spawn("Vava", {1.6f, 0, 2}, 1, 0);
    other->MyCharacterMovement()->ForceFlipToLeft();
    g.w.tw.Step(2);
    Core::GrappleHandler* otherHands = Hands(other);
    otherHands->SetEnemyToGrapple(g.zombieHands);
    otherHands->GrappleEnemy(0, false, GrappleAnimationVariant::Variant1, true);
    ASSERT_EQ(otherHands->GrappledEnemy(), g.zombieHands);
    auto grab = Module<Core::Attacks::GrabOnHit>();
    grab->force = true;
    grab->breakGrappleFirst = breakFirst;
    g.Swing(g.heroCombat, Arena::Attack(1, grab), 3);
    EXPECT_EQ(g.heroHands->GrappledEnemy(), g.zombieHands);
    EXPECT_EQ(otherHands->IsGrappling(), !breakFirst);
  }
}

TEST(GrabFamilyTest, GrabAfterHitOnlyFromAnAttackAndTurnsTheHeldUnit) {
  auto grab = Module<Core::GrabAfterHit>();
  grab->flipDefenderSpriteTowardAttacker = true;
  {
    Grabs g;  // a bare hitbox swing is no attack state
    g.Swing(g.heroCombat, Arena::Attack(1, grab), 3);
    EXPECT_FALSE(g.Holds());
  }
  Grabs g;
  g.enemy->MyCharacterMovement()->ForceFlipToRight();
  g.Begin(g.hero, Arena::Attack(1, grab));
  g.Swing(g.heroCombat, g.heroCombat->MyAttackDealer()->AttackConfig(), 3);
  ASSERT_EQ(g.heroHands->GrappledEnemy(), g.zombieHands);
  EXPECT_LT(g.enemy->MyCharacterMovement()->currentVisualDirection.x, 0) << "faces the hero";
  EXPECT_FALSE(g.zombieHands->IsGrappled()) << "not instant: held after the start delay";
  g.w.tw.StepSeconds(0.15);
  EXPECT_TRUE(g.Holds());
}

TEST(GrabFamilyTest, GrabAfterHitTakesNoVictimFromTheBossJump) {
  for (const char* state : {"Attack", "Boss Jump"}) {
    SCOPED_TRACE(state);
    Arena a;
    // A boss standing where the hero is and facing the zombie.
    Unit* boss = a.ZombieBoss(a.hero->transform()->position(), 1);
    Engine::DestroyImmediate(a.hero->gameObject());
    ASSERT_TRUE(boss);
    auto* bossCombat = boss->GetComponent<UnitCombat>();
    auto* bossHands = boss->GetComponentInChildren<Core::GrappleHandler>(true);
    auto* zombieHands = a.enemy->GetComponentInChildren<Core::GrappleHandler>(true);
    ASSERT_TRUE(bossCombat && bossHands && zombieHands);
    ASSERT_NE(boss->Animator()->States().GetState(0, Engine::StringToHash("Boss Jump")), nullptr);
    auto cfg = Arena::Attack(1, Module<Core::GrabAfterHit>());
    Core::Character::RunningAnimOptimize record{state};
    record.AttackConfig = cfg;
    record.OnStateEnter(boss, 0);
    a.Swing(bossCombat, cfg, 3);
    EXPECT_EQ(bossHands->GrappledEnemy() == zombieHands, std::string(state) == "Attack");
  }
}

TEST(GrabFamilyTest, GrabOnStartTakesTheCandidateAndLetsGoOnHit) {
  auto grab = Module<Core::GrabOnStart>();
  grab->releaseAtHit = true;
  Grabs g(6.f);
  Unit* brute = g.Brute();
  Core::GrappleHandler* bruteHands = Hands(brute);
  auto* bruteCombat = brute->GetComponent<UnitCombat>();
  auto holds = [&] { return bruteHands->GrappledEnemy() == g.heroHands && g.heroHands->IsPredictedTobeGrappled(); };
  g.Begin(brute, Arena::Attack(1, grab));
  EXPECT_FALSE(holds()) << "no candidate";
  g.End(brute);
  bruteHands->SetEnemyToGrapple(g.heroHands);
  g.Begin(brute, Arena::Attack(1, grab));
  EXPECT_TRUE(holds());
  g.w.tw.StepSeconds(0.15);  // the candidate is spent: the brute's own grab state cannot take it again
  g.Swing(bruteCombat, bruteCombat->MyAttackDealer()->AttackConfig(), 4);
  EXPECT_FALSE(holds()) << "let go on the hit";
  g.End(brute);

  // The hero's fresh zombie candidate is turned down: asked as the taker, a zombie takes nobody.
  g.w.tw.StepSeconds(0.5);
  g.heroHands->SetEnemyToGrapple(g.zombieHands);
  ASSERT_EQ(g.heroHands->EnemyToGrapple(), g.zombieHands);
  g.Begin(g.hero, Arena::Attack(1, grab));
  EXPECT_FALSE(g.heroHands->IsGrappling());
}

// A grab that is not instant forces no facing on its victim until the hold counts: neither the
// grab nor a renewal within the start delay turns the hero; a renewal after it does.
TEST(GrabFamilyTest, AVictimIsNotTurnedDuringTheStartDelay) {
  struct Case {
    float renewAfter;
    bool turned;
  } cases[] = {{0.05f, false}, {0.2f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renewAfter);
    Grabs g(6.f);
    Unit* brute = g.Brute();  // facing the hero
    // Its holding state turns its victim on entry by itself; here only the hold's own rule does.
    brute->MyAnimator()->SetEnabled(false);
    g.hero->MyCharacterMovement()->ForceFlipToLeft();  // its back to the brute
    g.w.tw.Step(2);
    Core::GrappleHandler* bruteHands = Hands(brute);
    bruteHands->SetEnemyToGrapple(g.heroHands);
    g.Begin(brute, Arena::Attack(1, Module<Core::GrabOnStart>()));
    ASSERT_EQ(bruteHands->GrappledEnemy(), g.heroHands);
    EXPECT_FALSE(g.heroHands->IsGrappled());
    EXPECT_TRUE(g.hero->MyCharacterVisual()->LooksLeft()) << "not turned by the grab";
    g.w.tw.StepSeconds(c.renewAfter);
    ASSERT_EQ(g.heroHands->IsGrappled(), c.turned);
    bruteHands->GrappleEnemy(0, true, GrappleAnimationVariant::Variant1, false);  // as a grab module renews it
    EXPECT_EQ(g.hero->MyCharacterVisual()->LooksLeft(), !c.turned);
  }
}

// Held and holding at once lasts no frame: a hero holding a zombie lets go of it when the
// brute's grab takes the hero, and a hero that takes the zombie during the brute's start delay
// lets go late in the frame its own hold starts to count.
TEST(GrabFamilyTest, AHolderThatIsHeldLetsGoOfItsVictimInTheSameFrame) {
  for (bool holdsFirst : {true, false}) {
    SCOPED_TRACE(holdsFirst ? "held while holding" : "holding when its hold starts");
    Grabs g;
    Unit* brute = g.Brute(-0.8f);
    brute->MyCharacterMovement()->ForceFlipToRight();
    Core::GrappleHandler* bruteHands = Hands(brute);
    auto bruteGrabs = [&] {
      bruteHands->SetEnemyToGrapple(g.heroHands);
      g.Begin(brute, g.Load("Brute_Grab"));
      ASSERT_EQ(bruteHands->GrappledEnemy(), g.heroHands);
    };
    if (holdsFirst) {
      g.HoldZombie();
      bruteGrabs();
      EXPECT_FALSE(g.heroHands->IsGrappling()) << "let go at once";
    } else {
      bruteGrabs();
      ASSERT_FALSE(g.heroHands->IsGrappled());
      g.heroHands->SetEnemyToGrapple(g.zombieHands);
      g.heroHands->GrappleEnemy(0, true, GrappleAnimationVariant::Variant1, false);
      ASSERT_TRUE(g.heroHands->IsGrappling()) << "not held yet, so it may take hold";
    }
    int both = 0;
    for (int f = 0; f < 20; ++f) {
      g.w.tw.Step(1);
      both += g.heroHands->IsGrappled() && g.heroHands->IsGrappling();
    }
    EXPECT_EQ(both, 0) << "frames ended held and holding";
    EXPECT_TRUE(g.heroHands->IsGrappled());
    EXPECT_FALSE(g.heroHands->IsGrappling());
    EXPECT_FALSE(g.zombieHands->IsPredictedTobeGrappled());
  }
}

// The third grab hit, or one that leaves the victim at 0 hp, ends the hold: the victim is let go
// with a push of (10, 15, 0), x turned by the way the hero looks.
TEST(GrabFamilyTest, TheLastGrabHitEndsTheHoldWithAPush) {
  struct Case {
    bool lethal, looksLeft;
  };
  for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.lethal ? "lethal hit" : "third hit") + (c.looksLeft ? ", looking left" : ", looking right"));
    Grabs g(c.looksLeft ? -0.8f : 0.8f);
    if (c.looksLeft) g.hero->MyCharacterMovement()->ForceFlipToLeft();
    g.w.tw.Step(2);
    g.HoldZombie();
    auto limit = Module<Core::LimitGrabHits>();
    limit->pushDelay = 0.1f;  // a window in which the victim is still held after the last hit
    const int hits = c.lethal ? 2 : 3;
    if (c.lethal) g.enemy->MyStats()->hp = 0.15f;  // the second hit of 0.1 leaves it below 0
    Core::AttackDealer* dealer = g.heroCombat->MyAttackDealer();
    for (int hit = 1; hit <= hits; ++hit) {
      SCOPED_TRACE(hit);
      EXPECT_FALSE(limit->ShouldStopGrapple(dealer, g.enemyCombat));
      dealer->SetIsCriticalDamage(hit == hits);
      const double end0 = g.zombieHands->breakFromGrappleTime;
      g.Swing(g.heroCombat, Arena::Attack(0.1f, limit), 2);
      EXPECT_EQ(g.zombieHands->RecivedHits(), hit) << "each grab hit counts";
      EXPECT_GT(g.zombieHands->breakFromGrappleTime, end0) << "and renews the hold";
      EXPECT_TRUE(g.enemy->IsGrabImmune());
      if (hit < hits) g.w.tw.StepSeconds(0.25);  // past the re-hit cooldown
    }
    EXPECT_TRUE(g.Holds()) << "let go after the push's delay";
    EXPECT_TRUE(limit->ShouldStopGrapple(dealer, g.enemyCombat));
    EXPECT_FALSE(dealer->IsCriticalDamage()) << "the limit's hit clears the critical";
    // The push's velocity as it starts, before a frame of gravity and friction has passed.
    std::optional<Engine::Vector3> push;
    for (int f = 0; f < 12 && !push; ++f) {
      g.w.tw.Step(1);
      if (const auto& m = g.enemy->MyCharacterMovement()->speedInstance; m.Active) push = m.Velocity();
    }
    EXPECT_FALSE(g.Holds());
    EXPECT_FALSE(limit->ShouldStopGrapple(dealer, g.enemyCombat)) << "no longer held";
    ASSERT_TRUE(push);
    EXPECT_EQ(*push, (Engine::Vector3{c.looksLeft ? -10.f : 10.f, 15, 0}));
    g.w.tw.StepSeconds(0.2);
    const float dx = g.EnemyX() - (c.looksLeft ? -0.8f : 0.8f);
    EXPECT_GT(c.looksLeft ? -dx : dx, 0.5f) << "pushed away from the hero";
  }
}

TEST(GrabFamilyTest, TheLastGrabHitPlaysTheLimitsOwnReaction) {
  Grabs g;
  g.HoldZombie();
  auto limit = Module<Core::LimitGrabHits>();
  limit->hitTrigger = {Core::HitTrigger::HitSelect::GrabThrowHit, Core::HitTrigger::HitVariant::Variant2};
  auto cfg = Arena::Attack(0.1f, limit);
  cfg->CoreModule()->getHitTrigger = {{Core::HitTrigger::HitSelect::DefaultHit, Core::HitTrigger::HitVariant::Variant1}};
  const int drawn = cfg->CoreModule()->getHitTrigger[0].Trigger();
  std::vector<int> seen;
  for (int hit = 1; hit <= 3; ++hit) {
    g.Swing(g.heroCombat, cfg, 2);
    seen.push_back(g.enemy->Animator()->LastHitSelectValue);
    g.w.tw.StepSeconds(0.25);
  }
  EXPECT_EQ(seen, (std::vector<int>{drawn, drawn, limit->hitTrigger.Trigger()}));
}

TEST(GrabFamilyTest, ADelayedSubAttackLandsLater) {
  auto sub = Arena::Attack(6);
  auto delayed = Module<Core::Attacks::DelayedSubAttack>();
  delayed->SubAttack = sub;
  delayed->delay = 0.3f;
  Arena a;
  const float hp0 = a.enemy->MyStats()->hp;
  a.Swing(a.heroCombat, Arena::Attack(1, delayed), 3);
  const float afterHit = a.enemy->MyStats()->hp;
  EXPECT_NEAR(hp0 - afterHit, 1, 0.51f);
  a.w.tw.StepSeconds(0.2);
  EXPECT_EQ(a.enemy->MyStats()->hp, afterHit) << "not yet";
  a.w.tw.StepSeconds(0.2);
  EXPECT_NEAR(afterHit - a.enemy->MyStats()->hp, 6, 3.01f) << "the sub-attack's own damage";
  ASSERT_TRUE(a.enemyCombat->enemyAttackInstance);
  EXPECT_EQ(a.enemyCombat->enemyAttackInstance->AttackConfig(), sub);

  // Without a sub-attack: one log line, nothing else.
  Engine::Log::Clear();
  auto empty = Module<Core::Attacks::DelayedSubAttack>();
  a.w.tw.StepSeconds(1);
  const float hp1 = a.enemy->MyStats()->hp;
  a.Swing(a.heroCombat, Arena::Attack(0, empty), 3);
  a.Begin(a.hero, Arena::Attack(0, empty));
  a.End(a.hero);
  a.w.tw.StepSeconds(0.5);
  EXPECT_EQ(a.enemy->MyStats()->hp, hp1);
  EXPECT_EQ(std::count_if(Engine::Log::Entries().begin(), Engine::Log::Entries().end(),
                          [](auto& e) { return e.text.find("DelayedSubAttack") != std::string::npos; }),
            1);
}

// The hooks of an attack: which ran, with what unit or dealer, and when.
struct HookLog : Core::AttackConfigModule,
                 Core::IOnAttackStart,
                 Core::IOnSetCollider,
                 Core::IOnAttackEnd,
                 Core::IOnAttackHit {
  struct Call {
    std::string hook;
    const void* with;
    double at;
  };
  std::vector<Call> calls;
  void OnAttackStart(Core::ICombatUnit* u) override { calls.push_back({"start", u, Engine::Time::time()}); }
  void OnSetCollider(Core::AttackDealer* d) override { calls.push_back({"set-collider", d, Engine::Time::time()}); }
  void OnAttackEnd(Core::ICombatUnit* u) override { calls.push_back({"end", u, Engine::Time::time()}); }
  void OnAttackHit(Core::AttackDealer* d, Core::ICombatUnit*) override {
    calls.push_back({"hit", d, Engine::Time::time()});
  }
  const Call* First(const std::string& hook) const {
    for (const Call& c : calls)
      if (c.hook == hook) return &c;
    return nullptr;
  }
};

TEST(GrabFamilyTest, ADelayedSubAttackRunsEachRouteAfterItsDelayAndNeverAtOnce) {
  struct Case {
    std::string route;
    float delay;
  };
  const std::vector<Case> cases = {{"start", 0.3f}, {"set-collider", 0.3f}, {"end", 0.3f}, {"hit", 0.3f},
                                   {"start", 0},    {"set-collider", 0},    {"end", 0},    {"hit", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route + " after " + std::to_string(c.delay));
    Arena a;
    auto attackLog = Module<HookLog>(), subLog = Module<HookLog>();
    auto delayed = Module<Core::Attacks::DelayedSubAttack>();
    delayed->SubAttack = Arena::Attack(6, subLog);
    delayed->delay = c.delay;
    // The attack's own log comes first: it sees each hook fire before the delayed module acts.
    auto cfg = Arena::Attack(1, attackLog, delayed);
    if (c.route == "hit") {
      a.Swing(a.heroCombat, cfg, 2);
    } else if (c.route == "set-collider") {
      a.heroCombat->MyAttackDealer()->SetAttackConfig(cfg);
      a.ClipEvent(a.hero, 2);
    } else {
      a.Begin(a.hero, cfg);
      if (c.route == "end") a.End(a.hero);
    }
    a.w.tw.StepSeconds(c.delay + 0.1);
    const double frame = Engine::Time::deltaTime();
    const HookLog::Call* fired = attackLog->First(c.route);
    const HookLog::Call* sub = subLog->First(c.route);
    ASSERT_TRUE(fired) << "the attack's hook ran";
    ASSERT_TRUE(sub) << "and its sub-attack's";
    EXPECT_EQ(sub->with, fired->with) << "with the unit or dealer the attack's hook had";
    const double wait = std::max<double>(c.delay, frame);
    EXPECT_GE(sub->at - fired->at, wait - 1e-4) << "a zero delay still waits a frame";
    EXPECT_LE(sub->at - fired->at, wait + 1.5 * frame);
    if (c.route == "hit") {
      ASSERT_TRUE(a.enemyCombat->enemyAttackInstance);
      EXPECT_EQ(a.enemyCombat->enemyAttackInstance->AttackConfig(), delayed->SubAttack) << "the sub-hit's record";
    }
  }
}

TEST(GrabFamilyTest, HitSelectOnStartMakesTheHeldEnemyReact) {
  auto select = Module<Core::Attacks::HitSelectOnStart>();
  select->trigger = {Core::HitTrigger::HitSelect::GrabThrowHit, Core::HitTrigger::HitVariant::Variant3};
  Grabs g;
  g.Begin(g.hero, Arena::Attack(0, select));
  g.w.tw.Step(2);
  EXPECT_FALSE(g.enemyCombat->ShowsHit()) << "nobody held: nothing";
  g.End(g.hero);
  g.HoldZombie();
  g.Begin(g.hero, Arena::Attack(0, select));
  g.w.tw.Step(2);
  EXPECT_TRUE(g.enemyCombat->ShowsHit());
  EXPECT_EQ(g.enemy->Animator()->LastHitSelectValue, 602);
}

// Each group the hero's own activator knows shows for the attack and goes with its end.
TEST(GrabFamilyTest, ActivateGOShowsTheGroupForTheAttack) {
  for (const char* group : {"characters/common/StunA.json", "effects/VavaGrabAttack.json"}) {
    SCOPED_TRACE(group);
    Arena a;
    auto* activator = a.hero->MyGOActivator();
    ASSERT_TRUE(activator);
    auto key = Engine::AssetDatabase::Of(a.w.tw.world()).Load<Engine::DataAsset>(group);
    Engine::GameObject* shown = activator->GetTargetOf(key);
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->activeSelf());
    auto show = Module<Core::Attacks::ActivateGO>();
    show->GOActivationKey = key;
    a.Begin(a.hero, Arena::Attack(0, show));
    EXPECT_TRUE(activator->IsActive(key));
    EXPECT_TRUE(shown->activeSelf());
    a.End(a.hero);
    EXPECT_FALSE(activator->IsActive(key));
    EXPECT_FALSE(shown->activeSelf());
  }
}

TEST(GrabFamilyTest, ReduceHpOnHitCostsOncePerAttackAndUser) {
  auto cost = Module<Core::ReduceHpOnHit>();
  Arena a(0.8f, 42, ::Difficulty::Medium);  // Medium's cost factor is 1
  Unit* hero2 = a.w.Spawn("Vava", {10, 0, 2}, 1, 0);
  a.w.SettleSpawn(a.w.Spawn("Zombie", {10.8f, 0, 2}, 2, 2));
  auto* hero2Combat = hero2->GetComponent<UnitCombat>();
  a.hero->MyStats()->hp = 5;
  hero2->MyStats()->hp = 30;
  auto cfg = Arena::Attack(0.1f, cost);
  a.Begin(a.hero, cfg);
  a.Swing(a.heroCombat, cfg, 3);
  EXPECT_EQ(a.hero->MyStats()->hp, 1) << "never below 1";
  hero2Combat->MyAttackDealer()->SetAttackConfig(cfg);
  hero2Combat->MyAttackDealer()->EnableAttackCollider(0.05f);
  a.w.tw.Step(3);
  EXPECT_NEAR(hero2->MyStats()->hp, 30 - 11, 0.01f) << "another user pays its own cost";
  EXPECT_EQ(a.services.supers, 2);
  a.End(a.hero);
}

TEST(GrabFamilyTest, ReduceHpOnHitCostsOnceForTwoHitsOfOneAttack) {
  auto cost = Module<Core::ReduceHpOnHit>();
  Arena a;
  a.hero->MyStats()->hp = 50;
  auto cfg = Arena::Attack(0.1f, cost);
  a.Begin(a.hero, cfg);
  a.Swing(a.heroCombat, cfg, 3);
  ASSERT_NEAR(a.hero->MyStats()->hp, 50 - 11, 0.01f);
  a.w.tw.StepSeconds(0.3);  // past the re-hit cooldown
  const float before = a.enemy->MyStats()->hp;
  a.Swing(a.heroCombat, cfg, 3);
  ASSERT_LT(a.enemy->MyStats()->hp, before) << "the second hit of the attack landed";
  EXPECT_NEAR(a.hero->MyStats()->hp, 50 - 11, 0.01f) << "one cost per attack";
  a.End(a.hero);
  a.w.tw.StepSeconds(0.3);
  a.Begin(a.hero, cfg);
  a.Swing(a.heroCombat, cfg, 3);
  EXPECT_NEAR(a.hero->MyStats()->hp, 50 - 22, 0.01f) << "the next attack pays again";
  a.End(a.hero);
}

TEST(GrabFamilyTest, SyncAnimationNormalizedTimeCatchesTheVictimUpWithTheAttacker) {
  struct Case {
    bool held, onlyIfGrabbed, softImmune;
    bool synced;
  };
  for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false}, Case{false, false, false, true},
                        Case{true, true, true, false}}) {
    SCOPED_TRACE(c.held * 100 + c.onlyIfGrabbed * 10 + c.softImmune);
    Grabs g;
    if (c.held) g.HoldZombie();
    if (c.softImmune) g.enemy->SetImmune(5);  // a standing sprite is tall: the blow is soft
    auto sync = Module<Core::SyncAnimationNormalizedTime>();
    sync->onlyIfGrabbed = c.onlyIfGrabbed;
    Engine::Animator* mine = g.hero->MyAnimator();
    Engine::Animator* theirs = g.enemy->MyAnimator();
    ASSERT_TRUE(mine && theirs);
    // The hero is well into its clip; the victim's hit starts from its beginning unless synced.
    mine->Play(mine->GetCurrentAnimatorStateInfo(0).nameHash, 0, 0.6f);
    const int idle = theirs->GetCurrentAnimatorStateInfo(0).nameHash;
    g.heroCombat->MyAttackDealer()->SetAttackConfig(Arena::Attack(0.1f, sync));
    g.heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
    g.w.tw.Step(4);  // the hit, then the synced time shows a frame later
    const float victimTime = theirs->GetCurrentAnimatorStateInfo(0).normalizedTime;
    if (!c.softImmune) {
      EXPECT_NE(theirs->GetCurrentAnimatorStateInfo(0).nameHash, idle) << "the victim plays its hit";
    }
    EXPECT_EQ(victimTime > 0.5f, c.synced) << "victim at " << victimTime;
  }
}

TEST(GrabFamilyTest, ChargeCounterCountsALandedAttack) {
  auto charge = Module<Core::Attacks::ChargeCounter>();
  Arena a;
  auto cfg = Arena::Attack(0.1f, charge);
  a.Begin(a.hero, cfg);
  a.End(a.hero);
  EXPECT_EQ(a.services.charged, 0);
  a.Begin(a.hero, cfg);
  a.Swing(a.heroCombat, cfg, 3);
  a.End(a.hero);
  EXPECT_EQ(a.services.charged, 1);
}

TEST(GrabFamilyTest, ChargeCounterStartsFromTheAuthoredFlag) {
  auto charge = Module<Core::Attacks::ChargeCounter>();
  Engine::Serialization::FromJson(*charge, R"({"didHit": true})");
  ASSERT_TRUE(charge->didHit);
  Arena a;
  auto cfg = Arena::Attack(0.1f, charge);
  a.Begin(a.hero, cfg);
  a.End(a.hero);
  EXPECT_EQ(a.services.charged, 1) << "a user's first use starts as landed";
  a.Begin(a.hero, cfg);
  a.End(a.hero);
  EXPECT_EQ(a.services.charged, 1) << "the flag clears at the end";
}

}  // namespace

// Which grab module of a brute's attack takes hold of the hero, and with which pose: each on its
// own, then the brute's authored grab, where the after-hit hold renews the on-hit one and keeps
// its pose.
TEST(GrabFamilyTest, EachGrabModuleOfABruteTakesHoldOfTheHero) {
  auto onStart = Module<Core::GrabOnStart>();
  onStart->variant = GrappleAnimationVariant::Variant3;
  auto onHit = Module<Core::Attacks::GrabOnHit>();
  onHit->force = true;
  onHit->variant = GrappleAnimationVariant::Variant2;
  auto afterHit = Module<Core::GrabAfterHit>();
  struct Case {
    const char* name;
    std::shared_ptr<Core::AttackConfig> attack;
    bool heldAtStart, heldInTheFrameOfTheHit;
    GrappleAnimationVariant variant;
  };
  Grabs loader;
  const Case cases[] = {
      {"GrabOnStart", Arena::Attack(1, onStart), true, false, GrappleAnimationVariant::Variant3},
      {"GrabOnHit", Arena::Attack(1, onHit), false, true, GrappleAnimationVariant::Variant2},
      {"GrabAfterHit", Arena::Attack(1, afterHit), false, false, GrappleAnimationVariant::Variant1},
      {"Brute_Grab", loader.Load("Brute_Grab"), false, true, GrappleAnimationVariant::Variant2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grabs g(6.f);
    Unit* brute = g.Brute();
    Core::GrappleHandler* bruteHands = Hands(brute);
    auto* bruteCombat = brute->GetComponent<UnitCombat>();
    auto* heroCombat = g.heroCombat;
    // A candidate before the attack, as a chase hands it over, for the start grab alone; the
    // brute's own grab strikes without one.
    if (c.heldAtStart) bruteHands->SetEnemyToGrapple(g.heroHands);
    g.Begin(brute, c.attack);
    EXPECT_EQ(bruteHands->GrappledEnemy() == g.heroHands, c.heldAtStart);
    if (c.heldAtStart) g.w.tw.StepSeconds(0.15);  // the start hold counts before the blow
    bruteCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
    g.w.tw.StepUntil([&] { return heroCombat->ShowsHit(); }, 5);
    ASSERT_EQ(bruteHands->GrappledEnemy(), g.heroHands);
    EXPECT_EQ(g.heroHands->IsGrappled(), c.heldAtStart || c.heldInTheFrameOfTheHit);
    EXPECT_EQ(g.heroHands->variant, c.variant);
    g.w.tw.StepSeconds(0.2);
    EXPECT_TRUE(g.heroHands->IsGrappled());
  }
}

// The same knock-back and grab in either order, looked at in the frame of the blow: a grab after
// the knock-back holds the flung hero; a knock-back after the grab breaks the fresh hold.
TEST(GrabFamilyTest, AKnockBackBeforeOrAfterTheGrab) {
  auto knock = Module<Core::Throwback>();
  knock->throwbackVelocity = {4, 3, 0};
  knock->throwbackDuration = 0.8f;
  knock->throwbackGravityMultipler = 1;
  auto grab = Module<Core::Attacks::GrabOnHit>();
  grab->force = true;
  for (bool grabLast : {true, false}) {
    SCOPED_TRACE(grabLast ? "Throwback, GrabOnHit" : "GrabOnHit, Throwback");
    Grabs g(6.f);
    Unit* brute = g.Brute();
    Core::GrappleHandler* bruteHands = Hands(brute);
    auto attack = grabLast ? Arena::Attack(1, knock, grab) : Arena::Attack(1, grab, knock);
    g.Begin(brute, attack);
    auto* dealer = brute->GetComponent<UnitCombat>()->MyAttackDealer();
    dealer->SetAttackConfig(attack);
    dealer->EnableAttackCollider(0.05f);
    ASSERT_TRUE(g.w.tw.StepUntil([&] { return g.heroCombat->ShowsHit(); }, 5));
    EXPECT_EQ(bruteHands->GrappledEnemy() == g.heroHands && g.heroHands->IsGrappled(), grabLast);
  }
}

// The grab-hit limit and a knock-back in either order, on a held zombie whose hold ends at this
// hit: a limit ahead of the knock-back still finds the hold, so the hit counts (the victim turns
// grab-immune, the critical is spent) and its push takes over from the knock-back two frames
// on; a knock-back ahead of it breaks the hold first, the limit finds nobody held and the victim
// flies off with the knock-back alone.
TEST(GrabFamilyTest, TheGrabHitLimitBeforeOrAfterAKnockBack) {
  auto knock = Module<Core::Throwback>();
  knock->throwbackVelocity = {4, 3, 0};
  knock->throwbackDuration = 0.8f;
  knock->throwbackGravityMultipler = 1;
  auto limit = Module<Core::LimitGrabHits>();
  limit->hitsLimit = 1;
  struct Case {
    bool limitFirst;
    bool grabImmune, critical;
    float rise;  // the victim's highest upward speed over the next frames
  };
  for (const Case& c : {Case{true, true, false, 15}, Case{false, false, true, 3}}) {
    SCOPED_TRACE(c.limitFirst ? "LimitGrabHits, Throwback" : "Throwback, LimitGrabHits");
    Grabs g;
    g.HoldZombie();
    ASSERT_FALSE(g.enemy->IsGrabImmune());
    Core::AttackDealer* dealer = g.heroCombat->MyAttackDealer();
    dealer->SetIsCriticalDamage(true);
    dealer->SetAttackConfig(c.limitFirst ? Arena::Attack(0.1f, limit, knock) : Arena::Attack(0.1f, knock, limit));
    dealer->EnableAttackCollider(0.05f);
    ASSERT_TRUE(g.w.tw.StepUntil([&] { return g.enemyCombat->ShowsHit(); }, 5));
    EXPECT_FALSE(g.Holds()) << "the knock-back breaks the hold either way";
    EXPECT_EQ(g.enemy->IsGrabImmune(), c.grabImmune);
    EXPECT_EQ(dealer->IsCriticalDamage(), c.critical);
    float rise = 0;
    for (int f = 0; f < 6; ++f) {
      if (const auto& m = g.enemy->MyCharacterMovement()->speedInstance; m.Active) rise = std::max(rise, m.Velocity().y);
      g.w.tw.Step(1);
    }
    EXPECT_NEAR(rise, c.rise, 0.35f);
    EXPECT_FALSE(g.Holds());
  }
}
