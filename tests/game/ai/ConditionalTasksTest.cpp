// The conditional tasks on a real zombie and hero: a table of cases, each a one-task tree.
#include <gtest/gtest.h>

#include <functional>

#include "game/ai/TargetConditionals.h"
#include "game/ai/UnitConditionals.h"
#include "game/character/BaseCharacterStats.h"
#include "engine/physics/CharacterController.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "game/combat/weapons/WeaponManager.h"
#include "tests/game/ai/TaskRig.h"

using namespace AITesting;
using TaskStatus = Engine::BT::TaskStatus;

namespace {

// Checks conditional tasks by building a TaskRig from a JSON tree, changing its live units or
// stepping frames, and comparing the status or threshold that results. The rows made from this
// struct cover one answer each. The later tests cover what a fixed scene cannot show: thresholds
// shifted by aggression, a running branch cut short, a weapon's cooldown, and units in motion,
// which an EveryFrame component drives. Each test checks Ok() before it touches the task or the
// units, and each case gets its own rig, so changed hp, added allies or moved units do not reach
// the next case.
struct ConditionCase {
  const char* task;
  // Distances follow from the zombie's z of -5: a hero at (0.5, 0, -4.5) is 0.5 away in x and 0.5
  // in depth, within a maxDistance of [1, 1], while x = 1.5 falls outside it.
  Engine::Vector3 hero;  // the zombie stands at (0, 0, -5), facing right
  // Runs on the finished rig before any frame is stepped. It must hold a callable, because calling
  // an empty std::function throws; rows that need no change pass `none`.
  std::function<void(TaskRig&)> setup;
  TaskStatus expected;
};

// A real function that does nothing, so the loop can call every row's setup without testing it
// first.
const std::function<void(TaskRig&)> none = [](TaskRig&) {};

// A wrong status is reported and the loop goes on, but a rig that fails Ok() ends the whole test,
// so the rows after it are not tried.
TEST(ConditionalTasks, EachAnswersFromTheUnitItsTargetAndTheView) {
  // The near and far rows sit on both sides of a limit. IsNearTheTargetSqr compares squares: 1.5
  // gives 2.25, under 4, while 3 gives 9 and fails although 3 itself is below 4.
  // IsNearTheTargetSpecificAxis measures x when no axis is named: a hero at x = 0 has a gap of 0,
  // below a minDist of 0.01, even though he is 1 away in depth. NumberOfEnemies succeeds when the
  // count equals its threshold, so a threshold of 0 passes with nobody in range.
  const ConditionCase cases[] = {
      // distances to the target (x, depth)
      {R"({"type": "Core.AI.IsNearTheTarget", "maxDistance": [1, 1]})", {0.5f, 0, -4.5f}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsNearTheTarget", "maxDistance": [1, 1]})", {1.5f, 0, -4.5f}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsNearTheTargetSpecificAxis", "maxDist": 1})", {0, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsNearTheTargetSpecificAxis", "minDist": 0.01, "maxDist": 1})", {0, 0, -4}, none,
       TaskStatus::Failure},
      {R"({"type": "Core.AI.IsNearTheTargetSpecificAxis", "minDist": 0.01, "maxDist": 1})", {0.1f, 0, -4}, none,
       TaskStatus::Success},
      {R"({"type": "Core.AI.IsNearTheTargetSpecificAxis", "axis": "Z", "minDist": 0.5, "maxDist": 2})", {0, 0, -4},
       none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsNearTheTargetSpecificAxisPredictive", "maxDist": 1, "timeSelf": 0})", {0.5f, 0, -4},
       none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsNearTheTargetSpecificAxisPredictive", "maxDist": 1, "timeSelf": 0})", {2, 0, -4}, none,
       TaskStatus::Failure},
      {R"({"type": "Core.AI.IsNearTheTargetSqr", "minDistanceSqrt": 4})", {1.5f, 0, -5}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsNearTheTargetSqr", "minDistanceSqrt": 4})", {3, 0, -5}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsLookingAtTheTarget"})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsLookingAtTheTarget"})", {-3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.NumberOfEnemies", "tresshold": 1, "distance": 5})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.NumberOfEnemies", "tresshold": 1, "distance": 5})", {6, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.NumberOfEnemies", "tresshold": 0, "distance": 1})", {6, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsEnemyImmune"})", {3, 0, -4}, [](TaskRig& r) { r.hero->SetImmune(10); },
       TaskStatus::Success},
      {R"({"type": "Core.AI.IsEnemyImmune", "Flip": true})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.EnemyMoving"})", {3, 0, -5}, none, TaskStatus::Success},  // facing right, away
      {R"({"type": "Core.AI.EnemyMoving", "toward": true})", {3, 0, -5}, none, TaskStatus::Failure},
      // allies
      {R"({"type": "Core.AI.HasAllies", "numberOfAllies": 0})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.HasAllies"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.HasAllies"})", {3, 0, -4}, [](TaskRig& r) { r.w.Enemy("Zombie", {-3, 0, -6}); },
       TaskStatus::Success},
      {R"({"type": "Core.AI.AreAlliesNearby", "minAlliesNearer": 0, "maxAlliesNearer": 0})", {3, 0, -4}, none,
       TaskStatus::Success},
      {R"({"type": "Core.AI.AreAlliesNearby", "minAlliesNearer": 1})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.ChanceByAlies", "minChance": 1, "maxChance": 1})", {3, 0, -4}, none, TaskStatus::Success},
      // the chance stays within its bounds, however many allies: a lone unit (0.95) capped at 0 ...
      {R"({"type": "Core.AI.ChanceByAlies", "minChance": 0, "maxChance": 0, "agressionBoost3": 0, "agressionBoost4": 0})",
       {3, 0, -4}, none, TaskStatus::Failure},
      // ... and one whose ally takes it far below 0 held at 1
      {R"({"type": "Core.AI.ChanceByAlies", "chanceReducePerAlly": 5, "minChance": 1, "maxChance": 1})", {3, 0, -4},
       [](TaskRig& r) { r.w.Enemy("Zombie", {-3, 0, -6}); }, TaskStatus::Success},
      // the view's edges (x -8 to 8)
      {R"({"type": "Core.AI.IsNearBound", "boundType": "Left", "minDistance": 1})", {3, 0, -4},
       [](TaskRig& r) { r.Place(r.enemy, {-6.5f, 0, -5}); }, TaskStatus::Success},
      {R"({"type": "Core.AI.IsNearBound", "boundType": "Left", "minDistance": 1})", {3, 0, -4}, none,
       TaskStatus::Failure},
      {R"({"type": "Core.AI.IsNearBound", "boundType": "Right"})", {-3, 0, -4},
       [](TaskRig& r) { r.Place(r.enemy, {7.5f, 0, -5}); }, TaskStatus::Success},
      // the unit itself
      {R"({"type": "Core.AI.HpBelow", "procentage": 50})", {3, 0, -4},
       [](TaskRig& r) { r.enemy->MyStats()->SetHP(20, true, false); }, TaskStatus::Success},
      {R"({"type": "Core.AI.HpBelow", "procentage": 50})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.AgressionAbove", "tresshold": 0.3})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.AgressionAbove", "tresshold": 0.5})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.CanPerformAction", "moveType": "A"})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.CanPerformAction", "moveType": "Taunt"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.CanPerformAction", "moveType": "Taunt", "returnSuccesIfCanPerform": false})", {3, 0, -4},
       none, TaskStatus::Success},
      {R"({"type": "Core.AI.Controlled"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.Controlled", "returnSuccesIfControlled": false})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsHit"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsTrapped"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsGrappling", "returnSuccesIfGrappling": false})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsAttackStarted"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsChaseMode"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsOnTheGround"})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.IsMoving"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsTryingToMove"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsTryingToMove"})", {3, 0, -4}, [](TaskRig& r) { r.Ctl()->AddDirection({1, 0}); },
       TaskStatus::Success},
      {R"({"type": "Core.AI.TookDamageRecently", "damageTreshold": 5})", {3, 0, -4},
       [](TaskRig& r) { r.enemy->MyStats()->SetHP(r.enemy->MyStats()->hp - 6, true, false); }, TaskStatus::Success},
      {R"({"type": "Core.AI.TookDamageRecently", "damageTreshold": 5})", {3, 0, -4}, none, TaskStatus::Failure},
      // Early in the game the ring's unwritten slots (no damage, time 0) lie in the window with the first entry.
      {R"({"type": "Core.AI.TookDamageRecently", "time": 100, "damageTreshold": 10, "useNumberOfInstances": true})",
       {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.TookDamageRecently", "time": 100, "damageTreshold": 11, "useNumberOfInstances": true})",
       {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.RunningAnimation", "AnimNameContains": ["Idle"], "useStateName": true,
           "returnOnRunning": "Success", "returnOnNotRunning": "Failure"})",
       {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.RunningAnimation", "returnOnRunning": "Success", "returnOnNotRunning": "Failure"})",
       {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.IsEnemyRunningAnimation", "AnimNameContains": ["Idle"], "returnOnRunning": "Success",
           "returnOnNotRunning": "Failure"})",
       {3, 0, -4}, none, TaskStatus::Failure},  // the hero's idle state plays no named clip
      {R"({"type": "Core.AI.TargetAuraActive"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.RandonChance", "successProbability": 2})", {3, 0, -4}, none, TaskStatus::Success},
      {R"({"type": "Core.AI.RandonChance", "successProbability": 0})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.TestCondition", "taskStatus": "Failure"})", {3, 0, -4}, none, TaskStatus::Failure},
      {R"({"type": "Core.AI.CanUseWeapon", "fields": {"type": "B"}})", {3, 0, -4}, none, TaskStatus::Failure},
  };
  for (const auto& c : cases) {
    // Adds the row's JSON to any failure message, since every row fails at the same source line.
    SCOPED_TRACE(c.task);
    TaskRig r(c.task, {0, 0, -5}, c.hero);
    ASSERT_TRUE(r.Ok());
    // The IsLookingAtTheTarget rows depend on this facing: a hero at x = 3 is then in front of the
    // zombie and one at x = -3 behind it. It comes before setup, so a row could still turn the
    // unit.
    r.enemy->MyCharacterMovement()->ForceFlipToRight();
    c.setup(r);
    // Gives the world a few frames after setup, which may have moved the zombie, spawned an ally
    // or pressed a direction, before the task is asked.
    r.w.tw.Step(4);
    // The first tick's status is dropped; the row states what the task answers on the second.
    r.Tick();
    EXPECT_EQ(r.Tick(), c.expected);
  }
}

