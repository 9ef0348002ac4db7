// The direct movement and walking tasks on a real zombie and hero: the statuses they return,
// the directions and walks they ask of the controller, and where the zombie ends up.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/ai/DirectMovementTasks.h"
#include "game/ai/WalkingTasks.h"
#include "game/character/CharacterMovement.h"
#include "game/character/IRunningHandler.h"
#include "tests/game/ai/TaskRig.h"

using namespace AITesting;
using TaskStatus = Engine::BT::TaskStatus;
using Engine::Vector3;

namespace {

// One row of the tables for direct movement and for walking. The zombie starts from a fixed place,
// so the hero's position alone decides side and distance unless `setup` moves the zombie. After
// `setup` and a few steps the tree ticks once and must answer `expected`; `after` then looks at
// the push, the facing or the walk that the tick left on the controller.
struct MoveCase {
  const char* task;
  Vector3 hero;  // the zombie stands at (0, 0, -5), facing right
  std::function<void(TaskRig&)> setup;
  TaskStatus expected;
  std::function<bool(TaskRig&)> after;
  const char* what;
};

TEST(DirectMovementTasks, EachMovesOrTurnsTheUnitItsWay) {
  const auto none = [](TaskRig&) {};
  // Charge answers with returnOnEdgeReached in two situations: at the view's edge, and within
  // stopAtDistance of the target. In the third row the hero is 1 away and the limit is 2, so it
  // succeeds at once.
  const MoveCase cases[] = {
      {R"({"type": "Core.AI.Charge", "chargeType": "TowardEnemy"})", {4, 0, -5}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->direction.x > 0.9f; }, "pushes toward the target"},
      {R"({"type": "Core.AI.Charge", "chargeType": "OutwardEnemy"})", {4, 0, -5}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->direction.x < -0.9f; }, "pushes away"},
      {R"({"type": "Core.AI.Charge", "chargeType": "TowardEnemy", "returnOnEdgeReached": "Success",
           "stopAtDistance": 2})",
       {1, 0, -5}, none, TaskStatus::Success, [](TaskRig&) { return true; }, "close enough already"},
      {R"({"type": "Core.AI.Charge", "returnOnEdgeReached": "Failure"})", {-4, 0, -5},
       [](TaskRig& r) { r.Place(r.enemy, {6.f, 0, -5}); }, TaskStatus::Failure,
       [](TaskRig& r) { return r.Ctl()->direction.sqrMagnitude() < 1e-6f; }, "the view's edge ahead: stops"},
      {R"({"type": "Core.AI.Rotate"})", {-3, 0, -5}, none, TaskStatus::Success,
       [](TaskRig& r) { return r.enemy->MyCharacterMovement()->LooksLeft() && r.Ctl()->direction.x < 0; },
       "turned to the target behind it"},
      {R"({"type": "Core.AI.Rotate"})", {3, 0, -5}, none, TaskStatus::Success,
       [](TaskRig& r) { return !r.enemy->MyCharacterMovement()->LooksLeft(); }, "already facing it"},
      {R"({"type": "Core.AI.Rotate", "mode": "toAlly"})", {-3, 0, -5}, none, TaskStatus::Success,
       [](TaskRig& r) { return !r.enemy->MyCharacterMovement()->LooksLeft(); }, "no ally: no turn"},
      {R"({"type": "Core.AI.RotateToFurtherBound"})", {3, 0, -5}, [](TaskRig& r) { r.Place(r.enemy, {4, 0, -5}); },
       TaskStatus::Success, [](TaskRig& r) { return r.enemy->MyCharacterMovement()->LooksLeft(); },
       "right of the view's middle: looks left"},
      {R"({"type": "Core.AI.Run"})", {3, 0, -5}, none, TaskStatus::Success,
       [](TaskRig& r) { return r.Ctl()->Running()->IsRunning(); }, "runs"},
      {R"({"type": "Core.AI.SetMoveDir", "direction": [0, 1]})", {3, 0, -5}, none, TaskStatus::Success,
       [](TaskRig& r) { return std::fabs(r.Ctl()->direction.y - 1) < 1e-5f; }, "pushes the direction"},
      {R"({"type": "Core.AI.JumpToEnemy"})", {3, 0, -5}, none, TaskStatus::Success,
       [](TaskRig& r) { return r.enemy->MyCharacterMovement()->HasActiveConstantSpeedBehaviour(); }, "in flight"},
      {R"({"type": "Core.AI.JumpToEnemy"})", {3, 0, -5},
       [](TaskRig& r) { r.Ctl()->SetControllerBlocked(&r, Core::Character::Controller::BlockMode::StartBlock); },
       TaskStatus::Failure, [](TaskRig& r) { return !r.enemy->MyCharacterMovement()->HasActiveConstantSpeedBehaviour(); },
       "blocked: no jump"},
      {R"({"type": "Core.AI.JumpToEnemy"})", {0, 0, -3},
       [](TaskRig& r) { r.enemy->MyCharacterMovement()->ForceFlipToLeft(); }, TaskStatus::Success,
       [](TaskRig& r) { return r.enemy->MyCharacterMovement()->LooksLeft(); }, "straight across in depth: no turn"},
      {R"({"type": "Core.AI.Charge", "chargeType": "TowardEnemy"})", {4, 0, -5},
       [](TaskRig& r) {
         // Sets the push to zero before the block, so that a push left from the settling time is
         // not mistaken for one that got through.
         r.Ctl()->AddDirection({0, 0});
         // The rig's address serves as the blocker's identity. The block is not lifted in this
         // row, so it is still on when the tree ticks.
         r.Ctl()->SetControllerBlocked(&r, Core::Character::Controller::BlockMode::StartBlock);
       },
       TaskStatus::Running, [](TaskRig& r) { return r.Ctl()->direction.sqrMagnitude() < 1e-6f; },
       "blocked: the push is dropped, the charge goes on"},
      {R"({"type": "Core.AI.Rotate", "mode": "toCenter"})", {4, 0, -6}, [](TaskRig& r) { r.Place(r.enemy, {3, 0, -5}); },
       TaskStatus::Success, [](TaskRig& r) { return r.enemy->MyCharacterMovement()->LooksLeft(); },
       "right of the camera: turns to face the middle, away from the target"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    TaskRig r(c.task, {0, 0, -5}, c.hero);
    ASSERT_TRUE(r.Ok());
    // The task may have turned the unit while the rig settled, so the facing is set again. This
    // comes before `setup` because one row needs the unit to look left instead.
    r.enemy->MyCharacterMovement()->ForceFlipToRight();
    c.setup(r);
    // Gives the gathered facts time to take in the places and states that `setup` changed; the
    // task decides from those facts.
    r.w.tw.Step(4);
    EXPECT_EQ(r.Tick(), c.expected);
    // Checked straight after the tick with no step between, so a push is read before later
    // movement can change it.
    EXPECT_TRUE(c.after(r)) << c.what;
  }
}

