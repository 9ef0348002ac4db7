// The slots' own rules: slots woken out of turn come back in index order, the free slot a
// joining player gets, the game's wait, a hero held by a slot that allows duplicates, the
// panel's tints through a player's phases, and the restart and reset operations on Stage1.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"
#include "game/stage/StageSO.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

/// Pads plugged in before Stage1, which spawns a hero for each; more join during play.
struct SlotRules : InputRun {
  // Index i stands for both the pad and the slot it holds, which Begin checks. Pads added through
  // Join are not stored here.
  std::vector<Engine::Gamepad*> pads;
  // The pads are in before the stage loads, so slots 0 to count - 1 start out spawned without a
  // start tap or a pick. A count of 0 gives a stage with no player.
  void Begin(int count) {
    Start(Porting::PlatformKind::PC);
    for (int i = 0; i < count; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
    tw.Step(1);
    LoadStage("Stage1");
    for (int i = 0; i < count; ++i) ASSERT_EQ(State(i), SelectState::Spawn) << "slot " << i;
  }
  Core::PlayerSlot& Record(int i) { return *Slot(i)->Card().Slot; }
  Core::Character::Unit* Hero(int i) { return Record(i).Unit(); }
  // Lives are set to 1 first, so a single kill brings them to 0. Returns false if that does not
  // happen within the limit; the caller still has to step before the slot's state is read.
  bool KillLastLife(int i) {
    Record(i).SetLives(1);
    Hero(i)->QuickKill();
    return tw.StepUntil([&] { return Record(i).Lives() == 0; }, 300);
  }
  /// A new pad's player joins during play; the card is then choosing.
  Engine::Gamepad* Join(const std::string& name) {
    auto* pad = scripted().AddGamepad(name);
    tw.Step(1);
    Tap(pad, "start");
    return pad;
  }
  void EndSection() {
    world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
    tw.Step(2);
  }
  // Null if the device has no player object yet, so a device that never joined can be asked about.
  UI::PlayerSelect* SelectOf(const Engine::InputDevice* d) {
    Engine::PlayerInput* p = InputOf(d);
    return p ? p->GetComponent<UI::PlayerSelect>() : nullptr;
  }
};

}  // namespace

TEST(SlotOrder, SlotsWokenInTheOrder2031AreReturnedByIndex) {
  Engine::Testing::TestWorld tw;
  for (int index : {2, 0, 3, 1}) {
    auto slot = std::make_unique<UI::SlotManager>();
    // Set before the slot is attached, so the index is in place when the slot wakes.
    slot->index = index;
    tw.Create("Slot" + std::to_string(index))->Attach(std::move(slot));
  }
  std::vector<int> order;
  for (UI::SlotManager* s : UI::SlotManager::GetSlots(tw.world())) order.push_back(s->PlayerIndex());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(UI::SlotManager::GetSlot(tw.world(), 3)->Card().Slot->Index(), 3) << "each record carries its index";
}

TEST_F(SlotRules, DuringPlayAJoiningPlayerGetsTheSlotWaitingForItsControllerBeforeAFreeOneAndNoneWhileBlocked) {
  Begin(2);
  // Slot 0 is made free and slot 1 will be left waiting. Plain index order would then offer slot
  // 0, so getting slot 1 shows that the waiting slot has priority.
  ASSERT_TRUE(KillLastLife(0));
  tw.Step(2);
  ASSERT_EQ(State(0), SelectState::Dead);
  ASSERT_TRUE(UI::SlotManager::SlotManagerIsFree(*Slot(0)));
  scripted().Remove(pads[1]);
  tw.Step(2);
  ASSERT_EQ(State(1), SelectState::WaitingForConnect);
  EXPECT_EQ(UI::SlotManager::GetFirstFreeSlot(world(), false), Slot(1));
  EXPECT_EQ(UI::SlotManager::GetFirstFreeSlot(world(), true), Slot(1)) << "the waiting slot comes first either way";

  UI::SlotManager::SetSlotsBlocked(world(), true);
  EXPECT_EQ(UI::SlotManager::GetFirstFreeSlot(world(), false), nullptr);
  // The newcomer still gets a player object while the slots are blocked; what it lacks is a slot.
  auto* newcomer = Join("Pad 3");
  EXPECT_FALSE(SelectOf(newcomer)->Slot()) << "no slot for anybody";
  // Lifts the block, and the waiting slot is offered again as before.
  UI::SlotManager::ResetStaticField(world());
  EXPECT_FALSE(UI::SlotManager::SlotsBlocked(world()));
  EXPECT_EQ(UI::SlotManager::GetFirstFreeSlot(world(), false), Slot(1));
}