// Aggression times the task's boost moves the threshold. A distance limit of 4 with a boost of 2
// becomes 4 - 0.5 x 2 = 3 at aggression 0.5, and 4 + 0.5 x 2 = 5 at -0.5. A maxTime of 3 drops to
// 2 in the same way.
TEST(ConditionalTasks, AggressionShiftsTheirThresholdsOnceWhenTheTreeWakes) {
  struct Case {
    const char* task;
    float aggression;
    // Reads the shifted field straight from the task. The AgressionAbove row has no such field to
    // read, so it ticks the tree and returns the status; casting everything to float lets one
    // comparison serve all rows.
    std::function<float(TaskRig&)> effective;
    float expected;
  } cases[] = {
      // allies window: 0.5 x 5 = 2.5 rounds to 2, 0.5 x 7 = 3.5 to 4 (halves to even)
      {R"({"type": "Core.AI.AreAlliesNearby", "agressionBoost": 5})", 0.5f,
       [](TaskRig& r) { return float(r.Task<Core::AI::AreAlliesNearby>()->alliesNumberShift); }, 2},
      {R"({"type": "Core.AI.AreAlliesNearby", "agressionBoost": 7})", 0.5f,
       [](TaskRig& r) { return float(r.Task<Core::AI::AreAlliesNearby>()->alliesNumberShift); }, 4},
      {R"({"type": "Core.AI.IsNearTheTargetSqr", "minDistanceSqrt": 4, "agressionBoost": 2})", 0.5f,
       [](TaskRig& r) { return r.Task<Core::AI::IsNearTheTargetSqr>()->MinDistanceSqrt; }, 3},
      {R"({"type": "Core.AI.NumberOfEnemies", "agressionBoost": 2})", 0.5f,
       [](TaskRig& r) { return r.Task<Core::AI::NumberOfEnemies>()->Distance; }, 6},
      {R"({"type": "Core.AI.MaxTime", "maxTime": 3, "agressionBoost": 2})", 0.5f,
       [](TaskRig& r) { return r.Task<Core::AI::MaxTime>()->_MaxTime; }, 2},
      {R"({"type": "Core.AI.ChanceByAlies"})", 1,
       [](TaskRig& r) { return r.Task<Core::AI::ChanceByAlies>()->MaxChance; }, 0.985f},
      // a negative aggression is an aggression too: it shifts the other way
      {R"({"type": "Core.AI.IsNearTheTargetSqr", "minDistanceSqrt": 4, "agressionBoost": 2})", -0.5f,
       [](TaskRig& r) { return r.Task<Core::AI::IsNearTheTargetSqr>()->MinDistanceSqrt; }, 5},
      {R"({"type": "Core.AI.AreAlliesNearby", "agressionBoost": 4})", -0.5f,
       [](TaskRig& r) { return float(r.Task<Core::AI::AreAlliesNearby>()->alliesNumberShift); }, -2},
      {R"({"type": "Core.AI.AgressionAbove", "tresshold": -1})", -0.5f,
       [](TaskRig& r) { return float(r.Tick()); }, float(TaskStatus::Success)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    // The aggression has to be given at construction, because most rows read the threshold without
    // a tick in between.
    TaskRig r(c.task, {0, 0, -5}, {3, 0, -4}, c.aggression);
    ASSERT_TRUE(r.Ok());
    // The tolerance only absorbs float rounding. Shifts and statuses are whole numbers, so a wrong
    // one is off by at least 1.
    EXPECT_NEAR(c.effective(r), c.expected, 1e-5f);
  }
}

TEST(ConditionalTasks, HpBelowWithNoFullHpComparesWithoutDividingByZero) {
  TaskRig r(R"({"type": "Core.AI.HpBelow", "procentage": 50})");
  ASSERT_TRUE(r.Ok());
  // Template() hands out the full hp as const, so the cast is what lets the test write a zero
  // there. Binding by reference matters: a copy would leave the task's view unchanged.
  auto& full = const_cast<Core::Character::BaseCharacterStats&>(r.enemy->MyStats()->Template());
  // Kept so that the last line can put the full hp back. The checks in between are EXPECTs, which
  // carry on after a failure; an ASSERT among them would return early and leave the template at 0.
  const float keep = full.hp;
  full.hp = 0;
  EXPECT_EQ(r.Tick(), TaskStatus::Failure) << "hp left, no full hp: whole";
  // Written to the field directly rather than through SetHP, so only the number changes.
  r.enemy->MyStats()->hp = 0;
  EXPECT_EQ(r.Tick(), TaskStatus::Success) << "nothing left: empty";
  full.hp = keep;
}

// MaxTime guards a sequence that aborts itself: the branch runs while its time lasts, then a
// re-evaluation fails and the branch is cut.
TEST(ConditionalTasks, MaxTimeCutsItsBranchAtTheFirstReEvaluationPastItsTime) {
  // The 30 s wait is far longer than the test runs, so a Failure must come from MaxTime's
  // re-evaluation and not from the wait ending. A boost of 0 keeps aggression from changing that
  // wait.
  TaskRig r(R"({"type": "Engine.BT.Sequence", "abortType": "Self", "children": [
                 {"type": "Core.AI.MaxTime", "maxTime": 0.5},
                 {"type": "Core.AI.WaitTime", "waitTime": 30, "agressionBoost": 0}]})");
  ASSERT_TRUE(r.Ok());
  // Kept as designed: the timer has not started (-1), so the first re-evaluation already fails.
  TaskStatus s = r.Tick();
  // Allows three more ticks, four in all, and stops at the first status that is not Running. A
  // branch that is never cut leaves the loop still Running and fails the check below.
  for (int i = 0; i < 3 && s == TaskStatus::Running; ++i) s = r.Tick();
  EXPECT_EQ(s, TaskStatus::Failure) << "the branch was cut";
}