// With an offset of 1 the aim is about x 3 for a hero at x 4. The bounds of 1.5 and 4 leave room
// for the flight and ask just for the right direction and no overshoot.
TEST(DirectMovementTasks, JumpToEnemyLandsShortOfTheTarget) {
  TaskRig r(R"({"type": "Core.AI.JumpToEnemy", "offset": [1, 0]})", {0, 0, -5}, {4, 0, -5});
  ASSERT_TRUE(r.Ok());
  // One jump only: a restarted tree would leap again from the landing place and spoil the final
  // position.
  r.Tree()->restartWhenComplete = false;
  // Success comes at take-off, not at landing, which is why the flight is stepped through
  // separately.
  EXPECT_EQ(r.Tick(), TaskStatus::Success);
  r.w.tw.StepSeconds(1.5);
  EXPECT_GT(r.enemy->transform()->position().x, 1.5f) << "it flew toward the hero";
  EXPECT_LT(r.enemy->transform()->position().x, 4.f) << "and came down short of him";
}

TEST(DirectMovementTasks, TeleportToEnemyPressesItsMoveThenAppearsBesideTheTarget) {
  // A pool with a single offset leaves no choice of place: 3 - 1.5 = 1.5. With predictionTime 0
  // the goal is taken from where the target stands, and three different return values make the
  // phases distinguishable.
  TaskRig r(R"({"type": "Core.AI.TeleportToEnemy", "offsetPool": [[-1.5, 0]], "predictionTime": 0,
                "agressionBoost": 0, "returnOnFail": "Failure", "returnOnTeleporting": "Running",
                "returnOnTeleported": "Success"})",
            {-5, 0, -5}, {3, 0, -5});
  ASSERT_TRUE(r.Ok());
  r.enemy->MyCharacterMovement()->ForceFlipToRight();
  r.Tree()->restartWhenComplete = false;
  r.Task<Core::AI::TeleportToEnemy>()->LastRefreshStatus = {};  // forget the run made while the rig settled
  r.Tree()->Restart();
  r.pressed.clear();
  TaskStatus s = r.Tick();
  EXPECT_EQ(s, TaskStatus::Running) << "teleporting";
  EXPECT_TRUE(r.Pressed(MoveType::Taunt)) << "the start move";
  int ticks = 1;
  while (s == TaskStatus::Running && ticks < 20) s = r.Tick(), ++ticks;
  EXPECT_EQ(s, TaskStatus::Success);
  // Three ticks mean at least two Running answers: the one that started the teleport and one more
  // during the delay.
  EXPECT_GE(ticks, 3) << "it waits out its delay (0.5 - 0.3 s)";
  // The task's Success is given half a second to show in the unit's position before that is read.
  r.w.tw.StepSeconds(0.5);
  const Vector3 p = r.enemy->transform()->position();
  EXPECT_NEAR(p.x, 1.5f, 0.3f) << "1.5 short of the hero on the side it looks from";
  EXPECT_NEAR(p.z, -5, 0.3f);
}

