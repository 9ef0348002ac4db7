/*
 * Drives a Controller through its public calls in a small simulated world and checks the move
 * buffer, the input blocks, the combo and running detection, and walks to a position. Moves enter
 * through AddMove and AddDirection, the queries read them back, and time advances only when a test
 * steps the world. ControllerTest makes one character and steps once, because the running handler
 * appears on the first frame. GoToTest adds a straight-line path provider and moves the character
 * itself, following the controller's direction. The last test builds its own world, with a stage
 * registry created before the character.
 */
#include <gtest/gtest.h>

#include "game/character/SideRunningDoubleTap.h"
#include "game/core/StageChangeRegistry.h"
#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;
using Engine::Vector2;
using Engine::Vector3;

namespace {

struct ControllerTest : ::testing::Test {
  CharacterWorld w;
  FakeUnit* unit = nullptr;
  Controller* ctr = nullptr;
  void SetUp() override {
    std::tie(unit, ctr) = w.MakeCharacter("Hero");
    w.tw.Step();  // first frame installs the double-tap handler
  }
  // Index 0 is the most recent move and higher indices go back in time, so this reads whatever was
  // buffered last.
  MoveType Newest() const { return ctr->LastMoveInstance(0).Type(); }
};

TEST_F(ControllerTest, BufferKeepsTenAndRaisesBeforeTheTrim) {
  std::vector<size_t> sizesSeen;
  std::vector<MoveType> raised;
  // The lambda holds references to the two local vectors, so it must not be raised once this test
  // body has returned.
  ctr->OnControllerMoved.Add(Engine::Callback<const MoveInstance&>::Lambda(this, [&](const MoveInstance& m) {
    sizesSeen.push_back(ctr->Moves().size());
    raised.push_back(m.Type());
  }));
  // Ten B presses fill the buffer exactly. The A that follows makes it eleven while the event
  // runs, and the trim then brings it back to ten.
  for (int i = 0; i < 10; ++i) ctr->AddMove(MoveType::B, true);
  ctr->AddMove(MoveType::A, true);
  ASSERT_EQ(ctr->Moves().size(), 10u);
  EXPECT_EQ(sizesSeen.back(), 11u);  // the event saw the eleventh move before the oldest went
  EXPECT_EQ(raised.back(), MoveType::A);
  EXPECT_EQ(Newest(), MoveType::A);

  // The record overload buffers silently.
  ctr->AddMove(MoveInstance(Engine::Time::time(), MakeMove(MoveType::Taunt, true)));
  // Still eleven: ten B presses and one A. The Taunt record went into the buffer and pushed out
  // the oldest move, yet raised no event.
  EXPECT_EQ(raised.size(), 11u);
  EXPECT_EQ(Newest(), MoveType::Taunt);
  EXPECT_EQ(ctr->Moves().size(), 10u);
}

TEST_F(ControllerTest, BlockedMovesAreDroppedButStunInputsStillCount) {
  ctr->SetControllerBlocked(this, Controller::BlockMode::StartBlock, true);
  EXPECT_EQ(unit->deactivations, 1);
  // The counts are cumulative, so the order of the rows matters: A, Block and Jump bring the
  // counter to 3, then B and Taunt leave it there.
  struct Case { MoveType type; int countAfter; } cases[] = {
      {MoveType::A, 1}, {MoveType::Block, 2}, {MoveType::Jump, 3}, {MoveType::B, 3}, {MoveType::Taunt, 3}};
  for (auto c : cases) {
    ctr->AddMove(c.type, false);  // releases count as well
    EXPECT_EQ(ctr->InputCount, c.countAfter) << MoveTypeName(c.type);
  }
  ctr->AddDirection({1, 0});
  EXPECT_EQ(ctr->InputCount, 3) << "a direction while blocked neither buffers nor counts";
  EXPECT_TRUE(ctr->Moves().empty());
  EXPECT_EQ(ctr->direction, Vector2::zero());

  ctr->AddMove(MoveType::A, true, /*ignoreBlock*/ true);
  EXPECT_EQ(Newest(), MoveType::A) << "scripted drivers pass the block";
}

TEST_F(ControllerTest, BlocksAreKeyedByOwner) {
  // Only the addresses of these two variables matter, as keys for the blockers; their values are
  // never read.
  int setPiece = 0, bonusGame = 0;
  ctr->SetControllerBlocked(&setPiece, Controller::BlockMode::StartBlock, false);
  ctr->SetControllerBlocked(&setPiece, Controller::BlockMode::StartBlock, false);
  ctr->SetControllerBlocked(&bonusGame, Controller::BlockMode::StartBlock, false);
  EXPECT_EQ(ctr->BlockerCount(), 2u) << "each owner at most once";
  ctr->SetControllerBlocked(&setPiece, Controller::BlockMode::StopBlock, false);
  EXPECT_TRUE(ctr->ControllerBlocked()) << "the other owner keeps it blocked";
  // Stopping twice for the same owner must not use up the other owner's block. A plain counter
  // would reach zero here and free the controller.
  ctr->SetControllerBlocked(&setPiece, Controller::BlockMode::StopBlock, false);
  EXPECT_TRUE(ctr->ControllerBlocked());
  // Puts both owners back in place, so that RemoveAllBlocks has two blocks to lift. It is called
  // with a null owner because it does not look for a particular one.
  ctr->SetControllerBlocked(&setPiece, Controller::BlockMode::StartBlock, false);
  ctr->SetControllerBlocked(nullptr, Controller::BlockMode::RemoveAllBlocks, false);
  EXPECT_FALSE(ctr->ControllerBlocked());
}

TEST_F(ControllerTest, StartBlockClearsMovesOnlyWhenAsked) {
  ctr->AddDirection({1, 0});
  ctr->AddMove(MoveType::A, true);
  int owner = 0;
  ctr->SetControllerBlocked(&owner, Controller::BlockMode::StartBlock, false);
  EXPECT_EQ(ctr->Moves().size(), 2u);
  // The same owner is already registered, so this call adds no blocker, but its clear flag still
  // takes effect: both moves go and the stick returns to zero.
  ctr->SetControllerBlocked(&owner, Controller::BlockMode::StartBlock, true);
  EXPECT_TRUE(ctr->Moves().empty());
  EXPECT_EQ(ctr->direction, Vector2::zero());
}

TEST_F(ControllerTest, HasMoveCountsAPressOnItsFrameAndTheTwoAfter) {
  ctr->AddMove(MoveType::A, true);
  const auto pressFrame = static_cast<int64_t>(Engine::Time::frameCount());
  for (int after = 0; after <= 3; ++after) {
    // The signed type lets now - 2 drop below zero in the first frames of a run without wrapping
    // around.
    const auto now = static_cast<int64_t>(Engine::Time::frameCount());
    // The third argument is the oldest frame accepted. For a press on frame P, two frames later
    // the limit is P and the press counts; three frames later it is P + 1 and the press is out.
    EXPECT_EQ(ctr->HasMove(MoveType::A, true, now - 2, 2), after <= 2) << "frames after press: " << after;
    EXPECT_FALSE(ctr->HasMove(MoveType::A, false, pressFrame, 2)) << "a press is not a release";
    w.tw.Step();
  }
  // Too old by time: the scan stops at the first move older than the window.
  EXPECT_FALSE(ctr->HasMove(MoveType::A, true, 0, 0.01f));
  // The loop has stepped four frames, so the press is about 0.067 s old: outside a window of 0.01
  // s but well inside one of 2 s. The frame limit of 0 leaves the age as the only filter.
  EXPECT_TRUE(ctr->HasMove(MoveType::A, true, 0, 2));
}

TEST_F(ControllerTest, PredicateQueriesMarkAndClearUsedMoves) {
  ctr->AddMove(MoveType::A, true);
  ctr->AddMove(MoveType::B, true);
  ctr->AddMove(MoveType::A, false);
  auto isA = [](const MoveInstance& m) { return m.Type() == MoveType::A; };

  MoveInstance got;
  // The result is a copy of the record, taken with its used flag already raised.
  ASSERT_TRUE(ctr->TryGetMove(isA, got, /*olderFirst*/ false, /*riseUsedFlag*/ true));
  EXPECT_FALSE(std::get<bool>(got.moveObject->value())) << "newest first finds the release";
  EXPECT_TRUE(got.used);
  std::vector<MoveInstance> all;
  EXPECT_EQ(ctr->TryGetMoves(isA, all, true, false), 2);
  EXPECT_TRUE(std::get<bool>(all.front().moveObject->value())) << "oldest first";
  // The true argument marks every match as used. Before this call only the release was marked, so
  // without it the next line would clear one move instead of two.
  EXPECT_EQ(ctr->CountMoves(isA, true), 2);
  EXPECT_EQ(ctr->ClearUsedMoves(), 2);
  EXPECT_EQ(ctr->Moves().size(), 1u);
  // On failure the output is overwritten, so the release found earlier does not linger in got.
  EXPECT_FALSE(ctr->TryGetMove(isA, got, true, false));
  EXPECT_EQ(got.time, -1) << "nothing found gives the empty record";
  EXPECT_EQ(got.Type(), MoveType::Null);
}

TEST_F(ControllerTest, ClearingOperations) {
  for (MoveType t : {MoveType::A, MoveType::Direction, MoveType::B, MoveType::Direction, MoveType::A}) {
    if (t == MoveType::Direction)
      ctr->AddDirection({0, 1});
    else
      ctr->AddMove(t, true);
    w.tw.Step();
  }
  // The limit counts moves examined, not moves removed. The newest two are the last A and a
  // direction, so one A goes and the A at the start of the sequence survives.
  ctr->ClearLastMoveOfType([](const MoveInstance& m) { return m.Type() == MoveType::A; }, 2);
  EXPECT_EQ(ctr->Moves().size(), 4u) << "only the newest two are looked at";
  ctr->ClearMoves(MoveType::Direction);
  EXPECT_EQ(ctr->Moves().size(), 2u);
  // Asking for more moves than are buffered is allowed; the count is cut down to the two that
  // remain, A and B.
  ctr->ClearLastMove(99);
  EXPECT_TRUE(ctr->Moves().empty()) << "never more than the buffer holds";

  ctr->AddMove(MoveType::A, true);
  w.tw.StepSeconds(0.5);
  ctr->AddMove(MoveType::B, true);
  // The float overload clears by age in seconds: A is 0.5 s old and goes, B was added on this
  // frame and stays.
  ctr->ClearMoves(0.25f);
  ASSERT_EQ(ctr->Moves().size(), 1u);
  EXPECT_EQ(Newest(), MoveType::B);
}

TEST_F(ControllerTest, LastMovesAndDirections) {
  float age = 0;
  // With an empty buffer both the record's time and the reported age are -1, so callers can tell
  // "no move" from a move made just now.
  EXPECT_EQ(ctr->LastMove(0, age).time, -1);
  EXPECT_EQ(age, -1);

  ctr->AddDirection({1, 0});
  ctr->AddDirection({0, 0});
  EXPECT_EQ(std::get<Vector2>(ctr->LastNonZeroDirection().moveObject->value()).x, 1) << "zero sticks are skipped";
  w.tw.Step(3);
  // Index 1 is the push to the right, one before the zero stick. It was added three frames ago,
  // which makes 3/60 = 0.05 s.
  ctr->LastMove(1, age);
  EXPECT_NEAR(age, 3.0 / 60.0, 1e-4);
  ctr->AddMove(MoveType::A, true);
  // The push to the right is still in the buffer, but the search goes back from the newest move
  // and gives up at the first one that is not a direction.
  EXPECT_EQ(ctr->LastNonZeroDirection().Type(), MoveType::Null) << "a button ends the walk back";
  // The argument is the highest index printed, not a count: 1 prints indices 1 and 0, the older
  // first, followed by the size of the whole buffer.
  EXPECT_EQ(ctr->PrintLastMoves(1, false), "Moves: [(Direction, (0.00, 0.00))], [(A, True)], from 3 moves");
}

TEST_F(ControllerTest, DidComboMatchesInOrderWithAgeLimits) {
  // Listed in the order the moves must be made, each with an age limit in seconds. An up that is
  // 0.3 s old still matches although other moves came after it; one that is 0.8 s old does not.
  const std::vector<ComboMove> upDown = {{MakeMove(MoveType::Direction, Vector2{0, 1}), 0.7f},
                                         {MakeMove(MoveType::Direction, Vector2{0, -1}), 0.7f}};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> steps;  // move, then seconds to wait
    bool expected;
  } cases[] = {
      {"up then down", {{"up", 0.1}, {"down", 0}}, true},
      {"other moves between", {{"up", 0.1}, {"A", 0.1}, {"right", 0.1}, {"down", 0}}, true},
      {"down then up", {{"down", 0.1}, {"up", 0}}, false},
      {"up too old", {{"up", 0.8}, {"down", 0}}, false},
      {"down alone", {{"down", 0}}, false},
  };
  for (auto& c : cases) {
    // Without this, an up left over from the previous case could complete the next one.
    ctr->ClearMoves();
    for (auto& [move, wait] : c.steps) {
      if (move == "up") ctr->AddDirection({0, 1});
      if (move == "down") ctr->AddDirection({0, -1});
      if (move == "right") ctr->AddDirection({1, 0});
      if (move == "A") ctr->AddMove(MoveType::A, true);
      if (wait > 0) w.tw.StepSeconds(wait);
    }
    EXPECT_EQ(ctr->DidCombo(upDown, false), c.expected) << c.name;
  }
  ctr->ClearMoves();
  EXPECT_FALSE(ctr->DidCombo(upDown, false)) << "empty buffer";

