// Interactive rebinding: the next control actuated becomes the binding's override.
#include <gtest/gtest.h>

#include "engine/input/RebindingOperation.h"
#include "engine/testing/InputTestKit.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

// Drives interactive rebinding of the Gameplay/Jump action through scripted devices and checks
// what the operation reports and what it writes to the binding. Listen starts an operation whose
// callbacks append to log; a test then presses or sets controls, steps the world and compares log
// with the binding. Scripted input is picked up during Step, so expectations about controls come
// after one, while a direct Cancel reports without it.
class Rebinding : public ::testing::Test {
 protected:
  void SetUp() override {
    asset = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
    ASSERT_TRUE(asset);
    input = &ScriptedInput::Of(tw.world());
    pad = input->AddGamepad();
    keyboard = input->AddKeyboard();
    mouse = input->AddMouse();
    player = Testing::SpawnPlayer(tw, asset, "Any", {pad, keyboard, mouse}, "Gameplay");
    jump = player->actions()->FindAction("Gameplay/Jump");
  }
  // The caller owns the returned operation and should keep it in a variable: dropping the pointer
  // would destroy the operation that is meant to be listening.
  std::unique_ptr<RebindingOperation> Listen(int index) {
    auto op = jump->PerformInteractiveRebinding(index);
    op->WithControlsExcluding("<Mouse>")
        .WithCancelingThrough("<Keyboard>/escape")
        .OnComplete([this](RebindingOperation& o) { log.push_back("complete " + o.selectedPath()); })
        .OnCancel([this](RebindingOperation&) { log.push_back("cancel"); });
    op->Start();
    return op;
  }
  TestWorld tw;
  std::shared_ptr<const InputActionAsset> asset;
  ScriptedInput* input = nullptr;
  Gamepad* pad = nullptr;
  Keyboard* keyboard = nullptr;
  Mouse* mouse = nullptr;
  PlayerInput* player = nullptr;
  InputAction* jump = nullptr;
  std::vector<std::string> log;
};

TEST_F(Rebinding, CompletesWithTheNextControlAndSkipsExcludedOnes) {
  input->Press(pad, "buttonWest");  // held before listening: not a fresh press
  tw.Step();
  auto op = Listen(1);
  input->Press(mouse, "leftButton");
  tw.Step();
  EXPECT_TRUE(log.empty());
  input->Set(pad, "leftTrigger", 0.3f);  // not far enough
  tw.Step();
  EXPECT_TRUE(log.empty());
  input->Press(pad, "buttonNorth");
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"complete <Gamepad>/buttonNorth"}));
  EXPECT_TRUE(op->completed());
  // The override changes effectivePath alone. The authored path stays buttonEast, which is what a
  // later removal of the override falls back to.
  EXPECT_EQ(jump->binding(1).effectivePath(), "<Gamepad>/buttonNorth");
  EXPECT_EQ(jump->binding(1).path, "<Gamepad>/buttonEast");
  // later presses change nothing more
  input->Press(pad, "buttonSouth");
  tw.Step();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(Rebinding, StickDirectionsWinOverRawAxesForButtons) {
  auto op = Listen(1);
  // Pushing y to -0.9 moves both the stick and its vertical axis. The expected path is the down
  // direction, which a button binding can use as a press.
  input->Set(pad, "leftStick", Vector2{0, -0.9f});
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"complete <Gamepad>/leftStick/down"}));
}

TEST_F(Rebinding, CancelsThroughEscapeAndByHand) {
  auto op = Listen(0);
  input->Press(keyboard, "escape");
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
  EXPECT_TRUE(op->canceled());
  EXPECT_FALSE(jump->binding(0).overridePath.has_value());

  log.clear();
  auto second = Listen(0);
  second->Cancel();
  // The second call adds no second "cancel" entry, and no Step is needed before the check.
  second->Cancel();
  EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
  // a disposed operation calls nothing even when a control is pressed
  auto third = Listen(0);
  third->Dispose();
  input->Press(keyboard, "k");
  tw.Step();
  // The one entry left is from the second operation's cancel; the log was not cleared after it.
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(jump->binding(0).overridePath.has_value());
  // whoever waits for the end of a disposed operation is not left waiting
  EXPECT_FALSE(third->completed() || third->canceled());
  EXPECT_TRUE(third->disposed() && third->finished());
  third->Start();
  EXPECT_FALSE(third->started());
}

TEST_F(Rebinding, RestrictedToAllowedDevices) {
  auto* otherPad = input->AddGamepad("Other");
  auto op = jump->PerformInteractiveRebinding(1);
  op->WithDevices({pad}).OnComplete([this](RebindingOperation& o) { log.push_back(o.selectedPath()); });
  op->Start();
  input->Press(otherPad, "buttonSouth");
  tw.Step();
  EXPECT_TRUE(log.empty());
  // A different button from the one on the other pad, because the logged path names the layout and
  // not the device.
  input->Press(pad, "rightShoulder");
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"<Gamepad>/rightShoulder"}));
}

}  // namespace
