// A returning player whose standing hero is gone on Stage1: the hero destroyed while its slot
// still holds it leaves nothing dangling, a new hero comes at once when no enemy is alive, at
// the section's end otherwise, and at the next stage play for a slot without a picker; the game
// manager's completed section reaches the slots; a returning player is on one card only; a slot
// is freed after its hero already went.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "game/character/Unit.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/core/StageChangeRegistry.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

/// Two pads joined in the menu, then Stage1 with a hero for each.
struct StageReconnect : InputRun {
  Engine::Gamepad* pad1 = nullptr;
  Engine::Gamepad* pad2 = nullptr;
  Core::GameManager* gm = nullptr;
  /// The player start of the frame before the section was completed.
  Engine::Vector3 startBefore;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    pad1 = scripted().AddGamepad("Pad 1");
    pad2 = scripted().AddGamepad("Pad 2");
    tw.Step(1);
    LoadStage("Stage1");
    gm = world().FindObjectOfType<Core::GameManager>();
    ASSERT_TRUE(gm);
    ASSERT_EQ(State(0), SelectState::Spawn);
    ASSERT_EQ(State(1), SelectState::Spawn);
  }
  Core::PlayerSlot& Record(int i) { return *Slot(i)->Card().Slot; }
  Core::Character::Unit* Hero(int i) { return Record(i).Unit(); }
  void KillEnemies() {
    for (Core::Character::Unit* e : gm->Spawner()->Enemies()) e->QuickKill();
  }
  /// The first section is cleared as players clear it: its enemies fall and the heroes walk on
  /// past the mark that brings the next group.
  bool CompleteFirstSection() {
    return tw.StepUntil(
        [&] {
          if (Engine::Testing::TestWorld::LogContains("GameManager: section 0 completed")) return true;
          startBefore = gm->PlayerStartPosition();
          KillEnemies();
          for (Core::Character::Unit* hero : gm->Players())
            if (hero->transform()->position().x < 6) hero->TeleportNow({6, 0, 1});
          return false;
        },
        1500);
  }
  /// Slot 0's pad goes; its standing hero is destroyed while the slot still holds it; the pad
  /// comes back and its player presses join.
  Engine::Gamepad* LoseTheHeroAndComeBack() {
    Engine::Ref<Core::Character::Unit> hero(Hero(0));
    const std::string identity = pad1->identity();
    scripted().Remove(pad1);
    tw.Step(2);
    EXPECT_EQ(State(0), SelectState::WaitingForConnect);
    EXPECT_EQ(im->awaitingSlots.size(), 1u);
    EXPECT_EQ(im->awaitingSlots.front().unit.Get(), hero.Get()) << "the waiting slot keeps its standing hero";
    world().Destroy(hero->gameObject());
    tw.Step(2);
    EXPECT_FALSE(hero.Get());
    EXPECT_FALSE(Record(0).Unit()) << "the slot's record reads the destroyed hero as none";
    EXPECT_FALSE(im->awaitingSlots.front().unit.Get());
    EXPECT_EQ(State(0), SelectState::WaitingForConnect);
    Engine::Gamepad* back = scripted().PlugGamepadBack(identity, "Pad 1");
    tw.Step(1);
    Tap(back, "start");
    return back;
  }
};

}  // namespace

TEST_F(StageReconnect, WithNoEnemyAliveTheReturningPlayerWhoseHeroWasDestroyedGetsANewOneAtOnce) {
  ASSERT_TRUE(tw.StepUntil(
      [&] {
        KillEnemies();
        return gm->Spawner()->NumberOfEnemiesAlive() == 0 && gm->Spawner()->Enemies().empty();
      },
      600));
  Record(0).AddPointsRaw(120);
  Engine::Ref<Core::Character::Unit> old(Hero(0));
  Engine::Gamepad* back = LoseTheHeroAndComeBack();
  tw.Step(2);
  EXPECT_EQ(State(0), SelectState::Spawn);
  Core::Character::Unit* hero = Hero(0);
  ASSERT_TRUE(hero) << "a new hero of the same choice";
  EXPECT_EQ(InputOf(back)->transform()->parent(), hero->transform());
  EXPECT_EQ(Map(InputOf(back)), "Gameplay");
  EXPECT_EQ(Record(0).PointsAmount(), 120) << "a reconnected player keeps its points";
  EXPECT_TRUE(im->awaitingSlots.empty());
}