// Started, then left unticked for longer than 0.25 s: the place chosen then is stale, so the
// task chooses again beside where the target stands now, and presses its start move again.
TEST(DirectMovementTasks, AnInterruptedTeleportChoosesItsPlaceAgain) {
  TaskRig r(R"({"type": "Core.AI.TeleportToEnemy", "offsetPool": [[-1.5, 0]], "predictionTime": 0,
                "agressionBoost": 0, "returnOnFail": "Failure", "returnOnTeleporting": "Running",
                "returnOnTeleported": "Success"})",
            {-5, 0, -5}, {3, 0, -5});
  ASSERT_TRUE(r.Ok());
  r.enemy->MyCharacterMovement()->ForceFlipToRight();
  r.Tree()->restartWhenComplete = false;
  // Drops the record of the run made during settling. Otherwise this start could pass for a
  // continuation of that run and keep its place instead of choosing one.
  r.Task<Core::AI::TeleportToEnemy>()->LastRefreshStatus = {};
  r.Tree()->Restart();
  ASSERT_EQ(r.Tick(), TaskStatus::Running);
  auto* task = r.Task<Core::AI::TeleportToEnemy>();
  // The first choice, 3 - 1.5 = 1.5, is pinned so that the later value is known to be a new
  // choice.
  EXPECT_NEAR(task->cashedTeleportPos.x, 1.5f, 0.05f);
  // Only the tree stops. The world keeps stepping, so time passes for the task without it being
  // refreshed.
  r.Tree()->SetEnabled(false);  // no ticks for a while
  // The hero moves in both x and depth, so the new place must differ in both: 6 - 1.5 = 4.5 and z
  // -6.
  r.Place(r.hero, {6, 0, -6});
  r.w.tw.StepSeconds(0.5);
  // Removes the press of the first start; the Taunt found below can then come only from the
  // second.
  r.pressed.clear();
  EXPECT_EQ(r.Tick(), TaskStatus::Running) << "teleporting again, not teleported";
  EXPECT_NEAR(task->cashedTeleportPos.x, 4.5f, 0.1f) << "beside the target's new place";
  EXPECT_NEAR(task->cashedTeleportPos.z, -6, 0.1f);
  EXPECT_TRUE(r.Pressed(MoveType::Taunt)) << "the start move once more";
  // The unit began at x -5. Being still left of -4 shows that it was sent neither to the stale
  // place at 1.5 nor to the new one.
  EXPECT_LT(r.enemy->transform()->position().x, -4) << "it has not moved yet";
}

