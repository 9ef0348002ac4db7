/*
 * Checks the bridge that turns a unit's state into animator parameters. The unit tests change a
 * unit, run a pass through ParseAnimatorValues, Update or a world step, and read the result from
 * the unit's AnimatorController, from a recording sink or from the engine's Animator. Deferred
 * operations wait in a queue; a pass runs the queue first and then writes the values, so the order
 * of calls matters. Two tests spawn no unit: one holds the controller files against the parameter
 * tables, the other runs a state behaviour that sets bools on entering and leaving.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/time/Time.h"
#include "game/core/StageChangeRegistry.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Engine::Vector3;

namespace {

struct BridgeTest : ::testing::Test {
  UnitWorld w;
  Unit* u = nullptr;
  RecordingParameters* rec = nullptr;
  void SetUp() override {
    u = w.Spawn("Vava");
    ASSERT_NE(u, nullptr);
    auto r = std::make_unique<RecordingParameters>();
    // The raw pointer is taken before the move, which empties r. The animator then owns the
    // recorder, so rec is good for as long as that sink stays in place.
    rec = r.get();
    u->Animator()->SetParameterSink(std::move(r));
  }
};

TEST_F(BridgeTest, WritesEveryParameterInTableOrderEachPass) {
  u->Animator()->ParseAnimatorValues();
  const auto& table = AnimatorController::WrittenParameters();
  ASSERT_EQ(rec->writes.size(), table.size());
  // Writes carry the hash of a name and not the name, so the table's names are hashed to compare.
  // Place i in the table must be write i.
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(rec->writes[i].hash, Engine::StringToHash(table[i].first)) << i;
  // The defaults list: 56 rows, in the order designers check controllers against.
  auto defaults = AnimatorController::AnimatorDefaultParameters();
  ASSERT_EQ(defaults.size(), 56u);
  EXPECT_EQ(defaults.front().first, "DistanceToTheGround");
  EXPECT_EQ(defaults[38].first, "HitTrigger");
  EXPECT_EQ(defaults[38].second, Engine::AnimatorControllerParameterType::Trigger);
  EXPECT_EQ(defaults.back().first, "JumpACooldown");
}

TEST(BridgeContent, EveryCharacterControllerHasTheParametersWithTheirKinds) {
  UnitWorld w;  // the states' attacks load through the world's asset database
  std::vector<std::pair<std::string, Engine::AnimatorControllerParameterType>> all =
      AnimatorController::AnimatorDefaultParameters();
  for (auto& p : AnimatorController::WrittenParameters()) all.push_back(p);
  for (const char* name : {"Common", "Vava", "Zeziz", "VuzeDad", "Vedade", "Zombie", "Brute"}) {
    auto c = Engine::AnimationAssets::LoadController(std::string(BRAWLER_SOURCE_DIR "/assets/characters/animator/") +
                                                     name + ".controller.json");
    ASSERT_TRUE(c) << name;
    // Holds each controller file to the union of both lists; FindParameter gives a negative index
    // for a missing name, and a parameter of the wrong type fails too.
    for (auto& [pname, kind] : all) {
      const int i = c->FindParameter(Engine::StringToHash(pname));
      ASSERT_GE(i, 0) << name << ": " << pname;
      EXPECT_EQ(c->parameters[i].type, kind) << name << ": " << pname;
    }
    // Every state carries its record.
    for (auto& layer : c->layers)
      for (auto& s : layer.states) {
        ASSERT_FALSE(s.behaviours.empty()) << name << ": " << s.name;
        EXPECT_EQ(s.behaviours.front().className, "Core.Character.RunningAnimOptimize") << s.name;
      }
  }
}

TEST_F(BridgeTest, QueuedOperationsRunInQueueOrderAtTheNextPass) {
  AnimatorController& a = *u->Animator();
  std::vector<std::string> order;
  // The queue is hit, event, reset, and the event adds nested behind the reset. At the pass the
  // hit sets HitSelect to 3, the event reads that 3, the soft reset clears the trigger frame but
  // leaves IsHit set, and nested runs last.
  a.SetHit(3, 0.4f, true, false);
  a.ShuffleEvent([&] {
    order.push_back("event:" + std::to_string(a.HitSelect));
    a.ShuffleEvent([&] { order.push_back("nested"); });  // queued meanwhile: same pass
  });
  a.ResetHitSoft(true);
  EXPECT_FALSE(a.IsHit);
  EXPECT_TRUE(rec->writes.empty());
  a.ParseAnimatorValues();
  EXPECT_EQ(order, (std::vector<std::string>{"event:3", "nested"}));
  EXPECT_TRUE(a.IsHit);
  EXPECT_EQ(a.HitSelect, 3);
  EXPECT_EQ(a.hitTriggerFrame, -1);  // the soft reset came after the hit
  EXPECT_EQ(a.QueuedCount(), 0u);
  // The trigger fired and was reset before the pass's writes, which carry the new values.
  ASSERT_GE(rec->writes.size(), 2u);
  EXPECT_EQ(rec->writes[0].kind, 't');
  EXPECT_EQ(rec->writes[1].kind, 'r');
  for (auto& wr : rec->writes) {
    if (wr.hash == Engine::StringToHash("HitSelect")) {
      EXPECT_EQ(wr.value, 3);
    }
  }
}

TEST_F(BridgeTest, HitTriggerReadsTrueOnTheFiringFrameAndTheNext) {
  AnimatorController& a = *u->Animator();
  a.SetHit(1, 0.2f, false, true);  // soft: a hit without the trigger
  EXPECT_TRUE(a.IsHit);
  EXPECT_FALSE(a.HitTrigger());
  EXPECT_EQ(rec->Count('t', "HitTrigger"), 0);
  // At once: the trigger and the three hit values are written immediately.
  a.SetHit(2, 0.2f, false, false);
  EXPECT_EQ(rec->Count('t', "HitTrigger"), 1);
  // Two in all: the soft hit above wrote its HitSelect as well, only without the trigger.
  EXPECT_EQ(rec->Count('i', "HitSelect"), 2);
  std::vector<bool> seen;
  for (int i = 0; i < 3; ++i) {
    // Read before each step: the firing frame and the one after give true, the third reading
    // false. A reader that runs a frame later still sees the hit.
    seen.push_back(a.HitTrigger());
    w.tw.Step();
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
  a.SetHitTrigger(true);
  EXPECT_TRUE(a.HitTrigger());
  a.SetHitTrigger(false);
  EXPECT_FALSE(a.HitTrigger());
}

TEST_F(BridgeTest, VelocityIsZeroOverNoTimeAndFollowsTheLastFourSamples) {
  AnimatorController& a = *u->Animator();
  // No time passes between these passes: no velocity rather than a division by zero.
  for (int i = 0; i < 5; ++i) a.ParseAnimatorValues();
  // The samples were taken at one moment, so the time between oldest and newest is 0.
  EXPECT_EQ(a.VelocityVector, Vector3{});
  const float t0 = Engine::Time::time();
  for (int i = 0; i < 4; ++i) {
    w.tw.Step();
    u->transform()->SetPosition(u->transform()->position() + Vector3{0.1f, 0, 0});
  }
  a.ParseAnimatorValues();
  const float span = Engine::Time::time() - a.LastPositions.front().second;
  EXPECT_GT(span, 0);
  EXPECT_TRUE(std::isfinite(a.Velocity));
  EXPECT_GT(a.VelocityX, 0);
  (void)t0;
}

TEST_F(BridgeTest, TimeScaleZeroOnlyRefreshesNormalizedTime) {
  AnimatorController& a = *u->Animator();
  // The press is made before time stands still. The update at scale 0 must leave it unread, and
  // the next one at scale 1 still finds it.
  u->MyController()->AddMove(MoveType::A, true);
  Engine::Time::SetTimeScale(0);
  rec->writes.clear();
  a.Update();
  Engine::Time::SetTimeScale(1);
  ASSERT_EQ(rec->writes.size(), 1u);
  EXPECT_EQ(rec->writes[0].hash, Engine::StringToHash("NormalizedTime"));
  EXPECT_FALSE(a.APressed);
  a.Update();
  EXPECT_TRUE(a.APressed);
}

TEST_F(BridgeTest, BlockSuperAllowsTheSuperOnlyAtLowHealth) {
  AnimatorController& a = *u->Animator();
  a.BlockSuper = true;
  u->MyController()->AddMove(MoveType::Block, true);
  // Block is the move that asks for the super here; with BlockSuper set it is refused at the
  // unit's starting health, then let through at a twentieth of it.
  a.ParseAnimatorValues();
  EXPECT_FALSE(a.SuperPressed);
  u->MyStats()->SetHP(u->MyStats()->hp * 0.05f, true, false);
  w.tw.Step(3);  // past the previous frame's own press
  u->MyController()->AddMove(MoveType::Block, true);
  a.ParseAnimatorValues();
  EXPECT_TRUE(a.SuperPressed);
  EXPECT_TRUE(AnimatorController::SuperUsed());
}

// The bridge finds its parameters once per controller: after a swap to a controller that
// lists them in another order, and lacks most, each value still lands under its own name, and
// a missing one warns once however often it is written.
TEST(BridgeSlots, ValuesLandByNameAfterTheControllerIsSwapped) {
  UnitWorld w;
  Unit* u = w.Spawn("Vava");
  Unit* other = w.Spawn("Vava", {3, 0, 0});  // stays on the kind's own controller
  ASSERT_TRUE(u && other);
  w.tw.Step(2);
  auto* animator = u->gameObject()->GetComponent<Engine::Animator>();
  // Three parameters, in an order of their own, so an index kept from the former controller would
  // point at the wrong one or past the end.
  auto few = Engine::AnimationAssets::ParseController(R"({
    "name": "Few",
    "parameters": [ { "name": "HitSelect", "type": "int" }, { "name": "Hp", "type": "float" },
                    { "name": "GroundDetected", "type": "bool" } ],
    "layers": [ { "defaultState": "Idle", "states": [ { "name": "Idle" } ] } ]
  })", "few.controller.json");
  ASSERT_TRUE(few);
  animator->SetController(few);
  u->MyStats()->hp = u->MyStats()->hp * 0.5f;
  w.tw.Step(3);
  const AnimatorController* bridge = u->Animator();
  EXPECT_FLOAT_EQ(animator->GetFloat("Hp"), bridge->Hp);
  EXPECT_LT(bridge->Hp, 0.9f);
  EXPECT_EQ(animator->GetInteger("HitSelect"), bridge->HitSelect);
  EXPECT_EQ(animator->GetBool("GroundDetected"), bridge->GroundDetected);
  EXPECT_TRUE(bridge->GroundDetected);
  // The warning gives the hash in place of the name. Three steps have run on the new controller,
  // yet the count is 1.
  EXPECT_EQ(Engine::Log::Count("unknown parameter '#" + std::to_string(Engine::StringToHash("VelocityX")) + "'"), 1u);
  auto* otherAnimator = other->gameObject()->GetComponent<Engine::Animator>();
  // The second unit shows that the lookup is not shared between units: its controller still has
  // VelocityX, and the value must arrive there.
  ASSERT_NE(otherAnimator->runtimeAnimatorController(), few);
  other->MyStats()->hp = other->MyStats()->hp * 0.25f;
  w.tw.Step(1);
  EXPECT_FLOAT_EQ(otherAnimator->GetFloat("Hp"), other->Animator()->Hp);
  EXPECT_LT(other->Animator()->Hp, 0.3f);
  EXPECT_EQ(otherAnimator->GetBool("GroundDetected"), other->Animator()->GroundDetected);
  EXPECT_FLOAT_EQ(otherAnimator->GetFloat("VelocityX"), other->Animator()->VelocityX);
}

TEST(BridgeLifetime, ADestroyedUnitIsNotResetByALaterStageLoad) {
  UnitWorld w;
  // The registry has to exist before the units are spawned, since they sign up with it as they
  // appear: the count rises by one for each.
  auto* registry = w.tw.Create("Registry")->AddComponent<Core::StageChangeRegistry>();
  const int before = registry->OnStageLoaded.Count();
  Unit* a = w.Spawn("Zombie", {0, 0, 0}, 2);
  Unit* b = w.Spawn("Zombie", {2, 0, 0}, 2);
  EXPECT_EQ(registry->OnStageLoaded.Count(), before + 2);
  w.tw->DestroyImmediate(a->gameObject());
  EXPECT_EQ(registry->OnStageLoaded.Count(), before + 1);
  registry->OnStageLoaded.Invoke();  // must not touch the destroyed bridge
  // The live unit's reset is queued and not applied at once, so one operation waits for its next
  // pass.
  EXPECT_EQ(b->Animator()->QueuedCount(), 1u);
}

}  // namespace

namespace {

TEST(AnimationBoolParameterSetterTest, SetsItsBoolsOnEnterAndExitInOrder) {
  Engine::Testing::TestWorld tw;
  const char* json = R"({
    "parameters": [ { "name": "Go", "type": "bool" }, { "name": "A", "type": "bool" }, { "name": "B", "type": "bool" } ],
    "layers": [ { "defaultState": "Rest", "states": [
      { "name": "Rest", "transitions": [ { "to": "Busy", "conditions": [ { "parameter": "Go" } ] } ] },
      { "name": "Busy",
        "behaviours": [ { "class": "Core.Character.AnimationBoolParameterSetter", "fields": { "resetArgs": [
          { "ResetTrigger": "OnStateEnter", "Parameters": [ { "ParameterName": "A", "Value": true },
                                                              { "ParameterName": "A", "Value": false },
                                                              { "ParameterName": "B", "Value": true } ] },
          { "ResetTrigger": "OnStateExit", "Parameters": [ { "ParameterName": "B", "Value": false } ] } ] } } ],
        "transitions": [ { "to": "Rest", "conditions": [ { "parameter": "Go", "mode": "false" } ] } ] } ] } ]
  })";
  auto controller = Engine::AnimationAssets::ParseController(json, "setter.controller.json");
  ASSERT_TRUE(controller);
  auto* a = tw.Create("Animated")->AddComponent<Engine::Animator>();
  a->SetController(controller);
  tw.Step();
  // Go moves Rest to Busy, whose entry sets A true, A false, B true in that order; clearing Go
  // leads back to Rest, and leaving Busy sets B false.
  a->SetBool("Go", true);
  tw.Step();
  EXPECT_FALSE(a->GetBool("A"));  // the later entry of the same name wins
  EXPECT_TRUE(a->GetBool("B"));
  a->SetBool("Go", false);
  tw.Step();
  EXPECT_FALSE(a->GetBool("B"));
}

}  // namespace

namespace {

TEST(BridgeNeighbours, EnemiesNearAndInTheGroundAheadOfAPlayer) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava", {0, 0, 0}, 1);
  Unit* near = w.Spawn("Zombie", {1.4f + 1.f, 0, 0.5f}, 2);  // 1.4 past the hero's facing point
  Unit* far = w.Spawn("Zombie", {10, 0, 0}, 2);
  // The pass takes its enemies from the game's roster, whereas IsEnemyNearby is given its list, so
  // both have to be filled.
  w.game.Roster(2).Add(near);
  w.game.Roster(2).Add(far);
  AnimatorController& a = *hero->Animator();
  std::vector<IUnit*> enemies{near, far};
  EXPECT_FALSE(a.IsEnemyNearby(enemies));  // 2.4 along x is not near

  // Only when some enemy is in the ground does the player look ahead.
  a.ParseAnimatorValues();
  EXPECT_FALSE(a.NearbyEnemyInGround);
  // The enemy put in the ground is the far one, while the near one is close to the point ahead:
  // two different enemies can meet the two conditions.
  far->Animator()->InGround = true;
  a.ParseAnimatorValues();
  EXPECT_TRUE(a.NearbyEnemyInGround);
  // Facing away, the point ahead is on the other side.
  hero->MyCharacterMovement()->ForceFlipToLeft();
  a.ParseAnimatorValues();
  EXPECT_FALSE(a.NearbyEnemyInGround);

  near->MyCharacterMovement()->TeleportTo({2.f, 0, 0.5f}, false);
  EXPECT_TRUE(a.IsEnemyNearby(enemies));
  EXPECT_FALSE(near->Animator()->IsEnemyNearby({hero}));  // only players ask
}

}  // namespace
