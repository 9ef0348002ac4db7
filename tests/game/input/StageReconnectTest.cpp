// A returning player whose standing hero is gone on Stage1: the hero destroyed while its slot
// still holds it leaves nothing dangling, a new hero comes at once when no enemy is alive and at
// the section's end otherwise; the game manager's completed section reaches the slots.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/character/Unit.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerSlot.h"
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