  // Both directions fall on the same frame, so the match has to rely on their order in the buffer,
  // as their times are equal.
  ctr->AddDirection({0, 1});
  ctr->AddDirection({0, -1});
  EXPECT_TRUE(ctr->DidCombo(upDown, true));
  EXPECT_TRUE(ctr->Moves()[0].used && ctr->Moves()[1].used);
  EXPECT_TRUE(ctr->DidCombo(upDown, false)) << "used moves still match";
}

TEST_F(ControllerTest, TestHasComboLooksForTheRequirementsInTheBuffer) {
  ctr->AddMove(MoveType::A, true);
  ctr->AddMove(MoveType::B, true);
  ctr->AddMove(MoveType::Jump, true);
  // This refers to the live buffer, so its entries stay meaningful only while no move is added or
  // cleared. The requirements below are copied out of it.
  const auto& buf = ctr->Moves();
  EXPECT_TRUE(ctr->TestHasCombo({buf[1], buf[2]}, 0)) << "a run inside a longer buffer";
  // An empty list of requirements counts as fulfilled.
  EXPECT_TRUE(ctr->TestHasCombo({}, 0));
  EXPECT_FALSE(ctr->TestHasCombo({buf[0], buf[2]}, 0)) << "not contiguous";
  std::vector<MoveInstance> longer(buf.begin(), buf.end());
  longer.push_back(buf[0]);
  EXPECT_FALSE(ctr->TestHasCombo(longer, 0)) << "longer than the buffer";
  // Same type and value as the buffered B, with only the time moved by one, which is enough to
  // make the comparison fail.
  MoveInstance sameValueOtherTime(buf[1].time + 1, MakeMove(MoveType::B, true));
  EXPECT_FALSE(ctr->TestHasCombo({sameValueOtherTime}, 0)) << "records compare time too";
}