TEST(DirectMovementTasks, TeleportToEnemyNeverUsesAPlaceCloserThanItsMinimum) {
  // The single offset puts the place at 2 - 1 = 1, one unit from the zombie at 0, which is under
  // the minimum. The pool holds no other place to fall back on, so the task fails.
  TaskRig r(R"({"type": "Core.AI.TeleportToEnemy", "offsetPool": [[-1, 0]], "predictionTime": 0,
                "returnOnFail": "Failure", "returnOnTeleporting": "Running"})",
            {0, 0, -5}, {2, 0, -5});
  ASSERT_TRUE(r.Ok());
  r.pressed.clear();
  EXPECT_EQ(r.Tick(), TaskStatus::Failure) << "one unit from where it stands";
  // The place is judged before the start move goes out, so a refused teleport shows no animation.
  EXPECT_FALSE(r.Pressed(MoveType::Taunt));
}

// ---- walking -------------------------------------------------------------------------------

TEST(WalkingTasks, EachStartsTheWalkItsRuleGivesOrAnswersWithoutOne) {
  const auto none = [](TaskRig&) {};
  // Several rows come in pairs around a limit. For AlignWithTarget a depth gap of 3 starts a walk
  // and a gap of 0.3 counts as in line; for Dodge a gap of 1 makes the unit step aside and a gap
  // of 4 is already out of the line.
  const MoveCase cases[] = {
      {R"({"type": "Core.AI.GoToTheTarget"})", {4, 0, -5}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->IsGoToActive(); }, "walks"},
      {R"({"type": "Core.AI.AlignWithTarget"})", {0.5f, 0, -2}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->IsGoToActive(); }, "walks to the target's depth"},
      {R"({"type": "Core.AI.AlignWithTarget"})", {3, 0, -5.3f}, none, TaskStatus::Success,
       [](TaskRig& r) { return !r.Ctl()->IsGoToActive(); }, "in line already"},
      {R"({"type": "Core.AI.KeepOffset", "statusOnPosReached": "Success"})", {1, 0, -5}, none, TaskStatus::Success,
       [](TaskRig&) { return true; }, "one unit beside it already"},
      {R"({"type": "Core.AI.KeepOffset"})", {5, 0, -5}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->IsGoToActive(); }, "walks up beside it"},
      {R"({"type": "Core.AI.CoverAllies"})", {4, 0, -5}, none, TaskStatus::Failure,
       [](TaskRig& r) { return !r.Ctl()->IsGoToActive(); }, "alone: nobody to cover"},
      {R"({"type": "Core.AI.AlignWithAlly"})", {4, 0, -5}, none, TaskStatus::Failure,
       [](TaskRig&) { return true; }, "alone"},
      {R"({"type": "Core.AI.CircleAround", "radius": 3, "radiusIncreasePerAlly": 0})", {1, 0, -5}, none,
       TaskStatus::Running, [](TaskRig& r) { return r.Ctl()->IsGoToActive(); }, "circles"},
      {R"({"type": "Core.AI.Dodge"})", {3, 0, -4}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->IsGoToActive(); }, "steps out of the line"},
      {R"({"type": "Core.AI.Dodge"})", {3, 0, -1}, none, TaskStatus::Success, [](TaskRig&) { return true; },
       "out of the line already"},
      {R"({"type": "Core.AI.GoToAnotherBound", "boundType": "Right"})", {-3, 0, -5}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->IsGoToActive(); }, "off to the right edge"},
      {R"({"type": "Core.AI.ReturnToSection"})", {3, 0, -5}, none, TaskStatus::Failure,
       [](TaskRig& r) { return !r.Ctl()->IsGoToActive(); }, "in the view"},
      {R"({"type": "Core.AI.StayAwayFromAllies"})", {3, 0, -5}, none, TaskStatus::Failure,
       [](TaskRig&) { return true; }, "no ally near: stays"},
      {R"({"type": "Core.AI.StayAwayFromAllies", "tresshold": 1})", {3, 0, -5},
       [](TaskRig& r) { r.w.Enemy("Zombie", {0.5f, 0, -4.5f}); }, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->IsGoToActive(); }, "an ally close: steps away"},
      {R"({"type": "Core.AI.WonderAround"})", {3, 0, -5}, none, TaskStatus::Running,
       [](TaskRig& r) { return r.Ctl()->IsGoToActive() && r.Task<Core::AI::WonderAround>()->currentPoints.size() == 2; },
       "the first of three legs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    TaskRig r(c.task, {0, 0, -5}, c.hero);
    ASSERT_TRUE(r.Ok());
    r.enemy->MyCharacterMovement()->ForceFlipToRight();
    // The row with a close ally spawns it here, about 0.71 away (0.5 in x and 0.5 in depth),
    // inside the threshold of 1.
    c.setup(r);
    // An ally spawned or a unit moved just above must reach the gathered facts before the task is
    // asked.
    r.w.tw.Step(4);
    EXPECT_EQ(r.Tick(), c.expected);
    EXPECT_TRUE(c.after(r)) << c.what;
  }
}

