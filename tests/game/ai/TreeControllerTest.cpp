#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/StringHash.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Waits.h"
#include "engine/time/Time.h"

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTree.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AntiOverlap.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/CustomBehaviourManager.h"
#include "game/ai/CustomCooldown.h"
#include "game/ai/GatherInfo.h"
#include "game/ai/SimpleAction.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/serialization/Json.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/SideRunningDoubleTap.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/SetCollider.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::AI::AIInfoGatherer;
using Core::AI::BehaviourTreeAIController;

namespace {

// A tree task that walks right, asking the unit's controller as a player's stick would.
class WalkRight : public Core::AI::SimpleAction {
 public:
  TaskStatus OnUpdate() override {
    if (BehaviourTreeAIController* c = myController.Get()) c->AddDirection({1, 0});
    return TaskStatus::Running;
  }
};
ENGINE_REGISTER_CLASS(WalkRight, "Tests.WalkRight");

BehaviourTreeAIController* BT(Unit* u) { return dynamic_cast<BehaviourTreeAIController*>(u->MyController()); }

// A stage slice: the test stage's bounds and cast, a tick manager, and lookouts that think with
// the "Lookout" tree.
struct TreeWorld : UnitWorld {
  TestStageCast& cast = Provide<TestStageCast>("Cast");
  StageBounds& bounds = Provide<StageBounds>("Bounds");
  Core::AI::CustomBehaviourManager& ticks = Provide<Core::AI::CustomBehaviourManager>("AI");
  Unit* Lookout(Engine::Vector3 at, const char* path = "tests/ai/LookoutZombie.template.json") {
    auto t = Engine::AssetDatabase::Of(tw.world()).Load<Core::Character::CharacterTemplate>(path);
    Unit* u = t ? t->Instantiate(tw.world(), at, 2) : nullptr;
    if (u) cast.enemies.emplace_back(u);
    return u;
  }
  Unit* Hero(Engine::Vector3 at) {
    Unit* u = Spawn("Vava", at, 1, 0);
    cast.players.emplace_back(u);
    return u;
  }
};

TEST(TreeController, AtItsFirstFrameItTakesOverRunningAndBindsTheTree) {
  TreeWorld w;
  Unit* z = w.Lookout({0, 0, 2});
  w.Hero({4, 0, 2});
  ASSERT_TRUE(z && BT(z));
  w.tw.Step(2);
  BehaviourTreeAIController* c = BT(z);
  EXPECT_NE(dynamic_cast<Core::Character::AIRunning*>(c->Running()), nullptr);
  ASSERT_NE(c->behaviorTree.Get(), nullptr);
  EXPECT_EQ(c->aiInfoGatherer->unit.Get(), z);
  EXPECT_FLOAT_EQ(c->InfoGatherer()->Agression, 0.4f) << "the zombie's enemy stats";
  c->SetRunning(true);
  EXPECT_TRUE(c->Running()->IsRunning());
  w.tw.StepSeconds(0.25);
  auto& tasks = c->behaviorTree->Tasks();
  ASSERT_EQ(tasks.size(), 4u);
  EXPECT_EQ(static_cast<Core::AI::GatherInfo*>(tasks[1])->myController.Get(), c) << "every task reaches the controller";
  // cooldown 1 - 0.4 x 0.5, one player.
  EXPECT_NEAR(static_cast<Core::AI::CustomCooldown*>(tasks[2])->Cooldown, 0.8f, 1e-5f);
}

TEST(TreeController, TheCooldownShrinksWithEachExtraPlayer) {
  const std::pair<int, float> cases[] = {{1, 0.8f}, {2, 0.8f * 0.75f}, {3, 0.8f * 0.5625f}, {4, 0.8f * 0.421875f}};
  for (const auto& [players, cooldown] : cases) {
    SCOPED_TRACE(players);
    TreeWorld w;
    Unit* z = w.Lookout({0, 0, 2});
    for (int i = 0; i < players; ++i) w.Hero({4.f + 1.5f * i, 0, 2});
    ASSERT_TRUE(z && BT(z));
    w.tw.Step(2);
    BT(z)->SetRunning(true);
    w.tw.StepSeconds(0.25);
    auto& tasks = BT(z)->behaviorTree->Tasks();
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(BT(z)->InfoGatherer()->TotalEnemies(), players);
    // cooldown 1 - 0.4 x 0.5, times 0.75 per player past the first.
    EXPECT_NEAR(static_cast<Core::AI::CustomCooldown*>(tasks[2])->Cooldown, cooldown, 1e-5f);
  }
}

TEST(TreeController, TheTreeMovesItsUnitOnlyThroughTheController) {
  TreeWorld w;
  Unit* z = w.Lookout({0, 0, 2});
  w.Hero({-6, 0, 2});
  ASSERT_TRUE(z && BT(z));
  auto walk = std::make_shared<Engine::BT::BehaviorTreeAsset>();
  ASSERT_EQ(Engine::Serialization::FromJson(*walk, R"({"root": {"type": "Tests.WalkRight"}})", "trees/Walk.json"), 0u);
  z->gameObject()->GetComponent<Engine::BT::BehaviorTree>()->behavior = walk;
  w.tw.Step(40);  // the spawn clip is over
  BehaviourTreeAIController* c = BT(z);
  int owner = 0;
  c->SetControllerBlocked(&owner, Core::Character::Controller::BlockMode::StartBlock);
  const float x0 = z->transform()->position().x;
  w.tw.StepSeconds(1);
  EXPECT_NEAR(z->transform()->position().x, x0, 0.05f) << "a blocked controller holds the tree's unit";
  c->SetControllerBlocked(&owner, Core::Character::Controller::BlockMode::StopBlock);
  w.tw.StepSeconds(1);
  EXPECT_GT(z->transform()->position().x, x0 + 0.5f) << "the same tree walks it once the block is lifted";
}

TEST(TreeController, TreesAreTickedTenTimesASecondAndOnlyWhileOn) {
  TreeWorld w;
  Unit* z = w.Lookout({0, 0, 2});
  w.Hero({3, 0, 2});
  w.tw.Step(2);
  auto& manager = Engine::BT::BehaviorManager::Of(w.tw.world());
  const uint64_t t0 = manager.TickCount();
  w.tw.StepSeconds(2);
  EXPECT_NEAR(static_cast<double>(manager.TickCount() - t0), 20, 1);
  EXPECT_TRUE(w.ticks.BehavioursEnabled());

  BehaviourTreeAIController* c = BT(z);
  EXPECT_TRUE(c->AIEnabled());
  c->SetAIEnabled(false);
  EXPECT_FALSE(c->behaviorTree->IsEnabled());
  const auto status = c->behaviorTree->Status();
  const float hp = z->MyStats()->hp;
  z->MyStats()->SetHP(hp - 5, true, false);
  w.tw.StepSeconds(1);
  EXPECT_EQ(c->behaviorTree->Status(), status);
  EXPECT_FLOAT_EQ(c->InfoGatherer()->RecentDamage(2), 5) << "facts are still gathered with the tree off";
}

TEST(TreeController, RestartSwitchesTheTreeOffForOneFrame) {
  TreeWorld w;
  Unit* z = w.Lookout({0, 0, 2});
  w.tw.Step(2);
  BehaviourTreeAIController* c = BT(z);
  c->StartRoutine(c->Restart());
  EXPECT_FALSE(c->AIEnabled());
  w.tw.Step(2);
  EXPECT_TRUE(c->AIEnabled());
}

TEST(TreeController, WithoutPlayersTheWalkStopsUnlessTheTreeIsOff) {
  for (bool treeOn : {true, false}) {
    SCOPED_TRACE(treeOn ? "tree on" : "tree off");
    TreeWorld w;
    Unit* z = w.Lookout({0, 0, 2});
    w.tw.Step(2);
    BehaviourTreeAIController* c = BT(z);
    c->SetAIEnabled(treeOn);
    c->GoToPosition(Engine::Vector3{10, 0, 2}, false, true, 5, 1, false, 0.3f);
    ASSERT_TRUE(c->IsGoToActive());
    w.tw.Step(8);  // a full turn of the only gatherer
    EXPECT_EQ(c->IsGoToActive(), !treeOn);
  }
}

TEST(TreeController, TheGatherersTakeTurns) {
  TreeWorld w;
  w.Hero({5, 0, 2});
  std::vector<Unit*> units;
  for (int i = 0; i < 4; ++i) units.push_back(w.Lookout({float(i), 0, 2}));
  w.tw.Step(3);
  // Over four cycles of six frames: one full update per unit per cycle, two frames with none.
  std::vector<int> updates(4, 0);
  int idle = 0;
  std::vector<bool> waiting(4);
  // The trees' own GatherInfo tasks ask in some of these frames too, after the controllers: they
  // add no update.
  auto& manager = Engine::BT::BehaviorManager::Of(w.tw.world());
  const uint64_t ticks = manager.TickCount();
  for (int i = 0; i < 4; ++i) waiting[i] = BT(units[i])->InfoGatherer()->waitForOtherGatherersBeforeNextTirgger;
  for (int f = 0; f < 24; ++f) {
    w.tw.Step();
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      const bool now = BT(units[i])->InfoGatherer()->waitForOtherGatherersBeforeNextTirgger;
      if (now && !waiting[i]) ++updates[i], ++n;
      waiting[i] = now;
    }
    EXPECT_LE(n, 1);
    idle += n == 0;
  }
  for (int u : updates) EXPECT_EQ(u, 4);
  EXPECT_EQ(idle, 8);
  EXPECT_GE(manager.TickCount() - ticks, 3u);
}