TEST_F(ControllerTest, DoubleTapRunning) {
  auto* running = dynamic_cast<SideRunningDoubleTap*>(ctr->Running());
  ASSERT_NE(running, nullptr);
  struct Case {
    const char* name;
    // The accepted rows start their second push 0.2 s after the first, the late row 0.6 s after.
    // The weak row pushes to only 0.6, and the row without a release stays at 0.9 where the stick
    // should come back to zero.
    std::vector<std::pair<Vector2, double>> taps;  // stick, then seconds held
    bool running;
  } cases[] = {
      {"right, release, right", {{{1, 0}, 0.1}, {{0, 0}, 0.1}, {{1, 0}, 0.05}}, true},
      {"left, release, left", {{{-1, 0}, 0.1}, {{0, 0}, 0.1}, {{-1, 0}, 0.05}}, true},
      {"second push too late", {{{1, 0}, 0.3}, {{0, 0}, 0.3}, {{1, 0}, 0.05}}, false},
      {"other way", {{{1, 0}, 0.1}, {{0, 0}, 0.1}, {{-1, 0}, 0.05}}, false},
      {"not pushed far enough", {{{0.6f, 0}, 0.1}, {{0, 0}, 0.1}, {{0.6f, 0}, 0.05}}, false},
      {"no release between", {{{1, 0}, 0.1}, {{0.9f, 0.1f}, 0.1}, {{1, 0}, 0.05}}, false},
      {"release stops the run", {{{1, 0}, 0.1}, {{0, 0}, 0.1}, {{1, 0}, 0.1}, {{0, 0}, 0.05}}, false},
  };
  for (auto& c : cases) {
    ctr->ClearMoves();
    for (auto& [stick, hold] : c.taps) {
      ctr->AddDirection(stick);
      w.tw.StepSeconds(hold);
    }
    EXPECT_EQ(ctr->IsRunning(), c.running) << c.name;
  }
  // The last row ended with the stick released, so the Run move below meets a controller that has
  // no direction.
  ctr->ClearMoves();
  ctr->AddMove(MoveType::Run, false);
  EXPECT_TRUE(running->IsRunning()) << "a Run move starts running, release too";
  // The controller reports running only when its handler does and the stick is off zero. That is
  // why the next push is enough, without a second tap.
  EXPECT_FALSE(ctr->IsRunning()) << "but standing still is not running";
  ctr->AddDirection({1, 0});
  EXPECT_TRUE(ctr->IsRunning());
}