TEST_F(StageReconnect, WithEnemiesAliveTheNewHeroComesAtTheGameManagersSectionEndAtThePlayerStart) {
  tw.Step(5);
  ASSERT_FALSE(gm->Spawner()->Enemies().empty()) << "the first group is out";
  Engine::Gamepad* back = LoseTheHeroAndComeBack();
  EXPECT_EQ(State(0), SelectState::WaitingForSpawn);
  EXPECT_FALSE(Hero(0));
  Engine::Log::Clear();
  ASSERT_TRUE(CompleteFirstSection());
  EXPECT_EQ(State(0), SelectState::Spawn);
  Core::Character::Unit* hero = Hero(0);
  ASSERT_TRUE(hero);
  // The start follows the camera's left edge, which the completed section moves on; the
  // spawner spreads the players around it.
  EXPECT_NEAR(hero->transform()->position().x, startBefore.x + gm->Spawner()->CalclatePlayerOffset().x, 0.5f)
      << "at the player start";
  tw.Step(2);
  EXPECT_EQ(Map(InputOf(back)), "Gameplay");
}

TEST_F(StageReconnect, TheGameManagersSectionEndFreesASlotThatWaitedLongerThanItsTime) {
  scripted().Remove(pad2);
  tw.Step(2);
  ASSERT_EQ(State(1), SelectState::WaitingForConnect);
  tw.StepSeconds(5.5);
  EXPECT_EQ(State(1), SelectState::WaitingForConnect) << "released at a completed section only";
  Engine::Log::Clear();
  ASSERT_TRUE(CompleteFirstSection());
  EXPECT_EQ(State(1), SelectState::Dead);
  EXPECT_EQ(State(0), SelectState::Spawn);
}

namespace {

/// As StageReconnect, with slot 0 authored without an in-play picker.
struct PickerlessSlotReconnect : StageReconnect {
  void SetUp() override {
    StageReconnect::SetUp();
    auto* picker = dynamic_cast<UI::GameplayCharacterSelect*>(Slot(0)->GameplayCharacterSelect());
    ASSERT_TRUE(picker);
    world().DestroyImmediate(picker);
    ASSERT_FALSE(Slot(0)->GameplayCharacterSelect());
  }
};

}  // namespace

TEST_F(PickerlessSlotReconnect, WithNoPickerToChooseWithTheReturningPlayerGoesStraightToSpawnAndIsSpawnedAtTheNextStagePlay) {
  tw.Step(5);
  ASSERT_FALSE(gm->Spawner()->Enemies().empty()) << "not peaceful";
  Record(0).AddPointsRaw(90);
  Engine::Gamepad* back = LoseTheHeroAndComeBack();
  EXPECT_EQ(State(0), SelectState::Spawn);
  EXPECT_TRUE(Slot(0)->Card().IsReconnected);
  EXPECT_FALSE(Hero(0)) << "not yet";
  Core::StageChangeRegistry::Instance()->OnStagePlayInvoke();  // the next stage play
  tw.Step(2);
  Core::Character::Unit* hero = Hero(0);
  ASSERT_TRUE(hero);
  EXPECT_EQ(InputOf(back)->transform()->parent(), hero->transform());
  EXPECT_EQ(Record(0).PointsAmount(), 90) << "a reconnected player keeps its points";
  EXPECT_FALSE(Slot(0)->Card().IsReconnected) << "used by that spawn";
}

