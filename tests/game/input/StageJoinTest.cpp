// Joining and leaving during play on Stage1: drop-in at the section's end, the lost pad's
// slot waiting with its hero standing, the same hero given back, the forced pause and the
// last-pad panel agreeing, a resume after the waiting hero already went, and the reset before
// a stage change.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/core/StageChangeRegistry.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

struct StageJoin : InputRun {
  PauseMenuStandIn* pause = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    LoadStage("Stage1");
  }
  void AddPause() { pause = tw.Create("PauseMenu")->AddComponent<PauseMenuStandIn>(); }
  /// A pad's player joins, picks and is spawned when the section is completed.
  Core::Character::Unit* DropIn(Engine::Gamepad* pad, int slot) {
    // The slot argument is only what the caller expects. The game picks the slot itself, so pads
    // must be dropped in by rising index.
    tw.Step(1);
    Tap(pad, "start");
    EXPECT_EQ(State(slot), SelectState::Selecting);
    Tap(pad, "buttonSouth");
    EXPECT_EQ(State(slot), SelectState::WaitingForSpawn);
    world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
    tw.Step(2);
    EXPECT_EQ(State(slot), SelectState::Spawn);
    return Slot(slot)->Card().Slot->Unit();
  }
  // Null means either that the device has no player or that its player object has no parent.
  Engine::Transform* ParentOf(const Engine::InputDevice* d) {
    Engine::PlayerInput* p = InputOf(d);
    return p ? p->transform()->parent() : nullptr;
  }
};

}  // namespace

TEST_F(StageJoin, LostPadKeepsTheHeroStandingAndTheReturningPadGetsItBackWithItsPoints) {
  AddPause();
  auto* pad = scripted().AddGamepad("Pad 1");
  Core::Character::Unit* hero = DropIn(pad, 0);
  ASSERT_TRUE(hero);
  EXPECT_EQ(ParentOf(pad), hero->transform());
  EXPECT_EQ(Map(InputOf(pad)), "Gameplay");
  Slot(0)->Card().Slot->AddPointsRaw(120);
  const std::string identity = pad->identity();
  // The reference reads as null once the hero is destroyed, so it can be asked later whether the
  // hero still stands, which a raw pointer could not tell.
  Engine::Ref<Core::Character::Unit> heroRef(hero);

  scripted().Remove(pad);
  tw.Step(2);
  EXPECT_EQ(State(0), SelectState::WaitingForConnect);
  EXPECT_TRUE(heroRef.Get()) << "the hero stays on the stage";
  // The player object goes with its pad, while slot and hero stay behind. What ties a returning
  // pad to them is the identity saved above.
  EXPECT_EQ(LiveInputs(), 0);
  ASSERT_EQ(im->awaitingSlots.size(), 1u);
  EXPECT_TRUE(pause->active) << "the pause is forced";
  EXPECT_FALSE(pause->continueInteractable);
  EXPECT_FALSE(pause->Resume()) << "nobody can continue";

  auto* back = scripted().PlugGamepadBack(identity, "Pad 1");
  tw.Step(1);
  Tap(back, "start");
  EXPECT_EQ(State(0), SelectState::Spawn);
  EXPECT_EQ(Slot(0)->Card().Slot->Unit(), heroRef.Get()) << "the same hero";
  EXPECT_EQ(ParentOf(back), heroRef->transform());
  EXPECT_EQ(Slot(0)->Card().Slot->PointsAmount(), 120);
  // The player hangs under its hero again, but its map stays on UI until the pause is over.
  EXPECT_EQ(Map(InputOf(back)), "UI") << "the pause menu is still open";
  EXPECT_TRUE(im->awaitingSlots.empty());
  EXPECT_TRUE(pause->Resume());
}