TEST_F(ControllerTest, AIRunningOnlyFollowsExplicitCalls) {
  auto ai = std::make_shared<AIRunning>();
  ctr->SetRunningHandler(ai);
  // The same right, release, right that the double-tap handler accepts, here with a handler that
  // ignores directions.
  for (Vector2 v : {Vector2{1, 0}, Vector2{0, 0}, Vector2{1, 0}}) ctr->AddDirection(v);
  EXPECT_FALSE(ctr->IsRunning());
  ai->SetRunning(true);
  EXPECT_TRUE(ctr->IsRunning());
  ctr->AddDirection({0, 0});
  EXPECT_FALSE(ctr->IsRunning()) << "no direction, no running";
  // The handler keeps its own flag through the release; only the controller's combined answer
  // turned false.
  EXPECT_TRUE(ai->IsRunning());
}

TEST_F(ControllerTest, ControlOverControllerBlocksWithItselfAndStillWalks) {
  // The controller becomes its own blocker, and ignoreBlock lets this very direction through that
  // block.
  ctr->AddDirectionWithControlOverController({1, 0}, /*controllerBlock*/ true, /*ignoreBlock*/ true);
  EXPECT_TRUE(ctr->ControllerBlocked());
  EXPECT_EQ(ctr->direction, (Vector2{1, 0}));
  EXPECT_EQ(ctr->Moves().size(), 1u);
  ctr->AddMove(MoveType::A, true);
  EXPECT_EQ(ctr->Moves().size(), 1u) << "players are shut out";
  ctr->AddDirectionWithControlOverController({0, 0}, false, false);
  EXPECT_FALSE(ctr->ControllerBlocked());
  EXPECT_EQ(ctr->direction, Vector2::zero());
}