// Such a slot still waits for its controller after its player took the standing hero back: the
// wait counted before the return must not free it at the next section.
TEST_F(PickerlessSlotReconnect, AReturningPlayersWaitStartsOverSoTheOldTimerNeverClearsIt) {
  Engine::Ref<Core::Character::Unit> hero(Hero(0));
  const std::string identity = pad1->identity();
  scripted().Remove(pad1);
  tw.StepSeconds(4);
  ASSERT_EQ(State(0), SelectState::WaitingForConnect);
  auto* back = scripted().PlugGamepadBack(identity, "Pad 1");
  tw.Step(1);
  Tap(back, "start");
  ASSERT_EQ(Hero(0), hero.Get()) << "the standing hero is given back";
  ASSERT_EQ(InputOf(back)->transform()->parent(), hero->transform());
  ASSERT_EQ(State(0), SelectState::WaitingForConnect) << "no picker marked it spawned";
  tw.StepSeconds(1.2);
  world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
  EXPECT_EQ(State(0), SelectState::WaitingForConnect) << "1.2 s since the return, not 5.2";
  EXPECT_EQ(Slot(0)->Card().Input.Get(), InputOf(back));
  EXPECT_TRUE(hero.Get());
}

TEST_F(StageReconnect, AReturningPlayerStillShownOnAnotherSlotsCardIsClearedFromIt) {
  Engine::Gamepad* pad3 = scripted().AddGamepad("Pad 3");
  tw.Step(1);
  Tap(pad3, "start");
  auto* select = InputOf(pad3)->GetComponent<UI::PlayerSelect>();
  ASSERT_EQ(select->Slot(), Slot(2));
  select->ConnectToSlot(nullptr, false, false);  // a missing slot only clears its own reference
  ASSERT_EQ(Slot(2)->Card().Input.Get(), InputOf(pad3)) << "the card still shows the player";

  Engine::Ref<Core::Character::Unit> hero(Hero(0));
  scripted().Remove(pad1);
  tw.Step(2);
  ASSERT_EQ(State(0), SelectState::WaitingForConnect);
  Tap(pad3, "start");
  EXPECT_EQ(select->Slot(), Slot(0)) << "it takes the waiting slot and its hero";
  EXPECT_EQ(Hero(0), hero.Get());
  EXPECT_EQ(Slot(0)->Card().Input.Get(), InputOf(pad3));
  EXPECT_FALSE(Slot(2)->Card().Input.Get()) << "one slot per player";
  EXPECT_EQ(State(2), SelectState::Awaiting);
}

// A unit may go before its slot lets it go: freeing the slot then only touches a live unit.
TEST_F(StageReconnect, FreeingASlotWhoseHeroWasAlreadyDestroyedDecommissionsNothing) {
  struct Case {
    const char* how;
    std::function<void()> free;
  };
  auto* slots = world().services().Get<Core::ISlotManager>();
  const std::vector<Case> cases = {
      {"out of lives", [&] { slots->DisconnectFromSlot(1); }},
      {"every player leaves", [&] { slots->DisconnectAllPlayers(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (State(1) != SelectState::Spawn) {
      Tap(pad2, "start");
      Tap(pad2, "buttonSouth");
      slots->OnSectionCompleted();
      tw.Step(2);
    }
    ASSERT_EQ(State(1), SelectState::Spawn);
    Engine::Ref<Core::Character::Unit> hero(Hero(1));
    world().Destroy(hero->gameObject());
    tw.Step(2);
    ASSERT_FALSE(hero.Get());
    c.free();
    tw.Step(1);
    EXPECT_EQ(State(1), SelectState::Dead);
    EXPECT_FALSE(Slot(1)->Card().Input.Get());
  }
}

TEST_F(StageReconnect, AWaitingSlotWhoseHeroWasDestroyedIsReleasedAtTheSectionEnd) {
  Engine::Ref<Core::Character::Unit> hero(Hero(1));
  scripted().Remove(pad2);
  tw.Step(2);
  ASSERT_EQ(State(1), SelectState::WaitingForConnect);
  world().Destroy(hero->gameObject());
  tw.StepSeconds(5.2);
  ASSERT_FALSE(hero.Get());
  world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
  EXPECT_EQ(State(1), SelectState::Dead);
  EXPECT_EQ(State(0), SelectState::Spawn);
}
