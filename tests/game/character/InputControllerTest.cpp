/*
 * Feeds hand-made action contexts straight into InputController and reads the result from the
 * Controller's move buffer, its direction and its running flags, with no device involved. Some
 * tests go through Dispatch by action name, others call a handler directly. Stick handling depends
 * on what the previous frame left in the buffer, so those tests step the world between calls.
 * Services such as the camera mode and the pause menu are faked and changed through references
 * while a test runs.
 */
#include <gtest/gtest.h>

#include "game/character/InputController.h"
#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;
using Engine::Vector2;

namespace {

// Button actions use the default zero vector; only stick actions need a value.
ActionContext Performed(Vector2 v = {}) { return {ActionPhase::Performed, v}; }
ActionContext Canceled() { return {ActionPhase::Canceled, {}}; }

struct InputControllerTest : ::testing::Test {
  CharacterWorld w;
  Controller* ctr = nullptr;
  InputController* input = nullptr;
  void SetUp() override {
    FakeUnit* unit;
    std::tie(unit, ctr) = w.MakeCharacter("Hero");
    // The input object is a child of the unit, but SetController is what links it to the
    // controller. Without that call ControllerIsNull stays true, as the last test shows.
    input = w.tw.Create("PlayerInput", unit->transform())->AddComponent<InputController>();
    input->SetController(ctr);
    w.tw.Step();
  }
  // Moves are compared as text, which checks type, value and order in one go.
  std::vector<std::string> Buffer() const {
    std::vector<std::string> out;
    for (auto& m : ctr->Moves()) out.push_back(m.moveObject->ToString());
    return out;
  }
};

TEST_F(InputControllerTest, GameplayActionsBecomeMoves) {
  EXPECT_EQ(ctr->PlayerController(), input);
  struct Case { const char* action; MoveType move; } cases[] = {
      {"Attack", MoveType::A},        {"AttackB", MoveType::B},      {"Jump", MoveType::Jump},
      {"JumpAttack", MoveType::JumpAttack}, {"Guard", MoveType::Block}, {"Taunt", MoveType::Taunt},
      {"Sprint", MoveType::Run},      {"BC1", MoveType::BotCombo1},  {"BC4", MoveType::BotCombo4},
  };
  for (auto& c : cases) {
    // Clearing first makes the count of two belong to this action alone: one entry for Performed,
    // one for Canceled, and none for Started in between.
    ctr->ClearMoves();
    ASSERT_TRUE(input->Dispatch(c.action, Performed()));
    input->Dispatch(c.action, {ActionPhase::Started, {}});  // neither pressed nor released
    input->Dispatch(c.action, Canceled());
    ASSERT_EQ(ctr->Moves().size(), 2u) << c.action;
    EXPECT_EQ(ctr->Moves()[0].moveObject->ToString(), MoveBoolValue(c.move, true).ToString());
    EXPECT_EQ(ctr->Moves()[1].moveObject->ToString(), MoveBoolValue(c.move, false).ToString());
  }
  // Dispatch reports whether the name has a handler, so an unknown action returns false instead of
  // failing.
  EXPECT_FALSE(input->Dispatch("HintSwaper", Performed())) << "no handler here";
}

TEST_F(InputControllerTest, StickOnConsecutiveFramesKeepsOneDirection) {
  input->Movement(Performed({1, 0}));
  w.tw.Step();
  input->Movement(Performed({0.8f, 0.6f}));
  w.tw.Step();
  // Each new stick value replaces the direction from the frame before: (1, 0) gives way to (0.8,
  // 0.6), then to (0, 1), and one entry remains.
  input->Movement(Performed({0, 1}));
  EXPECT_EQ(Buffer(), std::vector<std::string>{"(Direction, (0.00, 1.00))"});
  EXPECT_EQ(ctr->direction, (Vector2{0, 1}));

  input->Movement(Performed({0, 1}));  // the same value again: only the direction is set
  EXPECT_EQ(ctr->Moves().size(), 1u);

  w.tw.Step();
  // This also falls on the frame right after a direction, yet it appends instead of replacing, so
  // the buffer keeps both the last push and the return to zero.
  input->Movement(Canceled());
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"(Direction, (0.00, 1.00))", "(Direction, (0.00, 0.00))"}))
      << "a release adds a zero direction and never removes the previous move";
}