// The puppet's slingshot through its real use: A pressed, the shot on the clip's event.
TEST(ConditionalTasks, CanUseWeaponAnswersWhetherTheWeaponCanBeUsedNow) {
  // The nullopt sets no aggression; it fills that parameter so the unit's name can follow it.
  TaskRig r(R"({"type": "Core.AI.CanUseWeapon", "fields": {"type": "A"}})", {0, 0, -5}, {4, 0, -5}, std::nullopt,
            "Puppet");
  ASSERT_TRUE(r.Ok());
  // The cast gives null when slot A is empty or holds another kind of weapon, so the check below
  // must come before any use of `sling`.
  auto* sling = dynamic_cast<Core::Weapons::RangedWeapon*>(r.enemy->Weapons()->GetWeapon(MoveType::A));
  ASSERT_NE(sling, nullptr);
  EXPECT_EQ(r.Tick(), TaskStatus::Success) << "held and ready";
  // Presses A and steps up to 60 frames until the use count drops below its value at the press. It
  // returns as soon as the shot is spent, so a tick right after it falls inside the cooldown.
  const auto shoot = [&] {
    const int before = sling->uses;
    r.Ctl()->AddMove(MoveType::A, true);
    return r.w.tw.StepUntil([&] { return sling->uses < before; }, 60);
  };
  ASSERT_TRUE(shoot());
  // Keeps the cooldown well under the one-second wait at the end of the test, so that the last
  // Failure cannot be put down to cooling down.
  ASSERT_LT(sling->UseInterval, 0.45f);
  EXPECT_EQ(r.Tick(), TaskStatus::Failure) << "cooling down after the shot";
  r.w.tw.StepSeconds(sling->UseInterval);
  EXPECT_EQ(r.Tick(), TaskStatus::Success) << "ready again";
  // Makes the next shot the last one: the count goes from 1 to 0.
  sling->uses = 1;
  // Lets the first shot's state finish, so the next press of A starts from Idle.
  r.w.tw.StepUntil([&] { return StateOf(r.enemy) == "Idle"; }, 60);
  ASSERT_TRUE(shoot());
  r.w.tw.StepSeconds(1);
  EXPECT_EQ(r.Tick(), TaskStatus::Failure) << "spent: the slot is empty";
}