// ---- going to a position -------------------------------------------------------------------

struct GoToTest : ControllerTest {
  // Member initialisers run before SetUp, so the navigation is in place before the character is
  // created.
  StraightPath& path = w.Provide<StraightPath>("Navigation");
  // Moves the character along its controller's direction, as the movement would.
  void Walk(int frames, float speed = 6) {
    for (int i = 0; i < frames; ++i) {
      // The stick is two-dimensional and its y drives the world's z. At the default speed of 6 a
      // full push covers 0.1 units a frame.
      Vector2 d = ctr->direction;
      auto p = unit->transform()->position();
      unit->transform()->SetPosition({p.x + d.x * speed / 60.f, p.y, p.z + d.y * speed / 60.f});
      w.tw.Step();
    }
  }
};

TEST_F(GoToTest, WalksToTheTargetAndReportsSuccess) {
  std::vector<bool> results;
  // Three units take about 30 frames, far below both the 120 frames walked and the time limit of
  // 10 s, so this walk ends by arriving.
  ctr->GoToPosition(Vector3{3, 0, 0}, false, false, 10, 1, true, 0.2f, {[&](bool ok) { results.push_back(ok); }});
  EXPECT_TRUE(ctr->IsGoToActive());
  EXPECT_TRUE(ctr->ControllerBlocked()) << "blocked by itself while walking";
  ctr->AddMove(MoveType::A, true);
  EXPECT_FALSE(ctr->HasMove(MoveType::A, true, 0, 10)) << "players cannot interfere";
  EXPECT_GT(ctr->direction.x, 0.9f) << "the walk feeds directions through its own block";
  Walk(120);
  EXPECT_FALSE(ctr->IsGoToActive());
  // Comparing the whole list also proves that the callback ran exactly once.
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(ctr->ControllerBlocked());
  EXPECT_NEAR(unit->transform()->position().x, 3, 0.35f);
  EXPECT_EQ(ctr->direction, Vector2::zero()) << "stopOnEnd";
}