TEST_F(SlotRules, TheGamesWaitHoldsOnlyWithSomebodySpawnedRefusesJoiningAndIsIgnoredOnTheTestStage) {
  Begin(0);
  auto* slots = world().services().Get<Core::ISlotManager>();
  slots->SetWait(true);
  EXPECT_FALSE(UI::SlotManager::IsWaiting(world())) << "nobody is spawned";
  // Taken back so that the wait further down is set anew, with a hero on the stage.
  slots->SetWait(false);

  auto* first = Join("Pad 1");
  Tap(first, "buttonSouth");
  EndSection();
  ASSERT_EQ(State(0), SelectState::Spawn);
  slots->SetWait(true);
  EXPECT_TRUE(UI::SlotManager::IsWaiting(world()));
  auto* second = Join("Pad 2");
  EXPECT_FALSE(SelectOf(second)->Slot()) << "joining is refused while the slots wait";
  slots->SetWait(false);
  EXPECT_FALSE(UI::SlotManager::IsWaiting(world()));
  // The refused player is not seated by the end of the wait. It has to tap start again, and then
  // gets slot 1.
  Tap(second, "start");
  EXPECT_EQ(SelectOf(second)->Slot(), Slot(1));

  // A stage whose data is named "TestStage" keeps the wait as it is, either way.
  auto* stage = world().FindObjectOfType<Core::Stages::Stage>();
  ASSERT_TRUE(stage && stage->stageSO);
  // Renaming a copy leaves the shared stage data with its own name.
  auto testStage = std::make_shared<Core::Stages::StageSO>(*stage->stageSO);
  testStage->SetName("TestStage");
  stage->stageSO = testStage;
  // The first player is still spawned, so this same call made the slots wait earlier. Only the
  // stage's name differs now.
  slots->SetWait(true);
  EXPECT_FALSE(UI::SlotManager::IsWaiting(world()));
}

TEST_F(SlotRules, AHeroHeldOnlyByASlotThatAllowsDuplicatesIsNotInUse) {
  Begin(1);
  auto hero = Slot(0)->Card().Selected;
  ASSERT_TRUE(hero);
  EXPECT_TRUE(UI::SlotManager::CharacterIsInUse(world(), hero.get()));
  Slot(0)->AllowDuplicates = true;  // as the slot's scene may set it
  EXPECT_FALSE(UI::SlotManager::CharacterIsInUse(world(), hero.get()));
  Join("Pad 2");
  ASSERT_EQ(State(1), SelectState::Selecting);
  // The slot hands out a more general type, and index is needed from the concrete picker; a picker
  // of another kind gives null and ends the test.
  auto* picker = dynamic_cast<UI::GameplayCharacterSelect*>(Slot(1)->GameplayCharacterSelect());
  ASSERT_TRUE(picker);
  EXPECT_EQ(Slot(1)->Card().CharactersSO[picker->index], hero) << "the newcomer may choose the same hero";
}

TEST_F(SlotRules, ThePanelsTintAndWaitLabelFollowAPlayersPhases) {
  Begin(1);
  struct Phase {
    SelectState state;
    float tint;
    bool waitLabel;
  };
  std::vector<Phase> seen;
  // Takes state, tint and label at the same moment, so each entry describes one phase and can be
  // compared after the run.
  auto record = [&] { seen.push_back({State(1), Slot(1)->PanelTint(), Slot(1)->waitText->activeSelf()}); };
  auto* pad = Join("Pad 2");
  record();
  Tap(pad, "buttonSouth");
  record();
  EndSection();
  record();
  scripted().Remove(pad);
  tw.Step(2);
  record();
  // Time alone does not free the slot; the section end that follows does. In the StageJoin tests a
  // wait of 4 seconds is still kept at a section end, while 5.2 seconds is too long.
  tw.StepSeconds(5.2);
  EndSection();  // released: it waited past its time
  record();
  // Both waiting phases share the tint 0.5, and the label tells them apart: it shows for a player
  // waiting to spawn, not for one whose controller is gone.
  const std::vector<Phase> expected = {
      {SelectState::Selecting, 1.f, false},         {SelectState::WaitingForSpawn, 0.5f, true},
      {SelectState::Spawn, 1.f, false},             {SelectState::WaitingForConnect, 0.5f, false},
      {SelectState::Dead, 0.25f, false},
  };
  // The loop indexes both lists, so their sizes must match first.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].state, expected[i].state) << i;
    EXPECT_FLOAT_EQ(seen[i].tint, expected[i].tint) << i;
    EXPECT_EQ(seen[i].waitLabel, expected[i].waitLabel) << i;
  }
  // Emptied so that an earlier line naming the slot cannot satisfy the search.
  Engine::Log::Clear();
  Slot(1)->LogSlot();
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("slot 1"));
}