TEST_F(InputControllerTest, StickAfterAButtonKeepsTheButton) {
  input->APress(Performed());
  w.tw.Step();
  // Only a direction can be replaced by a direction. The newest entry here is the A press, so the
  // stick is appended and the press stays findable by HasMove.
  input->Movement(Performed({1, 0}));
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"(A, True)", "(Direction, (1.00, 0.00))"}));
  EXPECT_TRUE(ctr->HasMove(MoveType::A, true, static_cast<int64_t>(Engine::Time::frameCount()) - 2, 2));
}

TEST_F(InputControllerTest, MirrorCameraFlipsTheStickAndTheSideFlags) {
  // The reference points into the installed fake, so assigning to it changes the camera mode for
  // the very next call.
  bool& mirror = w.Provide<FakeCameraModes>("CameraManager").mirror;
  mirror = true;
  input->Movement(Performed({1, 0}));
  EXPECT_EQ(ctr->direction.x, -1);
  // With the mirror on, the right action raises the left flag, and its Canceled phase must lower
  // that same flag. Started is enough to raise it, unlike for the move buttons.
  input->RightDirection({ActionPhase::Started, {}});
  EXPECT_TRUE(ctr->Running()->IsLeftDirection());
  EXPECT_FALSE(ctr->Running()->IsRightDirection());
  input->RightDirection(Canceled());
  EXPECT_FALSE(ctr->Running()->IsLeftDirection());
  mirror = false;
  input->LeftDirection(Performed());
  EXPECT_TRUE(ctr->Running()->IsLeftDirection());
}

TEST_F(InputControllerTest, BowlingModeLatchesAttackAndKeepsBotCombos) {
  CharacterServices::ZombieBowling = true;
  input->APress(Performed());
  EXPECT_TRUE(ctr->APressed);
  // Cleared by hand, so that the next check can only pass if the release sets the flag itself.
  ctr->APressed = false;
  input->APress(Canceled());
  EXPECT_TRUE(ctr->APressed) << "the release latches too";
  input->Movement(Performed({1, 0}));
  input->JumpPress(Performed());
  input->GuardPress(Performed());
  input->BotCombo2Press(Performed());
  // Neither A phase, nor the stick, jump or guard, reaches the buffer in this mode; the bot combo
  // is the one that still does.
  EXPECT_EQ(Buffer(), std::vector<std::string>{"(BotCombo2, True)"});
}

TEST_F(InputControllerTest, GuardsAndPauseAndAnyButton) {
  int pauses = 0;
  std::vector<bool> anyInput;
  input->SetOpenPauseMenuDelegate([&] { ++pauses; });
  input->onAnyInput = [&](bool touch) { anyInput.push_back(touch); };
  // Pause reacts to Performed only, so the canceled phase leaves the count at zero and the next
  // call brings it to one.
  input->Dispatch("Pause", {ActionPhase::Canceled, {}});
  input->Dispatch("Pause", Performed());
  EXPECT_EQ(pauses, 1);

  bool& pauseOpen = w.Provide<FakePauseMenu>("PauseMenu").open;
  pauseOpen = true;
  input->OnAnyButton({ActionPhase::Performed, {}, /*touch*/ true});
  EXPECT_TRUE(anyInput.empty()) << "a touch while paused does not switch the on-screen controls";
  input->OnAnyButton({ActionPhase::Performed, {}, false, /*virtual pad*/ true});
  input->OnAnyButton(Performed());
  // The touch was dropped, the virtual pad reported true and the plain press false. The callback's
  // flag therefore means on-screen input of either kind, not just a touch.
  EXPECT_EQ(anyInput, (std::vector<bool>{true, false}));

  // Kept across scene loads (build index -1): moves and pause are ignored.
  w.tw->DontDestroyOnLoad(input->gameObject());
  input->APress(Performed());
  input->Dispatch("Pause", Performed());
  EXPECT_TRUE(ctr->Moves().empty());
  EXPECT_EQ(pauses, 1);

  InputController* lonely = w.tw.Create("Unjoined")->AddComponent<InputController>();
  EXPECT_TRUE(lonely->ControllerIsNull());
  lonely->APress(Performed());  // nothing to drive, nothing breaks
}

}  // namespace