// Where a walk ends: the goal each rule gives, reached by the real walk.
TEST(WalkingTasks, TheWalksEndWhereTheirRulesPutTheGoal) {
  // Unlike the tables above, which look at the first tick, these rows follow the walk to its end
  // and compare the place reached with `goal`. Dodge's goals lie 2 from the target's depth: -4 - 2
  // = -6 below it, -5 + 2 = -3 above it, and for a target at -1 the step up would give 1, outside
  // the band, so -1 - 2 = -3 is taken.
  struct Case {
    const char* task;
    Vector3 hero;
    std::function<void(TaskRig&)> setup;
    Vector3 goal;
    // Applied to x and z separately. It is wider where the rule itself counts the unit as arrived
    // some way from the goal.
    float tolerance;
    const char* what;
  } cases[] = {
      {R"({"type": "Core.AI.GoToTheTarget", "noiseStrenght": 0})", {4, 0, -5}, [](TaskRig&) {}, {3, 0, -5}, 0.35f,
       "one unit short of the target on its own side"},
      {R"({"type": "Core.AI.GoToTheTarget", "noiseStrenght": 0})", {5.8f, 0, -5},
       [](TaskRig& r) { r.Place(r.enemy, {7.5f, 0, -6.5f}); }, {4.8f, 0, -5}, 0.35f,
       "its own side outside the view: the far side"},
      {R"({"type": "Core.AI.AlignWithTarget", "errorMargin": [1, 0.2]})", {1, 0, -2}, [](TaskRig&) {}, {0, 0, -2}, 0.35f,
       "to the target's depth, x kept"},
      {R"({"type": "Core.AI.KeepOffset", "predictionTime": 0, "errorMargin": [0.2, 0.2]})", {4, 0, -5},
       [](TaskRig&) {}, {3, 0, -5}, 0.35f, "offset 1 beside it"},
      // Dodge calls the step done within 1 of its goal and cuts the walk there: the unit stops, it does not walk on.
      {R"({"type": "Core.AI.Dodge"})", {3, 0, -4}, [](TaskRig&) {}, {0, 0, -6}, 1, "a step below the target's line"},
      {R"({"type": "Core.AI.Dodge"})", {3, 0, -5}, [](TaskRig&) {}, {0, 0, -3}, 1, "in its line: a step above"},
      {R"({"type": "Core.AI.AlignWithTarget"})", {1, 0, -8}, [](TaskRig&) {}, {0, 0, -8}, 1,
       "lined up within its margin: stands"},
      // Below the target would be the way (-0.5 lies above -1), but a step above -1 leaves the band: below.
      {R"({"type": "Core.AI.Dodge"})", {3, 0, -1}, [](TaskRig& r) { r.Place(r.enemy, {0, 0, -0.5f}); }, {0, 0, -3}, 1,
       "near the band's top edge: a step below the target"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TaskRig r(c.task, {0, 0, -5}, c.hero);
    ASSERT_TRUE(r.Ok());
    r.enemy->MyCharacterMovement()->ForceFlipToRight();
    c.setup(r);
    r.w.tw.Step(4);
    // The statuses are ignored and the tree may start again after completing, so the unit must
    // also stay at the goal when the rule is applied repeatedly, not just pass through it.
    for (int i = 0; i < 40; ++i) r.Tick();
    const Vector3 p = r.enemy->transform()->position();
    EXPECT_NEAR(p.x, c.goal.x, c.tolerance);
    EXPECT_NEAR(p.z, c.goal.z, c.tolerance);
  }
}

TEST(WalkingTasks, KeepOffsetStandsFartherOutWithAlliesNearTheTarget) {
  // Stopping x without allies, then with them; the second is judged against the first.
  float stop[2] = {0, 0};
  // `allies` is a switch, not a count: the second round adds two zombies.
  for (int allies = 0; allies < 2; ++allies) {
    // The zombie comes from the right of a hero at x 0, so offset 1 means stopping at x 1, and a
    // larger x means farther out.
    TaskRig r(R"({"type": "Core.AI.KeepOffset", "predictionTime": 0, "errorMargin": [0.2, 0.2]})", {6, 0, -5},
              {0, 0, -5});
    ASSERT_TRUE(r.Ok());
    // Allies close to the hero on the same side (their own trees off, so they stay there).
    if (allies)
      for (Vector3 at : {Vector3{0.6f, 0, -5.8f}, Vector3{0.9f, 0, -4.2f}}) BT(r.w.Enemy("Zombie", at))->SetAIEnabled(false);
    for (int i = 0; i < 40; ++i) r.Tick();
    stop[allies] = r.enemy->transform()->position().x;
  }
  EXPECT_NEAR(stop[0], 1, 0.35f) << "alone: offset 1";
  // How far the allies push the offset out is left open; the test asks for at least 0.15 more than
  // when alone.
  EXPECT_GT(stop[1], stop[0] + 0.15f) << "farther out while allies stand nearer the hero";
}

TEST(WalkingTasks, ReturnToSectionWalksBackToNearTheEdgeByHowManyEnemiesAreLeft) {
  struct Case {
    // Enemies besides the one under test, so the rows stand for three and two enemies in all.
    int others;
    // Positive lies outside the view, negative inside. With two others the unit stops at 8 + 5 =
    // 13, still out of the picture; with one other it comes in to 8 - 2 = 6.
    float edgeGap;  // how far past the right edge (8) it stops
  } cases[] = {{2, 5}, {1, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.others);
    TaskRig r(R"({"type": "Core.AI.ReturnToSection"})", {16, 0, -5}, {0, 0, -5});
    ASSERT_TRUE(r.Ok());
    // The others stand inside the view at x -4 and -3, far from the walker's path, which starts at
    // x 16.
    for (int i = 0; i < c.others; ++i) r.w.Enemy("Zombie", {-4.f + i, 0, -7});
    // Enough ticks for the longest walk here, the 10 units from 16 to 6.
    for (int i = 0; i < 60; ++i) r.Tick();
    EXPECT_NEAR(r.enemy->transform()->position().x, 8 + c.edgeGap, 0.6f);
  }
}

TEST(WalkingTasks, WonderAroundWalksThreeLegsAndThenFails) {
  TaskRig r(R"({"type": "Core.AI.WonderAround", "randomizeStrenght": 0})", {0, 0, -5}, {2, 0, -3});
  ASSERT_TRUE(r.Ok());
  // The run ends in Failure, and a restart would fill the queue again before the empty queue could
  // be seen.
  r.Tree()->restartWhenComplete = false;
  // Begins with a full set of legs, as the run made during settling may have used some.
  r.Tree()->Restart();
  TaskStatus s = r.Tick();
  auto* task = r.Task<Core::AI::WonderAround>();
  ASSERT_EQ(s, TaskStatus::Running);
  // Starting a leg takes its point off the queue, so three legs leave two points after the first
  // tick.
  EXPECT_EQ(task->currentPoints.size(), 2u) << "one leg walking, two queued";
  int ticks = 0;
  while (s == TaskStatus::Running && ticks < 300) s = r.Tick(), ++ticks;
  // Failure is the normal end of this task: it comes once the last leg is walked and no point
  // remains. The cap of 300 ticks keeps a stuck walk from hanging the test.
  EXPECT_EQ(s, TaskStatus::Failure) << "the queue ran out";
  EXPECT_TRUE(task->currentPoints.empty());
}

// The preferred side would take the goal past the view's right edge: the other side is taken,
// and kept as the preference from then on.
TEST(WalkingTasks, CircleAroundAtTheViewsEdgeTurnsToItsOtherSideAndKeepsIt) {
  // The target stands at x 5 and the radius is 3, so a goal on its right reaches toward the view's
  // edge while the left side has room.
  TaskRig r(R"({"type": "Core.AI.CircleAround", "startPointMode": "PreferClockWise", "radius": 3,
                "radiusIncreasePerAlly": 0})",
            {5, 0, -3}, {5, 0, -7});
  ASSERT_TRUE(r.Ok());
  auto* task = r.Task<Core::AI::CircleAround>();
  // Forgets the side chosen while the rig settled; otherwise a switch already made then would hide
  // the one tested here.
  task->cashedDir = {};
  r.w.tw.StepSeconds(0.4);  // a fresh start: more than 0.3 s since its last update
  EXPECT_EQ(r.Tick(), TaskStatus::Running);
  // The stored direction itself has changed, not just this one goal, so later updates start from
  // the new side.
  EXPECT_EQ(task->cashedDir.direction, Core::AI::Direction::PreferCounterClockWise);
  EXPECT_TRUE(r.Ctl()->IsGoToActive());
  r.w.tw.StepSeconds(0.5);
  EXPECT_LT(r.enemy->transform()->position().x, 5) << "round the target's left, away from the edge";
}