TEST(TreeController, TargetChoice) {
  struct Case {
    const char* what;
    Engine::Vector3 first, second;
    bool firstIsTarget;  // set as the current target before the update
    int allies;          // allies standing nearer the target, on the unit's side
    bool expectSecond;
    bool secondHit = false;  // the candidate is in a hit reaction
  } cases[] = {
      {"no target: the second of two players at once", {1, 0, 2}, {6, 0, 2}, false, 0, true},
      {"5 against 3, no ally near: kept", {5, 0, 2}, {-3, 0, 2}, true, 0, false},
      {"5 against 3, one ally near: switched", {5, 0, 2}, {-3, 0, 2}, true, 1, true},
      {"two allies near: a margin of -1, so a farther candidate wins", {5, 0, 2}, {-5.5f, 0, 2}, true, 2, true},
      {"... but not one farther than that", {5, 0, 2}, {-6.5f, 0, 2}, true, 2, false},
      {"5 against 3 with one ally near, but the 3 is being hit: kept", {5, 0, 2}, {-3, 0, 2}, true, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TreeWorld w;
    Unit* z = w.Lookout({0, 0, 2});
    Unit* a = w.Hero(c.first);
    Unit* b = w.Hero(c.second);
    w.tw.Step(40);  // spawn clips over, both idle
    AIInfoGatherer* g = BT(z)->InfoGatherer();
    g->Target = c.firstIsTarget ? a->transform() : nullptr;
    g->Enemy = c.firstIsTarget ? a : nullptr;
    g->AlliesNearbyTarget = c.allies;
    if (c.secondHit) b->Animator()->SetHit(100, 1, false, false);
    g->FindTarget(z->transform()->position());
    EXPECT_EQ(g->Enemy.Get(), c.expectSecond ? b : a);
    const Unit* want = c.expectSecond ? b : a;
    EXPECT_NEAR(g->DistanceToTarget.x, want->transform()->position().x, 1e-3f);
  }
}

TEST(TreeController, FlagsDamageAndThePositionTest) {
  TreeWorld w;
  Unit* z = w.Lookout({0, 0, -4});
  w.tw.Step(3);
  AIInfoGatherer* g = BT(z)->InfoGatherer();
  g->SetFlag("Dodge", 5);
  g->SetFlag("Dodge", 2);
  w.tw.StepSeconds(3);
  EXPECT_TRUE(g->GetFlag("Dodge")) << "the later expiry wins";
  g->SetFlag("Now", 0);
  EXPECT_FALSE(g->GetFlag("Now"));
  // ... yet its own frame's prune keeps it: the full update asked for in this frame (its turn has
  // come after a cleared cycle) drops only what expired before now.
  ASSERT_TRUE(w.tw.StepUntil([&] { return !g->waitForOtherGatherersBeforeNextTirgger; }, 10));
  g->SetFlag("Now", 0);
  g->GatherInfo(z->transform()->position());
  ASSERT_TRUE(g->waitForOtherGatherersBeforeNextTirgger) << "the full update ran";
  EXPECT_EQ(g->localFlags.count(Engine::StringToHash("Now")), 1u);
  AIInfoGatherer::SetGlobalFlag("Crowd", 1, z);
  EXPECT_TRUE(AIInfoGatherer::GetGlobalFlag("Crowd", z));
  AIInfoGatherer::ResetGlobalFlag("Crowd", z);
  EXPECT_FALSE(AIInfoGatherer::GetGlobalFlag("Crowd", z));
  EXPECT_EQ(g->RecentDamageInstances(100), 10) << "the first registration's zero entry and nine unwritten ones at 0 s";
  EXPECT_EQ(g->RecentDamageInstances(1), 0) << "all of them older than a second by now";
  EXPECT_EQ(g->RecentDamage(100), 0);

  // A place 1 unit inside the view's left edge is moved 1.75 in and fails.
  const float left = g->currentSection.first;
  Engine::Vector3 clamped;
  EXPECT_FALSE(g->IsPositionWithinCurrentSection({left + 1, 0, -3}, clamped));
  EXPECT_NEAR(clamped.x, left + 1.75f, 1e-4f);
  EXPECT_TRUE(g->IsPositionWithinCurrentSection({left + 3, 0, -3}, clamped));
  EXPECT_FALSE(g->IsPositionWithinCurrentSection({left + 3, 0, 2}, clamped)) << "depth kept within -9.5 .. -0.5";
}

TEST(TreeAntiOverlap, PushesOfTheFormula) {
  using Core::AI::TreeAntiOverlapPushes;
  // Same place: no push; one unit above: inside the test, no push.
  for (Engine::Vector3 other : {Engine::Vector3{0, 0, 0}, Engine::Vector3{0, 1, 0}}) {
    auto p = TreeAntiOverlapPushes({{0, 0, 0}, other}, {}, 0.1f);
    EXPECT_FLOAT_EQ(p[0].x + p[0].y + p[0].z, 0);
  }
  // At a player's depth and within 0.25 in x: pushed toward negative z by dt.
  auto p = TreeAntiOverlapPushes({{0, 0, -3}}, {{0.1f, 0, -3}}, 0.1f);
  EXPECT_FLOAT_EQ(p[0].z, -0.1f);
  // The largest push of one pair is about 1.28 dt (at 0.387 apart), not the 5 dt cap.
  float most = 0;
  for (float r = 0.01f; r <= 1; r += 0.001f) most = std::max(most, -TreeAntiOverlapPushes({{0, 0, 0}, {r, 0, 0}}, {}, 0.1f)[0].x);
  EXPECT_NEAR(most, 0.1f * 0.387f / std::pow(0.387f * 0.387f + 0.3f, 1.5f), 1e-3f);
  EXPECT_LT(most, 0.13f);
  // Pushes add up: four neighbours at that distance push one enemy past a single pair's bound.
  auto crowd = TreeAntiOverlapPushes({{0, 0, 0}, {0.387f, 0, 0}, {0.387f, 0, 0.01f}, {0.387f, 0, -0.01f}, {0.387f, 0, 0.02f}},
                                     {}, 0.1f);
  EXPECT_GT(-crowd[0].x, 4 * most * 0.99f);
}

Core::GrappleHandler* Hands(Unit* u) { return u->GetComponentInChildren<Core::GrappleHandler>(true); }

/// A hero standing `gap` to the right of `u` (to its left when `gap` is negative), facing it,
/// past its spawn.
Unit* HeroBeside(TreeWorld& w, Unit& u, float gap) {
  w.SettleSpawn(&u);
  Unit* hero = w.Hero(u.transform()->position() + Engine::Vector3{gap, 0, 0});
  w.SettleSpawn(hero);
  if (gap > 0)
    hero->MyCharacterMovement()->ForceFlipToLeft();
  else
    hero->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step();
  return hero;
}

/// `holder` takes hold of `victim` through its grapple handler, as a grabbing blow does.
void Grab(TreeWorld& w, Unit& holder, Unit& victim) {
  Core::GrappleHandler* mine = Hands(&holder);
  Core::GrappleHandler* theirs = Hands(&victim);
  ASSERT_TRUE(mine && theirs);
  ASSERT_TRUE(theirs->CanBeGrappled(mine));
  mine->SetEnemyToGrapple(theirs);
  mine->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, true);
  ASSERT_TRUE(w.tw.StepUntil([&] { return theirs->IsGrappled(); }, 30));
  w.tw.Step(10);  // pulled into place
}