TEST_F(SlotRules, RestartAfterAPlayerDiedWithStageLivesLeftBringsTheCardBackWithItsPlayer) {
  Begin(2);
  ASSERT_EQ(Record(1).StageLives(), 3);
  ASSERT_TRUE(KillLastLife(1));
  tw.Step(2);
  ASSERT_EQ(State(1), SelectState::Dead);
  // The dead player has lost its slot, so finding the two linked again below is the work of
  // RestoreStage.
  ASSERT_FALSE(SelectOf(pads[1])->Slot());
  UI::SlotManager::RestoreStage(world());
  EXPECT_EQ(State(1), SelectState::Spawn);
  EXPECT_EQ(SelectOf(pads[1])->Slot(), Slot(1)) << "the player holds the slot again";
  EXPECT_EQ(Slot(1)->Card().Input.Get(), InputOf(pads[1]));
  EXPECT_EQ(Record(1).Lives(), 3) << "lives back to the stage's";
  EXPECT_EQ(State(0), SelectState::Spawn);
  // The stage is not loaded again here, so its play event is raised by hand before the hero is
  // looked for.
  Core::StageChangeRegistry::Instance()->OnStagePlayInvoke();  // the restarted stage's play
  tw.Step(2);
  ASSERT_TRUE(Hero(1)) << "the restarted stage spawns its hero";
  EXPECT_EQ(InputOf(pads[1])->transform()->parent(), Hero(1)->transform());
}

TEST_F(SlotRules, RestartAfterLosingKeepsTheLastActivePlayerInTheFirstSlotWithItsChoice) {
  Begin(1);
  // Cleared before the kill, so the game-over line that is waited for belongs to this death.
  Engine::Log::Clear();
  ASSERT_TRUE(KillLastLife(0));
  ASSERT_TRUE(tw.StepUntil([] { return Engine::Testing::TestWorld::LogContains("GameManager: game over"); }, 10));
  ASSERT_FALSE(SelectOf(pads[0])->Slot());
  // This tap makes the player the last active one, which is how RestoreStageAfterLose knows whom
  // to put in slot 0.
  Tap(pads[0], "buttonSouth");  // the player who picks the restart
  ASSERT_EQ(UI::PlayerSelect::LastActivePlayer(world()), SelectOf(pads[0]));
  UI::SlotManager::RestoreStageAfterLose(world());
  EXPECT_EQ(SelectOf(pads[0])->Slot(), Slot(0));
  EXPECT_EQ(State(0), SelectState::Spawn);
  ASSERT_TRUE(Slot(0)->Card().Selected);
  EXPECT_EQ(Slot(0)->Card().Selected, Slot(0)->Card().LastSelected);
  for (int i = 1; i < 4; ++i) EXPECT_NE(State(i), SelectState::Spawn) << i;
}

TEST_F(SlotRules, ResetStageAndRemoveAllInputsActOnEverySlot) {
  Begin(2);
  Record(0).AddPointsRaw(120);
  Record(0).SetLives(1);
  // Slot 2 has no hero. It gets points and a single life like slot 0, so the reset can be seen to
  // treat the two differently: points 120 and 40 both go to 0, while lives go from 1 to 3 only in
  // slot 0.
  Record(2).AddPointsRaw(40);
  Record(2).SetLives(1);
  UI::SlotManager::ResetStage(world());
  EXPECT_EQ(Record(0).PointsAmount(), 0);
  EXPECT_EQ(Record(2).PointsAmount(), 0);
  EXPECT_EQ(Record(0).Lives(), 3) << "a slot with a hero gets its lives back";
  EXPECT_EQ(Record(2).Lives(), 1) << "one without keeps them";

  std::vector<Core::DyingHandler*> dying;
  // Collected while the slots still lead to their heroes, because the inputs are about to be
  // removed.
  for (int i = 0; i < 2; ++i) dying.push_back(dynamic_cast<Core::DyingHandler*>(Hero(i)->MyDyingHandler()));
  UI::SlotManager::RemoveAllInputs(world());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(State(i), SelectState::Dead) << i;
    EXPECT_FALSE(Slot(i)->Card().Input.Get()) << i;
  }
  // Looked at before the next step: these are raw pointers, and a decommissioned hero may be
  // destroyed in a later frame.
  for (auto* d : dying) EXPECT_TRUE(d && d->isDecommissed);
  tw.Step(2);
  // Slots and player objects end separately: all four slots are dead, yet both plugged pads keep
  // their player.
  EXPECT_EQ(LiveInputs(), 2) << "the players stay with their pads";
}
