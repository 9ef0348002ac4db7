// The forced pause on Stage1: focus lost opens the pause menu, never over the lose sequence nor
// without the end-screen loader, and the opening carries its `force`.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/character/Unit.h"
#include "game/core/scenes/SceneChangeComponents.h"
#include "game/stage/PlayerSlot.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

// The pad is connected before Stage1 loads, so the stage spawns a hero in slot 0, and SetUp can
// require the Spawn state before any test starts.
struct ForcedPause : InputRun {
  Engine::Gamepad* pad = nullptr;
  PauseMenuStandIn* pause = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    pad = scripted().AddGamepad("Pad 1");
    tw.Step(1);
    LoadStage("Stage1");
    ASSERT_EQ(State(0), SelectState::Spawn);
    pause = tw.Create("PauseMenu")->AddComponent<PauseMenuStandIn>();
  }
  Core::PlayerSlot& Record() { return *Slot(0)->Card().Slot; }
};

}  // namespace

TEST_F(ForcedPause, FocusLostDuringAStageOpensThePauseMenuButNotOverTheGameOver) {
  ASSERT_TRUE(EndScreenLoader::HasInstance()) << "the managers carry the end-screen loader";
  world().NotifyApplicationFocus(false);
  EXPECT_TRUE(pause->active) << "focus lost during play";
  EXPECT_EQ(pause->opened, 1);
  EXPECT_TRUE(pause->lastForce);
  // Resume sets the time scale back to 1. The opening set it to 0, and the wait for the game over
  // below needs game time to run.
  ASSERT_TRUE(pause->Resume());

  Engine::Log::Clear();
  // With a single life left, one kill is enough to bring on the lose sequence.
  Record().SetLives(1);
  Record().Unit()->QuickKill();
  ASSERT_TRUE(tw.StepUntil([] { return Engine::Testing::TestWorld::LogContains("GameManager: game over"); }, 400));
  ASSERT_TRUE(EndScreenLoader::Instance()->IsGamingOver) << "the lose sequence runs";
  world().NotifyApplicationFocus(false);
  EXPECT_FALSE(pause->active) << "no pause over the lose sequence";
  // The unchanged count also rules out a menu that opened and closed again, which `active` alone
  // would not show.
  EXPECT_EQ(pause->opened, 1);
}

TEST_F(ForcedPause, WithoutTheEndScreenLoaderNoPauseIsForced) {
  world().DestroyImmediate(EndScreenLoader::Instance());
  ASSERT_FALSE(EndScreenLoader::HasInstance());
  world().NotifyApplicationFocus(false);
  EXPECT_FALSE(pause->active);
  // Losing the pad is a second occasion for a pause. The slot must still go to WaitingForConnect
  // while `opened` stays at 0.
  scripted().Remove(pad);
  tw.Step(2);
  EXPECT_EQ(State(0), SelectState::WaitingForConnect) << "the slot still waits for its player";
  EXPECT_EQ(pause->opened, 0);
}

TEST_F(ForcedPause, TheOpeningCarriesItsForce) {
  for (bool force : {false, true}) {
    // The flag is cleared by hand because Resume acts only when the game can continue. `lastForce`
    // starts as false, so it is the second pass, with true, that proves the value is handed on.
    pause->active = false;
    im->ShowPauseMenu(force);
    EXPECT_TRUE(pause->active) << force;
    EXPECT_EQ(pause->lastForce, force);
  }
}