TEST(TreeAntiOverlap, ThePassSkipsEnemiesItMayNotMove) {
  using HS = Core::HitTrigger::HitSelect;
  using HV = Core::HitTrigger::HitVariant;
  const char* lookout = "tests/ai/LookoutZombie.template.json";
  struct Case {
    const char* what;
    const char* enemy;  // the template of the enemy put in that state
    std::function<void(TreeWorld&, Unit&)> make;
    std::function<bool(Unit&)> holds;  // the state still holds when the pass is done
  } cases[] = {
      {"immune", lookout, [](TreeWorld&, Unit& u) { u.SetImmune(100); }, [](Unit& u) { return u.IsImmune(); }},
      {"its capsule off", lookout,
       [](TreeWorld&, Unit& u) { u.MyCharacterController()->SetEnabled(false); },
       [](Unit& u) { return !u.MyCharacterController()->IsEnabled(); }},
      // A soft hit: the reaction's flag without the knock-back of its clip, which would move it too.
      {"in a hit reaction", lookout,
       [](TreeWorld&, Unit& u) { u.Animator()->SetHit(100, 100, false, true); },
       [](Unit& u) { return u.Animator()->IsHit; }},
      // A real blow that drives it into the ground; measured once the immunity of its fall is
      // over. (The hit's flag stays up while it is stuck, as no hit state clears it.)
      {"lying in the ground", lookout,
       [](TreeWorld& w, Unit& u) {
         Unit* hero = HeroBeside(w, u, 0.8f);
         auto cfg = Core::AttackConfig::DullAttack({HS::InGroundHit, HV::Variant1});
         cfg->CoreModule()->damage = 1;
         auto* dealer = hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
         dealer->SetAttackConfig(cfg);
         dealer->EnableAttackCollider(0.05f);
         ASSERT_TRUE(w.tw.StepUntil([&] { return u.Animator()->InGround; }, 30)) << StateOf(&u);
         ASSERT_TRUE(w.tw.StepUntil([&] { return !u.IsImmune(); }, 60));
         // A second blow on the lying unit: its hit reaction ends and takes the hit's flag down,
         // while it stays stuck, so only its being in the ground keeps the pass off it.
         auto again = Core::AttackConfig::DullAttack({HS::DefaultHit, HV::Variant1});
         again->CoreModule()->damage = 1;
         again->Modules.push_back(std::make_shared<Core::Attacks::InGroundHitter>());  // reaches a unit in the ground
         dealer->SetAttackConfig(again);
         dealer->SetCollider(Engine::Bounds({0.55f, 0.4f, 0}, {0.8f, 0.8f, 0.4f}));  // low, where it lies
         dealer->EnableAttackCollider(0.05f);
         ASSERT_TRUE(w.tw.StepUntil([&] { return StateOf(&u) == "Trapped Hit"; }, 30)) << StateOf(&u);
         hero->TeleportNow({-6, 0, 2});
         ASSERT_TRUE(w.tw.StepUntil(
             [&] { return StateOf(&u) == "Trapped" && !u.Animator()->IsHit && !u.IsImmune(); }, 120))
             << StateOf(&u);
       },
       [](Unit& u) { return u.Animator()->InGround && !u.IsImmune() && StateOf(&u) == "Trapped"; }},
      // The game's zombie, its tree off: it has the grab volume the lookout lacks.
      {"grabbed", "characters/templates/Zombie.template.json",
       [](TreeWorld& w, Unit& u) {
         Unit* hero = HeroBeside(w, u, 1);
         Grab(w, *hero, u);
       },
       [](Unit& u) { return Hands(&u)->IsGrappled(); }},
      // A holder keeps its own capsule on: only its holding keeps the pass off it. A zombie whose
      // grapple data allows a hold takes a hero.
      {"grabbing", "tests/ai/HoldingZombie.template.json",
       [](TreeWorld& w, Unit& u) {
         Unit* hero = HeroBeside(w, u, 0.8f);
         ASSERT_TRUE(w.tw.StepUntil([&] { return !hero->IsImmune() && StateOf(hero) == "Idle"; }, 120)) << StateOf(hero);
         Grab(w, u, *hero);
         ASSERT_TRUE(u.MyCharacterController()->IsEnabled());
       },
       [](Unit& u) { return Hands(&u)->IsGrappling() && u.MyCharacterController()->IsEnabled(); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TreeWorld w;
    Unit* a = w.Lookout({0, 0, 2});
    Unit* b = w.Lookout({0.4f, 0, 2});
    Unit* c = w.Lookout({8, 0, 2});
    Unit* d = w.Lookout({8.4f, 0, 2}, k.enemy);
    ASSERT_TRUE(d);
    BT(d)->SetAIEnabled(false);  // still pushed by the pass, and nothing else moves it
    w.tw.Step(2);
    k.make(w, *d);
    if (::testing::Test::HasFatalFailure()) return;
    // The making took time, in which the pass pushed them apart: back beside it.
    c->TeleportNow(d->transform()->position() - Engine::Vector3{0.4f, 0, 0});
    b->TeleportNow(a->transform()->position() + Engine::Vector3{0.4f, 0, 0});
    w.tw.Step();
    const float ab = std::fabs(b->transform()->position().x - a->transform()->position().x);
    const float cx = c->transform()->position().x, dx = d->transform()->position().x, dz = d->transform()->position().z;
    EXPECT_TRUE(w.tw.StepUntil(
        [&] {
          return std::fabs(b->transform()->position().x - a->transform()->position().x) > ab + 0.1f &&
                 c->transform()->position().x < cx - 0.05f;
        },
        20000))
        << "it still pushes the other one";
    EXPECT_NEAR(d->transform()->position().x, dx, 1e-4f) << "but is not moved itself";
    EXPECT_NEAR(d->transform()->position().z, dz, 1e-4f);
    EXPECT_TRUE(k.holds(*d)) << "still in that state: " << StateOf(d);
    EXPECT_GT(BehaviourTreeAIController::AntiOverlapLastInvokeTime(a), 0);
  }
}

// While a hold is placed its holder keeps the held unit's capsule off, which already keeps the
// pass away. A hold that lands as the game stops (the pause menu opening that frame) leaves the
// capsule on until time runs again, and the pass started before the stop still lands: only the
// held unit's being held keeps that pass off it.
TEST(TreeAntiOverlap, AUnitHeldAsTheGameStopsIsNotPushedByThePassStillUnderWay) {
  TreeWorld w;
  Unit* c = w.Lookout({8, 0, 2});
  Unit* d = w.Lookout({8.4f, 0, 2}, "characters/templates/Zombie.template.json");
  ASSERT_TRUE(c && d);
  BT(d)->SetAIEnabled(false);
  w.tw.Step(2);
  Unit* hero = HeroBeside(w, *d, 1);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !c->IsImmune() && !d->IsImmune(); }, 60));
  c->TeleportNow(d->transform()->position() - Engine::Vector3{0.4f, 0, 0});
  w.tw.Step();  // a pass of the pair 0.4 apart is under way
  struct Stopped {
    Stopped() { Engine::Time::SetTimeScale(0); }
    ~Stopped() { Engine::Time::SetTimeScale(1); }
  } stopped;
  Core::GrappleHandler* mine = Hands(hero);
  Core::GrappleHandler* theirs = Hands(d);
  ASSERT_TRUE(theirs->CanBeGrappled(mine));
  mine->SetEnemyToGrapple(theirs);
  mine->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, true);
  ASSERT_TRUE(theirs->IsGrappled());
  ASSERT_TRUE(d->MyCharacterController()->IsEnabled()) << "the hold is placed once time runs";
  const float cx = c->transform()->position().x, dx = d->transform()->position().x, dz = d->transform()->position().z;
  w.tw.Step();
  EXPECT_LT(c->transform()->position().x, cx - 1e-3f) << "the pass landed on its neighbour";
  EXPECT_NEAR(d->transform()->position().x, dx, 1e-5f) << "but not on the held one";
  EXPECT_NEAR(d->transform()->position().z, dz, 1e-5f);
}