TEST_F(StageJoin, ResumingWithoutTheLostPlayerDecommissionsItsHeroAndTheSlotWaits) {
  AddPause();
  auto* pad1 = scripted().AddGamepad("Pad 1");
  auto* pad2 = scripted().AddGamepad("Pad 2");
  DropIn(pad1, 0);
  Core::Character::Unit* second = DropIn(pad2, 1);
  ASSERT_TRUE(second);
  // Fetched while the second hero is certainly in place, so its flag can be read after the resume.
  auto* dying = dynamic_cast<Core::DyingHandler*>(second->MyDyingHandler());
  ASSERT_TRUE(dying);

  scripted().Remove(pad2);
  tw.Step(2);
  EXPECT_TRUE(pause->active);
  // Resuming works here because pad 1 still has a player; with no player left it is refused. It
  // settles the lost player: the hero is decommissioned, and the manager drops the slot from its
  // waiting list, though the slot itself goes on waiting.
  EXPECT_TRUE(pause->Resume()) << "the first player can go on";
  EXPECT_TRUE(dying->isDecommissed);
  EXPECT_EQ(State(1), SelectState::WaitingForConnect);
  EXPECT_TRUE(im->awaitingSlots.empty());
  EXPECT_FALSE(im->pauseRegistered);
}

TEST_F(StageJoin, ResumingAfterTheWaitingPlayersHeroWasDestroyedStillTellsTheSlotAndTouchesNoUnit) {
  AddPause();
  auto* pad1 = scripted().AddGamepad("Pad 1");
  auto* pad2 = scripted().AddGamepad("Pad 2");
  DropIn(pad1, 0);
  Engine::Ref<Core::Character::Unit> second(DropIn(pad2, 1));
  ASSERT_TRUE(second.Get());
  int told = 0;
  // Counts the calls, so that both a missing and a repeated notice would show.
  Slot(1)->Card().Slot->OnDisconnectDecommision.Add(Engine::Callback<>::Lambda(this, [&] { ++told; }));
  scripted().Remove(pad2);
  tw.Step(2);
  ASSERT_EQ(im->awaitingSlots.size(), 1u);
  // The slot is still on the manager's waiting list when its hero disappears, so the resume has to
  // cope with an empty unit.
  world().Destroy(second->gameObject());  // the stage took the standing hero away meanwhile
  tw.Step(2);
  ASSERT_FALSE(second.Get());
  EXPECT_TRUE(pause->Resume());
  EXPECT_EQ(told, 1) << "the boss-section wait still hears of it";
  EXPECT_TRUE(im->awaitingSlots.empty());
  EXPECT_EQ(State(1), SelectState::WaitingForConnect);
  EXPECT_EQ(State(0), SelectState::Spawn);
}

TEST_F(StageJoin, TheWaitRestartsWhenThePlayerReturnsAndAStaleSlotIsFreedAtTheSectionEnd) {
  // No pause menu, and a second pad stays plugged in (no last-pad panel): game time runs.
  auto* pad = scripted().AddGamepad("Pad 1");
  scripted().AddGamepad("Pad 2");
  ASSERT_TRUE(DropIn(pad, 0));
  auto* slots = world().services().Get<Core::ISlotManager>();
  std::string identity = pad->identity();
  scripted().Remove(pad);
  tw.StepSeconds(4);
  Engine::Gamepad* back = scripted().PlugGamepadBack(identity, "Pad 1");
  tw.Step(1);
  Tap(back, "start");
  ASSERT_EQ(State(0), SelectState::Spawn);

  // The two absences add up to 8 seconds. If the first 4 still counted, the section end below
  // would already free the slot.
  scripted().Remove(back);
  tw.StepSeconds(4);
  slots->OnSectionCompleted();
  EXPECT_EQ(State(0), SelectState::WaitingForConnect) << "a returning player's wait starts over";
  // Brings the second absence to 5.2 seconds, past the limit. The slot changes only at the section
  // end that follows.
  tw.StepSeconds(1.2);
  slots->OnSectionCompleted();
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_EQ(UI::SlotManager::GetFirstFreeSlot(world(), false), Slot(0)) << "free for a new player";
}

