// The move, state and flag tasks on a real zombie: what each presses, sets and returns.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/CharacterController.h"
#include "engine/time/Time.h"
#include "game/ai/FlagTasks.h"
#include "game/ai/MoveTasks.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "game/combat/weapons/WeaponManager.h"
#include "tests/game/ai/TaskRig.h"

using namespace AITesting;
using TaskStatus = Engine::BT::TaskStatus;

namespace {

// One row of the table below. `setup` prepares a freshly built rig, the tree then ticks once and
// must answer `expected`, and `after` looks at the unit one step later. Both halves are needed: a
// task that answers Success but does nothing passes the status check and fails in `after`. Where
// the status is the whole result, `after` just returns true.
struct ActionCase {
  const char* task;
  std::function<void(TaskRig&)> setup;
  TaskStatus expected;
  std::function<bool(TaskRig&)> after;  // what the task left behind
  const char* what;
};

TEST(MoveFlagTasks, EachPressesResetsOrSetsWhatItSays) {
  const auto none = [](TaskRig&) {};
  // MakeMove presses Taunt from idle and succeeds, while MakeMoveWithCheck fails on the same move
  // and must leave it unpressed. The two rows together pin down what the check adds.
  const ActionCase cases[] = {
      {R"({"type": "Core.AI.MakeMove", "moveType": "Taunt"})", none, TaskStatus::Success,
       [](TaskRig& r) { return r.Pressed(MoveType::Taunt); }, "the move was pressed"},
      {R"({"type": "Core.AI.MakeMoveWithCheck", "moveType": "A"})", none, TaskStatus::Success,
       [](TaskRig& r) { return r.Pressed(MoveType::A); }, "idle lets A out: pressed"},
      {R"({"type": "Core.AI.MakeMoveWithCheck", "moveType": "Taunt"})", none, TaskStatus::Failure,
       [](TaskRig& r) { return !r.Pressed(MoveType::Taunt); }, "idle does not let Taunt out: nothing pressed"},
      {R"({"type": "Core.AI.GetImmune", "time": 5})", none, TaskStatus::Success,
       [](TaskRig& r) { return r.enemy->IsImmune(); }, "immune"},
      {R"({"type": "Core.AI.ResetImmune"})", [](TaskRig& r) { r.enemy->SetImmune(10); }, TaskStatus::Success,
       [](TaskRig& r) { return !r.enemy->IsImmune(); }, "no longer immune"},
      {R"({"type": "Core.AI.ResetGoTo"})", [](TaskRig& r) { r.Ctl()->GoToPosition(Engine::Vector3{6, 0, -5}, false, true, 5, 1, true, 0.3f); },
       TaskStatus::Success, [](TaskRig& r) { return !r.Ctl()->IsGoToActive(); }, "the walk was cancelled"},
      {R"({"type": "Core.AI.ForceResetAction"})", none, TaskStatus::Success,
       [](TaskRig& r) { return StateOf(r.enemy) == "Idle"; }, "already idle: nothing to reset"},
      {R"({"type": "Core.AI.ForceResetAction"})", [](TaskRig& r) { r.enemy->MyStats()->hp = 0; }, TaskStatus::Failure,
       [](TaskRig&) { return true; }, "no hp: refused"},
      // A freezing blow's reaction (hit selections 400 to 499) is never cut short, controlled or not.
      {R"({"type": "Core.AI.ForceResetAction", "onlyIfNotControlled": false})",
       [](TaskRig& r) {
         // Hit selection 450 lies inside the freeze range of 400 to 499. The state is reached some
         // steps later, hence the wait of at most 10. Its result is not tested here, but `after`
         // demands the same state, so a freeze that never began still fails the row.
         r.enemy->Animator()->SetHit(450, 1, true, false);
         r.w.tw.StepUntil([&] { return StateOf(r.enemy) == "Freeze Hit"; }, 10);
       },
       TaskStatus::Failure, [](TaskRig& r) { return StateOf(r.enemy) == "Freeze Hit"; }, "frozen: left as it is"},
      {R"({"type": "Core.AI.SetFlag", "flag": "Charged", "time": 3})", none, TaskStatus::Success,
       [](TaskRig& r) { return r.Facts()->GetFlag("Charged") && !Core::AI::AIInfoGatherer::GetGlobalFlag("Charged", r.enemy); },
       "the unit's own flag"},
      {R"({"type": "Core.AI.SetFlag", "flag": "Charged", "flagType": "Global", "time": 3})", none, TaskStatus::Success,
       [](TaskRig& r) { return Core::AI::AIInfoGatherer::GetGlobalFlag("Charged", r.enemy); }, "every unit's flag"},
      {R"({"type": "Core.AI.ResetFlag", "flag": "Charged"})", [](TaskRig& r) { r.Facts()->SetFlag("Charged", 30); },
       TaskStatus::Success, [](TaskRig& r) { return !r.Facts()->GetFlag("Charged"); }, "cleared"},
      {R"({"type": "Core.AI.GetFlag", "flag": "Charged"})", [](TaskRig& r) { r.Facts()->SetFlag("Charged", 30); },
       TaskStatus::Success, [](TaskRig&) { return true; }, "set"},
      {R"({"type": "Core.AI.GetFlag", "flag": "Charged", "returnOnNoFlag": "Running"})", none, TaskStatus::Running,
       [](TaskRig&) { return true; }, "not set"},
      {R"({"type": "Core.AI.IsImmune"})", [](TaskRig& r) { r.enemy->SetImmune(10); }, TaskStatus::Success,
       [](TaskRig&) { return true; }, "immune"},
      {R"({"type": "Core.AI.IsImmune"})", none, TaskStatus::Failure, [](TaskRig&) { return true; }, "not immune"},
      {R"({"type": "Core.AI.AdjustWeaponProjectileSpeed", "refDistance": 4, "MoveType": "B"})", none,
       TaskStatus::Failure, [](TaskRig&) { return true; }, "no ranged weapon"},
      {R"({"type": "Core.AI.TestAction", "taskStatus": "Failure"})", none, TaskStatus::Failure,
       [](TaskRig&) { return true; }, "its status"},
      {R"({"type": "Core.AI.SetAgressionCheat"})", none, TaskStatus::Success, [](TaskRig&) { return true; }, "no effect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    // A rig of its own for each row keeps one row's immunity, flags, hp or walk off the next row's
    // unit.
    TaskRig r(c.task);
    ASSERT_TRUE(r.Ok());
    // The tree may already have run while the rig settled. Without clearing, an old press could
    // satisfy a "pressed" row or break the one that expects no press.
    r.pressed.clear();
    c.setup(r);
    EXPECT_EQ(r.Tick(), c.expected);
    // `after` is asked one step past the tick, so an effect that is taken up in the following step
    // still counts.
    r.w.tw.Step();
    EXPECT_TRUE(c.after(r)) << c.what;
  }
}

TEST(MoveFlagTasks, ADelayedMoveIsPressedLaterEvenAfterTheTaskEnded) {
  TaskRig r(R"({"type": "Core.AI.MakeMove", "moveType": "Taunt", "delay": 0.5})");
  ASSERT_TRUE(r.Ok());
  // A tree that restarted would run MakeMove again and queue further presses, and the press timed
  // below could no longer be tied to the first run.
  r.Tree()->restartWhenComplete = false;
  r.pressed.clear();
  EXPECT_EQ(r.Tick(), TaskStatus::Success) << "at once";
  // The clock is read after the tick that queued the press, so part of the delay may already have
  // passed. The tolerance of 0.1 accepts 0.4 to 0.6 s.
  const float t0 = Engine::Time::time();
  EXPECT_FALSE(r.Pressed(MoveType::Taunt));
  // The limit of 120 ends the wait if the press never comes, and the assert stops the test before
  // a meaningless time is compared.
  ASSERT_TRUE(r.w.tw.StepUntil([&] { return r.Pressed(MoveType::Taunt); }, 120));
  EXPECT_NEAR(Engine::Time::time() - t0, 0.5f, 0.1f);
}

TEST(MoveFlagTasks, AGlobalFlagIsSeenByAnotherUnitsTreeALocalOneIsNot) {
  for (const char* type : {"Global", "Local"}) {
    SCOPED_TRACE(type);
    // The same `type` is spliced into the setter here and into the asker's tree below, so in the
    // Local round both units use local flags and differ only in whose flag it is.
    TaskRig r(std::string(R"({"type": "Core.AI.SetFlag", "flag": "Howl", "time": 3, "flagType": ")") + type + "\"}");
    ASSERT_TRUE(r.Ok());
    r.Tick();
    // A second zombie asks through its own tree.
    Unit* other = r.w.Enemy("Zombie", {-3, 0, -6});
    // The asking tree is built in memory and handed over before `Ready`, so the second zombie
    // comes up with it in place of its usual one. FromJson must return 0, the value for a clean
    // parse.
    auto asset = std::make_shared<Engine::BT::BehaviorTreeAsset>();
    ASSERT_EQ(Engine::Serialization::FromJson(*asset, std::string(R"({"root": {"type": "Core.AI.GetFlag", "flag": "Howl", "flagType": ")") + type + "\"}}", "tests/Ask.json"), 0u);
    BT(other)->gameObject()->GetComponent<Engine::BT::BehaviorTree>()->behavior = asset;
    r.w.Ready(other);
    // Long enough for the second tree to tick, and well inside the 3 s for which the flag was set.
    r.w.tw.StepSeconds(0.25);
    EXPECT_EQ(BT(other)->behaviorTree->Status(), std::string(type) == "Global" ? TaskStatus::Success : TaskStatus::Failure);
  }
}

TEST(MoveFlagTasks, WaitTimeCountsFromItsStartShortenedByAggression) {
  // With waitTime 1 and agressionBoost 0.5 each point of aggression takes off 0.5 s: 1 - 0 = 1, 1
  // - 0.5 = 0.5 and 1 - 1 = 0.
  const std::pair<float, float> cases[] = {{0, 1}, {1, 0.5f}, {2, 0}};  // aggression, wait
  for (const auto& [aggression, wait] : cases) {
    SCOPED_TRACE(aggression);
    TaskRig r(R"({"type": "Core.AI.WaitTime", "waitTime": 1, "agressionBoost": 0.5})", {0, 0, -5}, {3, 0, -4}, aggression);
    ASSERT_TRUE(r.Ok());
    EXPECT_NEAR(r.Task<Core::AI::WaitTime>()->_waitTime, wait, 1e-5f);
    // Starts the wait anew, since the run begun while the rig settled has already used up some of
    // its time. The starting tick answers Running even when the wait is 0.
    r.Tree()->Restart();
    ASSERT_EQ(r.Tick(), TaskStatus::Running);  // started in this tick
    const float t0 = Engine::Time::time();
    TaskStatus s = TaskStatus::Running;
    while (s == TaskStatus::Running && Engine::Time::time() - t0 < 3) s = r.Tick();
    EXPECT_EQ(s, TaskStatus::Success);
    // The end is noticed on a tick, not at the exact moment, so the upper bound is looser (0.15)
    // than the lower (0.02). For a wait of 0 the lower bound holds trivially and the upper one
    // does the work.
    EXPECT_GT(Engine::Time::time() - t0, wait - 0.02f);
    EXPECT_LT(Engine::Time::time() - t0, wait + 0.15f);
  }
}

}  // namespace

namespace {

// The puppet carries its slingshot from its spawn; the task finds it among the puppet's children
// and tunes its shots to the target's distance, bounded below.
TEST(MoveFlagTasks, AdjustWeaponProjectileSpeedTunesThePuppetsSlingshotToTheDistance) {
  struct Case {
    Engine::Vector3 puppet, hero;
    float factor;
  } cases[] = {
      {{-10, 0, -5}, {10, 0, -5}, 5},     // 20 / 4
      {{0, 0, -5}, {0.2f, 0, -5}, 0.1f},  // 0.05 is below the least factor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    // No aggression is given here; the argument is filled so that the unit's kind, the puppet, can
    // follow it.
    TaskRig r(R"({"type": "Core.AI.AdjustWeaponProjectileSpeed", "refDistance": 4, "MoveType": "A"})", c.puppet,
              c.hero, std::nullopt, "Puppet");
    ASSERT_TRUE(r.Ok());
    // Nothing may part the two while the facts are taken: no bodies to collide, no push apart.
    r.hero->MyCharacterController()->SetEnabled(false);
    r.enemy->SetImmune(100);
    // Both are put back on their marks, as they may have moved while the rig settled.
    r.hero->TeleportNow(c.hero);
    r.Place(r.enemy, c.puppet);
    // The factor comes from the gathered distance. Checking that first separates stale facts from
    // a wrong calculation, which matters most in the second case, where the two stand just 0.2
    // apart.
    ASSERT_NEAR(r.Facts()->DistanceToTarget.magnitude(), (c.hero - c.puppet).magnitude(), 0.02f);
    auto* sling = r.Task<Core::AI::AdjustWeaponProjectileSpeed>()->weapon.Get();
    ASSERT_NE(sling, nullptr) << "found on the puppet";
    // The cast brings the slingshot to the interface type that GetWeapon is compared in. Move A is
    // also the task's "MoveType", so both ways must lead to the same weapon.
    EXPECT_EQ(r.enemy->Weapons()->GetWeapon(MoveType::A), static_cast<Core::Weapons::IWeapon*>(sling))
        << "the slingshot it holds";
    EXPECT_EQ(r.Tick(), TaskStatus::Success);
    EXPECT_NEAR(sling->dynamicSpeedMultipler, c.factor, 0.01f);
  }
}

// The hero walks into the zombie and takes hold of it: from the grab's start on, the task lets
// the held zombie be, even before the hold itself has begun.
TEST(MoveFlagTasks, GetImmuneLeavesAUnitHeldByAPlayerAsItIs) {
  TaskRig r(R"({"type": "Core.AI.GetImmune", "time": 5})", {0, 0, -5}, {-1.6f, 0, -5});
  ASSERT_TRUE(r.Ok());
  auto* held = r.enemy->MyGrappleHandler();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(r.w.tw.StepUntil(
      [&] {
        // The condition also steers: the hero, 1.6 to the left, is pushed right again at each
        // check, until the grab is predicted.
        r.hero->MyController()->AddDirection({1, 0});
        return held->IsPredictedTobeGrappled();
      },
      120))
      << "the hero's grab";
  // The task succeeds although it grants no immunity, so the status alone cannot tell the two
  // outcomes apart.
  EXPECT_EQ(r.Tick(), TaskStatus::Success);
  // Shows that the grab is still on. Had it ended, a missing immunity would say nothing about the
  // rule for held units.
  EXPECT_TRUE(held->IsPredictedTobeGrappled()) << "still on the hero's hands";
  EXPECT_FALSE(r.enemy->IsImmune()) << "no escape by immunity";
}

}  // namespace