// A long frame still gives the pass a step of at most 0.1 s: an enemy at a player's depth is
// pushed 0.1 along z by one pass, not by the frame's length.
TEST(TreeAntiOverlap, ALongFrameStillStepsThePassByATenthOfASecond) {
  TreeWorld w;
  Unit* hero = w.Hero({0, 0, 2});
  Unit* z = w.Lookout({0.1f, 0, 2});
  hero->MyCharacterController()->SetEnabled(false);  // no bodies colliding: only the pass moves it
  w.tw.Step(3);
  const float z0 = z->transform()->position().z;
  w.tw.SetFrameDelta(0.5);
  // The pass started in a long frame is applied in the next one (with the short one before it).
  w.tw.Step(2);
  const float moved = z->transform()->position().z - z0;
  EXPECT_LT(moved, -0.09f) << "pushed toward negative z";
  EXPECT_GT(moved, -0.15f) << "by 0.1 for the long frame's pass, not by the frame's length";
}

TEST(TreeAntiOverlap, APassThatFailsMovesNobodyAndClearsItsGuard) {
  TreeWorld w;
  Unit* a = w.Lookout({0, 0, 2});
  Unit* b = w.Lookout({3, 0, 2});  // too far apart for their own passes to push them
  w.tw.Step(2);
  Core::AI::AntiOverlapGuard guard;
  const float ax = a->transform()->position().x, bx = b->transform()->position().x;
  Core::AI::StartAntiOverlapPass(
      *a, guard, true,
      [](const std::vector<Engine::Vector3>&, const std::vector<Engine::Vector3>&, float) -> std::vector<Engine::Vector3> {
        throw std::runtime_error("positions out of reach");
      },
      [](Unit&) { return true; });
  EXPECT_TRUE(guard.calculating);
  EXPECT_TRUE(w.tw.StepUntil([&] { return !guard.calculating; }, 20000));
  EXPECT_TRUE(Engine::Log::Contains("Anti-overlap pass failed: positions out of reach; nobody moved"));
  EXPECT_FLOAT_EQ(a->transform()->position().x, ax);
  EXPECT_FLOAT_EQ(b->transform()->position().x, bx);
}

}  // namespace