// Runs `step` every frame, after the units' own updates.
class EveryFrame : public Engine::Component {
 public:
  // Stays empty until the test assigns it after AddComponent. The lambdas stored here hold their
  // rig by reference, which works because the component lives in that rig's own world and is
  // stepped with it.
  std::function<void()> step;
  void Update() override {
    // Calling an empty std::function throws, so a component with no step yet does nothing.
    if (step) step();
  }
};

// The speed is compared squared: 0.3 u/s (0.09) is still, 0.35 u/s (0.1225) moves.
TEST(ConditionalTasks, IsMovingComparesTheSquaredSpeed) {
  // The two speeds bracket the limit, which therefore lies between 0.09 and 0.1225 once squared.
  const std::pair<float, TaskStatus> cases[] = {{0.3f, TaskStatus::Failure}, {0.35f, TaskStatus::Success}};
  for (const auto& [speed, expected] : cases) {
    SCOPED_TRACE(speed);
    TaskRig r(R"({"type": "Core.AI.IsMoving"})");
    ASSERT_TRUE(r.Ok());
    auto* drift = r.w.tw.world().CreateGameObject("Drift")->AddComponent<EveryFrame>();
    // Move takes a displacement, so the speed is scaled by the frame time: at 60 frames a second,
    // 0.35 u/s is about 0.0058 units a frame. The speed is copied into `v` because C++17 does not
    // let a lambda capture a structured binding by name.
    drift->step = [&r, v = speed] {
      r.enemy->MyCharacterController()->Move({v * Engine::Time::deltaTime(), 0, 0});
    };
    // The zombie has to have been moved for some frames before the tick, or there would be no
    // speed to compare.
    r.w.tw.Step(2);
    EXPECT_EQ(r.Tick(), expected);
  }
}

