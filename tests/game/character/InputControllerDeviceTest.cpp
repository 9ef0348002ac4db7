// A player's gamepad, through the real "Gameplay" action map, into the move buffer.
#include <gtest/gtest.h>

#include "engine/testing/InputTestKit.h"
#include "game/character/InputController.h"
#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;
using Engine::Vector2;

namespace {

// A scripted pad is paired with a PlayerInput, and the InputController under test sits on that
// same game object, parented under the unit it drives. Every pointer is borrowed from objects
// living in w, so none is freed here.
struct InputControllerDeviceTest : ::testing::Test {
  CharacterWorld w;
  Engine::ScriptedInput* input = nullptr;
  Engine::Gamepad* pad = nullptr;
  Engine::PlayerInput* player = nullptr;
  InputController* inputController = nullptr;
  Controller* ctr = nullptr;

  void SetUp() override {
    auto asset = Engine::Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
    ASSERT_TRUE(asset);
    input = &Engine::ScriptedInput::Of(w.tw.world());
    pad = input->AddGamepad();
    FakeUnit* unit;
    std::tie(unit, ctr) = w.MakeCharacter("Vava");
    player = Engine::Testing::SpawnPlayer(w.tw, asset, "Pad", {pad}, "Gameplay");
    inputController = player->gameObject()->AddComponent<InputController>();
    player->transform()->SetParent(unit->transform());
    inputController->SetController(ctr);
    w.tw.Step();
  }
  std::vector<std::string> Buffer() const {
    std::vector<std::string> out;
    for (auto& m : ctr->Moves()) out.push_back(m.moveObject->ToString());
    return out;
  }
};

TEST_F(InputControllerDeviceTest, PadDrivesTheController) {
  EXPECT_EQ(inputController->ControllerID(), pad->deviceId());
  EXPECT_EQ(inputController->Gamepad(), pad);

  input->Press(pad, "buttonSouth");
  w.tw.Step();
  // The cast keeps the subtraction signed, so a frame count below 2 gives a negative frame number
  // instead of wrapping to a huge one.
  EXPECT_TRUE(ctr->HasMove(MoveType::A, true, static_cast<int64_t>(Engine::Time::frameCount()) - 2, 2));
  input->Release(pad, "buttonSouth");
  w.tw.Step();
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"(A, True)", "(A, False)"}));

  // A stick swept over several frames leaves one direction behind.
  ctr->ClearMoves();
  w.tw.Step();
  // Each value arrives on its own frame and takes the place of the direction before it, so three
  // inputs leave one entry. The 0.9 limit checked below lies above 0.8, which proves that the last
  // value won.
  for (Vector2 v : {Vector2{0.5f, 0}, Vector2{0.8f, 0}, Vector2{1, 0}}) {
    input->Set(pad, "leftStick", v);
    w.tw.Step();
  }
  ASSERT_EQ(ctr->Moves().size(), 1u) << ctr->PrintLastMoves(10, false);
  EXPECT_EQ(ctr->Moves()[0].Type(), MoveType::Direction);
  EXPECT_GT(ctr->direction.x, 0.9f);

  // Jump pressed, then the stick moves on the very next frame: the jump survives.
  input->Press(pad, "buttonEast");
  w.tw.Step();
  input->Set(pad, "leftStick", Vector2{0, 1});
  w.tw.Step();
  // The swept direction may still be buffered, so the checks count from the end. The size is
  // unsigned, and the assertion on it stops the minus 2 from wrapping.
  auto moves = Buffer();
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[moves.size() - 2], "(Jump, True)");
  EXPECT_EQ(ctr->LastMoveInstance(0).Type(), MoveType::Direction);

  input->Set(pad, "leftStick", Vector2{0, 0});
  w.tw.Step();
  EXPECT_EQ(ctr->direction, Vector2::zero()) << "letting go of the stick stops the character";
}

TEST_F(InputControllerDeviceTest, TheUIMapDrivesNothing) {
  // The pad stays paired and only the action map changes, so an empty buffer shows that the
  // gameplay bindings went quiet.
  player->SwitchCurrentActionMap("UI");
  w.tw.Step();
  input->Press(pad, "buttonSouth");
  input->Set(pad, "leftStick", Vector2{1, 0});
  w.tw.Step(2);
  EXPECT_TRUE(ctr->Moves().empty()) << ctr->PrintLastMoves(10, false);
}

}  // namespace