namespace {

TEST(TreeAntiOverlap, AnErrorWhileThePushesAreAppliedClearsTheGuard) {
  TreeWorld w;
  Unit* a = w.Lookout({0, 0, 2});
  w.Lookout({3, 0, 2});
  w.tw.Step(2);
  Core::AI::AntiOverlapGuard guard;
  Core::AI::StartAntiOverlapPass(
      *a, guard, true,
      [](const std::vector<Engine::Vector3>& enemies, const std::vector<Engine::Vector3>&, float) {
        return std::vector<Engine::Vector3>(enemies.size());
      },
      [](Unit&) -> bool { throw std::runtime_error("unit gone mid-pass"); });
  EXPECT_TRUE(guard.calculating);
  EXPECT_TRUE(w.tw.StepUntil([&] { return !guard.calculating; }, 20000)) << "a later pass may start";
}

}  // namespace

namespace {

// The spawner activates enemies from a routine, and the tick manager is a routine too: a tree can
// be ticked before its controller's Start has bound it. It waits for that instead of waking
// without its controller.
Engine::Routine SpawnThenTick(TreeWorld& w, Unit*& spawned) {
  co_await Engine::NextFrame();
  spawned = w.Lookout({0, 0, 2});
  Engine::BT::BehaviorManager::Of(w.tw.world()).Tick();
}

TEST(TreeController, ATreeTickedInTheRoutinePassOfItsSpawnStillWakesWithItsController) {
  TreeWorld w;
  w.Hero({4, 0, 2});
  w.tw.Step(2);
  Unit* z = nullptr;
  w.ticks.StartRoutine(SpawnThenTick(w, z));
  w.tw.Step(1);
  ASSERT_NE(z, nullptr) << "spawned and ticked in this frame's routine pass";
  w.tw.StepSeconds(0.25);
  Engine::BT::BehaviorTree* tree = z->gameObject()->GetComponent<Engine::BT::BehaviorTree>();
  ASSERT_TRUE(tree->IsLoaded());
  auto& tasks = tree->Tasks();
  ASSERT_EQ(tasks.size(), 4u);
  EXPECT_EQ(static_cast<Core::AI::GatherInfo*>(tasks[1])->myController.Get(), BT(z));
  // cooldown 1 - aggression x 0.5: tuned by the zombie's aggression, not left at its base.
  auto* stats = dynamic_cast<Core::Character::EnemyCharacterStats*>(z->MyStats());
  ASSERT_TRUE(stats && stats->aggression > 0.1f);
  EXPECT_NEAR(static_cast<Core::AI::CustomCooldown*>(tasks[2])->Cooldown, 1 - stats->aggression * 0.5f, 1e-5f);
}

}  // namespace