// The hero walks away: with a lead per unit of distance, the predicted gap grows past the limit.
TEST(ConditionalTasks, ThePredictiveAxisTestLeadsAMovingTargetByItsDistance) {
  // With 0 there is no lead, and the real gap, under 3, is within the maxDist of 4. With 0.2 the
  // lead grows with the gap: at 2.5 units it is 0.5 s, so a hero walking at 4 u/s, for instance,
  // would be expected 2 units further on, at 4.5.
  const std::pair<float, TaskStatus> cases[] = {{0, TaskStatus::Success}, {0.2f, TaskStatus::Failure}};
  for (const auto& [timePerDistance, expected] : cases) {
    SCOPED_TRACE(timePerDistance);
    TaskRig r(std::string(R"({"type": "Core.AI.IsNearTheTargetSpecificAxisPredictive", "maxDist": 4, "timeSelf": 0,
                             "timePerDistance": )") +
                  std::to_string(timePerDistance) + "}",
              {0, 0, -5}, {1.5f, 0, -5});
    ASSERT_TRUE(r.Ok());
    auto* walk = r.w.tw.world().CreateGameObject("Walk")->AddComponent<EveryFrame>();
    // The direction is added every frame to keep the hero walking while the world steps.
    walk->step = [&r] { r.hero->MyController()->AddDirection({1, 0}); };
    // Waits until he is really moving, since a hero with no velocity would give the same answer
    // for both lead times.
    ASSERT_TRUE(r.w.tw.StepUntil([&] { return r.hero->Animator()->VelocityVector.x > 2; }, 60)) << "walking";
    // Shows that the real gap is still below maxDist when the task is asked, so the Failure in the
    // second case can come only from the prediction.
    ASSERT_LT(r.hero->transform()->position().x - r.enemy->transform()->position().x, 3.f);
    EXPECT_EQ(r.Tick(), expected);
  }
}

}  // namespace