TEST_F(StageJoin, TheForcedPauseAndTheLastPadPanelAgree) {
  AddPause();
  auto* pad = scripted().AddGamepad("Pad 1");
  ASSERT_TRUE(DropIn(pad, 0));
  Engine::GameObject* panel = Porting::GameServices::Instance->panel.Get();
  ASSERT_TRUE(panel);
  const std::string identity = pad->identity();
  scripted().Remove(pad);
  tw.Step(2);
  EXPECT_TRUE(pause->active);
  EXPECT_FALSE(panel->activeSelf()) << "the panel is not left open under the pause menu";
  // Plugged back without a start tap: the player has not taken its slot again and nobody has
  // resumed, so time must stay at 0.
  scripted().PlugGamepadBack(identity, "Pad 1");
  tw.Step(2);
  EXPECT_EQ(Engine::Time::timeScale(), 0.f) << "the panel's saved time scale does not unpause the open menu";
}

TEST_F(StageJoin, BeforeAStageChangeEveryPlayerIsBackUnderTheManagerOnUI) {
  auto* pad = scripted().AddGamepad("Pad 1");
  Engine::Ref<Core::Character::Unit> hero(DropIn(pad, 0));
  ASSERT_TRUE(hero.Get());
  // Only the event is raised and no stage is loaded, so what follows is the work of its listeners.
  Core::StageChangeRegistry::Instance()->BeforeStageChangeInvoke();
  EXPECT_EQ(ParentOf(pad), im->transform());
  EXPECT_EQ(Map(InputOf(pad)), "UI");
  // The hero is not required to vanish at once; the reference is given 0.2 seconds to become null.
  tw.StepSeconds(0.2);
  EXPECT_FALSE(hero.Get()) << "the old hero goes";
}

// A dropped-in player is spawned by the stage's game manager into the slot's own record, which
// the game manager then holds: a death costs a life there, and with lives left the game goes on.
TEST_F(StageJoin, ADroppedInPlayersSlotIsTheGameManagersAndADeathWithLivesLeftIsNoGameOver) {
  auto* pad = scripted().AddGamepad("Pad 1");
  Core::Character::Unit* hero = DropIn(pad, 0);
  ASSERT_TRUE(hero);
  auto* gm = world().services().Get<Core::IGameManager>();
  ASSERT_TRUE(gm);
  EXPECT_EQ(gm->Slots()[0], Slot(0)->Card().Slot) << "one record for the slot";
  EXPECT_EQ(gm->Slots()[0]->Unit(), hero);
  Engine::Log::Clear();
  hero->QuickKill();
  ASSERT_TRUE(tw.StepUntil([&] { return Slot(0)->Card().Slot->Lives() == 2; }, 300));
  // Two more seconds after the count fell from 3 to 2 would expose a death that is charged twice
  // or a game over that comes late.
  tw.StepSeconds(2);
  EXPECT_EQ(Slot(0)->Card().Slot->Lives(), 2) << "one life per death";
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("GameManager: game over"));
}

namespace {
// The pad is plugged in a step before the stage loads, so slot 0 begins spawned, with no start
// tap, pick or section end.
struct StageWithJoinedPad : InputRun {
  Engine::Gamepad* pad1 = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    pad1 = scripted().AddGamepad("Pad 1");
    tw.Step(1);
    LoadStage("Stage1");
  }
};
}  // namespace