namespace {

// Switching a unit's tree off stops its thinking, not its facts nor the pushes apart.
TEST(TreeAntiOverlap, UnitsWithTheirTreesOffStillGatherAndArePushedApart) {
  TreeWorld w;
  w.Hero({-6, 0, 2});
  Unit* a = w.Lookout({0, 0, 2});
  Unit* b = w.Lookout({0.4f, 0, 2});
  for (Unit* u : {a, b}) u->gameObject()->GetComponent<Engine::BT::BehaviorTree>()->SetEnabled(false);
  w.tw.Step(2);
  ASSERT_FALSE(BT(a)->AIEnabled());
  auto& manager = Engine::BT::BehaviorManager::Of(w.tw.world());
  const uint64_t ticks = manager.TickCount();
  const float ab = std::fabs(b->transform()->position().x - a->transform()->position().x);
  w.tw.StepSeconds(1);
  EXPECT_GT(manager.TickCount(), ticks) << "the manager goes on ticking";
  EXPECT_FALSE(BT(a)->behaviorTree->IsLoaded()) << "... but not these trees";
  EXPECT_NE(BT(a)->InfoGatherer()->Target.Get(), nullptr) << "facts are still gathered";
  EXPECT_GT(std::fabs(b->transform()->position().x - a->transform()->position().x), ab + 0.1f) << "pushed apart";
}

}  // namespace