// With prioritizeX the unit first walks along x at its own depth; without, straight to the goal.
TEST(WalkingTasks, KeepOffsetWithPrioritizeXGetsTheXRightFirst) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first);
    // errorMargin is left at its default, since just the path is compared here and not the exact
    // stopping point.
    TaskRig r(std::string(R"({"type": "Core.AI.KeepOffset", "predictionTime": 0, "prioritizeX": )") +
                  (first ? "true" : "false") + "}",
              {0, 0, -5}, {5, 0, -8});
    ASSERT_TRUE(r.Ok());
    // The unit may have started walking while the rig settled. With the tree off, it can be put
    // back without being sent off again before the measured tick.
    r.Tree()->SetEnabled(false);
    r.Place(r.enemy, {0, 0, -5});
    EXPECT_EQ(r.Tick(), TaskStatus::Running);
    // Half a second catches the unit on its way, while the two paths still differ; at the goal
    // both would have reached the target's depth.
    r.w.tw.StepSeconds(0.5);
    const Vector3 p = r.enemy->transform()->position();
    // The goal is 5 - 1 = 4 in x. Both variants must make headway there, so a unit that keeps its
    // depth by standing still does not pass.
    EXPECT_GT(p.x, 0.5f) << "on its way to x 4";
    if (first)
      EXPECT_NEAR(p.z, -5, 0.1f) << "its depth kept";
    else
      EXPECT_LT(p.z, -5.2f) << "heading for the target's depth as well";
  }
}

}  // namespace