TEST_F(GoToTest, TimeoutStillReportsTrueAndStops) {
  std::vector<bool> results;
  ctr->GoToPosition(Vector3{30, 0, 0}, false, false, 0.5f, 1, false, 0.2f, {[&](bool ok) { results.push_back(ok); }});
  Walk(60);
  // At most about 3 of the 30 units can be covered in half a second, so true means "ended without
  // being cancelled", not "arrived".
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(ctr->direction, Vector2::zero()) << "the used-up walking time stops the character";
  EXPECT_LT(unit->transform()->position().x, 30);
}

TEST_F(GoToTest, ANewWalkResetsTheOldOne) {
  std::vector<std::string> results;
  ctr->GoToPosition(Vector3{5, 0, 0}, false, false, 10, 1, true, 0.2f,
                    {[&](bool ok) { results.push_back(ok ? "first ok" : "first cancelled"); }});
  Walk(5);
  ctr->GoToPosition(Vector3{-5, 0, 0}, false, false, 10, 1, true, 0.2f,
                    {[&](bool ok) { results.push_back(ok ? "second ok" : "second cancelled"); }});
  // The first callback runs inside the second GoToPosition call, before any further frame is
  // stepped.
  EXPECT_EQ(results, std::vector<std::string>{"first cancelled"});
  EXPECT_TRUE(ctr->IsGoToActive());
  // The old walk's block is gone and only the new one's is held; a leftover would keep the
  // controller blocked after the second walk ends.
  EXPECT_EQ(ctr->BlockerCount(), 1u);
  Walk(200);
  EXPECT_EQ(results, (std::vector<std::string>{"first cancelled", "second ok"}));

  // No path: the walk ends at once, reported as success.
  path.none = true;
  ctr->GoToPosition(Vector3{1, 0, 0}, false, false, 10, 1, true, 0.2f,
                    {[&](bool ok) { results.push_back(ok ? "no path ok" : "no path cancelled"); }});
  EXPECT_FALSE(ctr->IsGoToActive());
  // The callback has already run by the time GoToPosition returns, so no step is needed here.
  EXPECT_EQ(results.back(), "no path ok");
  EXPECT_FALSE(ctr->ControllerBlocked());
}

TEST_F(GoToTest, OtherBlockersHoldTheWalkBack) {
  int setPiece = 0;
  ctr->SetControllerBlocked(&setPiece, Controller::BlockMode::StartBlock, true);
  ctr->GoToPosition(Vector3{3, 0, 0}, false, false, 1, 1, false, 0.2f);
  // A walk's directions get through only while its own block is the sole one.
  EXPECT_EQ(ctr->direction, Vector2::zero()) << "two blockers: the walk's own directions are dropped";
  ctr->ResetGoTo();
  EXPECT_EQ(ctr->BlockerCount(), 1u) << "the reset lifts only the walk's own block";
}

}  // namespace

namespace {
TEST(ControllerStageStart, StageStartCancelsAWalkInProgress) {
  CharacterWorld w;
  w.Provide<StraightPath>("Navigation");
  auto* registry = w.tw.Create("Registry")->AddComponent<Core::StageChangeRegistry>();
  auto [unit, ctr] = w.MakeCharacter("Hero");
  // This frame runs before the stage event is raised, giving the controller its first update with
  // the registry present.
  w.tw.Step();
  std::vector<bool> results;
  auto* target = w.tw.Create("Target");
  target->transform()->SetPosition({5, 0, 0});
  ctr->GoToPosition(Follow(target->transform()), false, false, 10, 1, true, 0.2f,
                    {[&](bool ok) { results.push_back(ok); }});
  ASSERT_TRUE(ctr->IsGoToActive());
  registry->OnStageStartedInvoke();
  // False marks a cancelled walk, unlike a timeout or a missing path, which both report true.
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(ctr->IsGoToActive());
  EXPECT_FALSE(ctr->ControllerBlocked());

  // The immediate form is needed because the count is read on the next line. ctr must not be used
  // after this.
  w.tw->DestroyImmediate(ctr->gameObject());
  EXPECT_EQ(registry->OnStageStart.Count(), 0) << "the registration goes with the controller";
}
}  // namespace
