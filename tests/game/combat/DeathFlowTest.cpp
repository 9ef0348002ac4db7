// Deaths through the stage's own game manager and the players' real slots on Stage1: a player
// who loses the last life while another player waits to spawn is no game over, the last one
// is; a life is taken a second after the death even when the unit's children are switched off.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

struct StageDeaths : InputRun {
  Engine::Gamepad* first = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    first = scripted().AddGamepad("Pad 1");
    tw.Step(1);
    LoadStage("Stage1");
    ASSERT_EQ(State(0), SelectState::Spawn);
  }
  Core::PlayerSlot& Record(int i) { return *Slot(i)->Card().Slot; }
  /// Slot `i`'s hero dies with its last life; true once the death reached the slot.
  bool KillLastLife(int i) {
    Record(i).SetLives(1);
    Record(i).Unit()->QuickKill();
    return tw.StepUntil([&] { return Record(i).Lives() == 0; }, 300);
  }
  static bool GameOver() { return Engine::Testing::TestWorld::LogContains("GameManager: game over"); }
};

}  // namespace

TEST_F(StageDeaths, NoGameOverWhileAPlayerWaitsToSpawn) {
  auto* second = scripted().AddGamepad("Pad 2");
  tw.Step(1);
  Tap(second, "start");
  Tap(second, "buttonSouth");
  ASSERT_EQ(State(1), SelectState::WaitingForSpawn);
  Engine::Log::Clear();
  ASSERT_TRUE(KillLastLife(0));
  tw.StepSeconds(2);
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_FALSE(GameOver()) << "the waiting player comes in at the section's end";
  EXPECT_EQ(State(1), SelectState::WaitingForSpawn);

  world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
  tw.Step(2);
  ASSERT_EQ(State(1), SelectState::Spawn);
  ASSERT_TRUE(Record(1).Unit());
  ASSERT_TRUE(KillLastLife(1));
  EXPECT_TRUE(tw.StepUntil([] { return GameOver(); }, 60)) << "nobody is left to play";
}

TEST_F(StageDeaths, TheLifeIsTakenASecondLaterEvenWhenTheHandlersObjectIsSwitchedOff) {
  Record(0).SetLives(2);
  Core::Character::Unit* hero = Record(0).Unit();
  auto* handler = dynamic_cast<Core::DyingHandler*>(hero->MyDyingHandler());
  ASSERT_TRUE(handler);
  ASSERT_NE(handler->gameObject(), hero->gameObject()) << "the handler sits on its own child";
  hero->QuickKill();
  tw.StepSeconds(0.5);
  EXPECT_EQ(Record(0).Lives(), 2) << "not before the second is out";
  handler->gameObject()->SetActive(false);
  tw.StepSeconds(1);
  EXPECT_EQ(Record(0).Lives(), 1);
  EXPECT_FALSE(GameOver());
}
