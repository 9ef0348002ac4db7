// Joining and leaving while Stage1 is played: "JoinLeave" in each phase of a player, the plain
// join refused behind the pause menu, every counter reset when all players leave, the debug
// disconnect, and the join that finds a waiting slot when no input manager took it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/character/Unit.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

/// One pad plugged before Stage1, whose hero the stage spawns in slot 0.
struct InPlayJoinLeave : InputRun {
  Engine::Gamepad* pad1 = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    pad1 = scripted().AddGamepad("Pad 1");
    tw.Step(1);
    LoadStage("Stage1");
    ASSERT_EQ(State(0), SelectState::Spawn);
  }
  UI::PlayerSelect* SelectOf(const Engine::InputDevice* d) {
    Engine::PlayerInput* p = InputOf(d);
    return p ? p->GetComponent<UI::PlayerSelect>() : nullptr;
  }
  Engine::Gamepad* Plug(const std::string& name) {
    auto* pad = scripted().AddGamepad(name);
    tw.Step(1);
    return pad;
  }
};

}  // namespace

TEST_F(InPlayJoinLeave, JoinLeaveLeavesOnlyWhileChoosingAndNeverWhilePaused) {
  struct Case {
    const char* phase;
    std::vector<const char*> before;  // presses that bring the joiner to the phase
  };
  const std::vector<Case> cases = {
      {"Selecting", {"start"}},
      {"WaitingForSpawn", {"start", "buttonSouth"}},
  };
  auto* joiner = Plug("Pad 2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    for (const char* press : c.before) Tap(joiner, press);
    UI::SlotManager* slot = SelectOf(joiner)->Slot();
    ASSERT_TRUE(slot);
    Tap(joiner, "start");
    EXPECT_FALSE(SelectOf(joiner)->Slot());
    EXPECT_EQ(slot->Card().State, SelectState::Dead);
    EXPECT_EQ(InputOf(joiner)->transform()->parent(), im->transform());
    EXPECT_EQ(Map(InputOf(joiner)), "UI");
  }

  Core::Character::Unit* hero = Slot(0)->Card().Slot->Unit();
  Tap(pad1, "start");
  EXPECT_EQ(State(0), SelectState::Spawn) << "a spawned player cannot leave this way";
  EXPECT_EQ(SelectOf(pad1)->Slot(), Slot(0));
  EXPECT_EQ(InputOf(pad1)->transform()->parent(), hero->transform());

  // Behind the pause menu a choosing player stays, and a newcomer joins nobody.
  Tap(joiner, "start");
  UI::SlotManager* slot = SelectOf(joiner)->Slot();
  ASSERT_TRUE(slot);
  auto* pause = tw.Create("PauseMenu")->AddComponent<PauseMenuStandIn>();
  world().NotifyApplicationFocus(false);
  ASSERT_TRUE(pause->active);
  Tap(joiner, "start");
  EXPECT_EQ(SelectOf(joiner)->Slot(), slot);
  EXPECT_EQ(slot->Card().State, SelectState::Selecting);
  auto* newcomer = Plug("Pad 3");
  ASSERT_TRUE(SelectOf(newcomer));
  Tap(newcomer, "start");
  EXPECT_FALSE(SelectOf(newcomer)->Slot()) << "no plain join while paused";
  ASSERT_TRUE(pause->Resume());
  Tap(newcomer, "start");
  EXPECT_TRUE(SelectOf(newcomer)->Slot());
}

TEST_F(InPlayJoinLeave, DisconnectingEveryPlayerResetsTheCountersOfHeldAndFreeSlots) {
  Slot(0)->Card().Slot->AddPointsRaw(120);
  Slot(3)->Card().Slot->AddPointsRaw(40);
  ASSERT_FALSE(Slot(3)->Card().Input.Get());
  world().services().Get<Core::ISlotManager>()->DisconnectAllPlayers(true);  // as the dying rules do
  for (int i : {0, 3}) EXPECT_EQ(Slot(i)->Card().Slot->PointsAmount(), 0) << i;
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_FALSE(SelectOf(pad1)->Slot());
  EXPECT_EQ(InputOf(pad1)->transform()->parent(), im->transform());
  EXPECT_EQ(Map(InputOf(pad1)), "UI");
}

TEST_F(InPlayJoinLeave, TheDebugDisconnectIsASoftDisconnect) {
  Engine::Ref<Core::Character::Unit> hero(Slot(0)->Card().Slot->Unit());
  SelectOf(pad1)->TestDisconnect();
  tw.Step(1);
  EXPECT_EQ(State(0), SelectState::WaitingForConnect);
  EXPECT_TRUE(hero.Get()) << "the hero stays on the stage";
  ASSERT_EQ(im->awaitingSlots.size(), 1u);
  EXPECT_EQ(im->awaitingSlots.front().slot.Get(), Slot(0));
  EXPECT_EQ(im->awaitingSlots.front().unit.Get(), hero.Get());
  EXPECT_EQ(LiveInputs(), 0) << "its object is gone";
}

TEST_F(InPlayJoinLeave, WithoutAnInputManagerAJoinFindingAWaitingSlotTakesItAndSaysSo) {
  auto* other = Plug("Pad 2");
  ASSERT_FALSE(SelectOf(other)->Slot());
  UI::PlayerSelect* select = SelectOf(other);
  scripted().Remove(pad1);
  tw.Step(2);
  ASSERT_EQ(State(0), SelectState::WaitingForConnect);
  world().DestroyImmediate(im);  // the managers' input manager is gone; its players stay
  im = nullptr;
  ASSERT_FALSE(world().services().Get<UI::InputManager>());
  Engine::Log::Clear();
  Tap(other, "start");
  EXPECT_EQ(select->Slot(), Slot(0));
  EXPECT_EQ(State(0), SelectState::WaitingForSpawn) << "the choice waits for the section's end";
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains(
      "Input manager couldn't connect to waiting slot, but player select could! 0"));
}