TEST_F(StageWithJoinedPad, ThePadThatJoinedDrivesTheStageHeroAndASecondPadJoinsASecondHero) {
  auto* gm = world().services().Get<Core::IGameManager>();
  ASSERT_TRUE(gm);
  Core::Character::Unit* first = gm->Slots()[0]->Unit();
  ASSERT_TRUE(first);
  // The player object sits under the hero it drives, here without having gone through DropIn.
  EXPECT_EQ(InputOf(pad1)->transform()->parent(), first->transform());
  EXPECT_EQ(Map(InputOf(pad1)), "Gameplay");
  EXPECT_EQ(State(0), SelectState::Spawn);
  EXPECT_EQ(gm->Slots()[0], Slot(0)->Card().Slot) << "one record for the slot";

  auto* pad2 = scripted().AddGamepad("Pad 2");
  tw.Step(1);
  Tap(pad2, "start");
  Tap(pad2, "buttonSouth");
  ASSERT_EQ(State(1), SelectState::WaitingForSpawn);
  // The second pad came during play, so its hero appears only when a section ends, unlike the
  // first one's.
  world().services().Get<Core::ISlotManager>()->OnSectionCompleted();
  tw.Step(2);
  Core::Character::Unit* second = Slot(1)->Card().Slot->Unit();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(InputOf(pad2)->transform()->parent(), second->transform());
  EXPECT_EQ(Map(InputOf(pad2)), "Gameplay");
  EXPECT_EQ(gm->Slots()[1], Slot(1)->Card().Slot);
}

TEST_F(StageJoin, TheKeyboardsFirstEnterDuringPlayJoinsAndStartsChoosing) {
  auto* keyboard = scripted().AddKeyboard();
  tw.Step(1);
  // A single tap has two jobs: it creates the keyboard's player object and also counts as that
  // player's request to join.
  Tap(keyboard, "enter");
  Engine::PlayerInput* input = InputOf(keyboard);
  ASSERT_TRUE(input) << "the key brought the keyboard in";
  EXPECT_EQ(input->currentControlScheme(), "Keyboard");
  EXPECT_EQ(Slot(0)->Card().Input.Get(), input) << "and that same enter took the first free slot";
  EXPECT_EQ(State(0), SelectState::Selecting);
}

namespace {
// Plugs the pad in ahead of the stage like the fixture above, but on a phone, where the returning
// pad's player uses the scheme Any.
struct PhoneStage : InputRun {
  Engine::Gamepad* pad = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::Phone);
    pad = scripted().AddGamepad();
    tw.Step(1);
    LoadStage("Stage1");
  }
};
}  // namespace

TEST_F(PhoneStage, TheOnlyPadLostDuringPlayLeavesTheHeroStandingUnderAForcedPauseAndJoinLeaveGivesItBack) {
  ASSERT_EQ(State(0), SelectState::Spawn);
  Engine::Ref<Core::Character::Unit> hero(Slot(0)->Card().Slot->Unit());
  ASSERT_TRUE(hero.Get());
  Slot(0)->Card().Slot->AddPointsRaw(70);
  auto* pause = tw.Create("PauseMenu")->AddComponent<PauseMenuStandIn>();
  int left = 0;
  // Counts departures, so one unplug must report exactly one player leaving.
  im->OnControllerLeft.Add(Engine::Callback<Engine::PlayerInput*>::Lambda(this, [&](Engine::PlayerInput*) { ++left; }));
  const std::string identity = pad->identity();

  scripted().Remove(pad);
  tw.Step(2);
  EXPECT_EQ(State(0), SelectState::WaitingForConnect);
  EXPECT_TRUE(hero.Get()) << "the hero stands";
  EXPECT_EQ(LiveInputs(), 0);
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(pause->active);
  EXPECT_FALSE(pause->continueInteractable);

  auto* back = scripted().PlugGamepadBack(identity);
  tw.Step(1);
  // The new player object is there a step after the plug, before a button is touched. The start
  // tap below is what gives it the waiting slot and the hero.
  ASSERT_EQ(LiveInputs(), 1) << "a new object for the returning pad";
  EXPECT_EQ(im->playerInputs.front()->currentControlScheme(), "Any");
  Tap(back, "start");
  EXPECT_EQ(State(0), SelectState::Spawn);
  EXPECT_EQ(Slot(0)->Card().Slot->Unit(), hero.Get()) << "the same hero";
  EXPECT_EQ(Slot(0)->Card().Slot->PointsAmount(), 70);
  EXPECT_EQ(Map(InputOf(back)), "UI") << "the pause menu is still open";
  // Allowed again now that a player is back; while the pad was out the menu's continue was
  // disabled.
  EXPECT_TRUE(pause->Resume());
}
