// Players who join while Stage1 is played choose on their slot's picker with their own pads:
// heroes other slots hold are passed over, locked variants skipped, the choice confirmed into
// the wait and spawned with the chosen variant when the section ends.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/Unit.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

struct InPlayChoosing : InputRun {
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    LoadStage("Stage1");
  }
  UI::GameplayCharacterSelect* Picker(int slot) {
    return dynamic_cast<UI::GameplayCharacterSelect*>(Slot(slot)->GameplayCharacterSelect());
  }
  std::string HeroAt(int slot) {
    auto& roster = Slot(slot)->Card().CharactersSO;
    return roster[Picker(slot)->index]->characterName;
  }
  std::string PortraitOf(int slot) {
    auto* image = Picker(slot)->portrait.Get();
    return image && image->sprite ? image->sprite->name() : std::string("(none)");
  }
  Engine::Gamepad* Join(const char* name, int slot) {
    auto* pad = scripted().AddGamepad(name);
    tw.Step(1);
    Tap(pad, "start");
    EXPECT_EQ(State(slot), SelectState::Selecting);
    return pad;
  }
  void EndSection() {
    world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
    tw.Step(2);
  }
};

}  // namespace

TEST_F(InPlayChoosing, AJoiningPlayerPassesOverHeldHeroesAndLockedVariantsAndSpawnsItsChoice) {
  auto* pad1 = Join("Pad 1", 0);
  EXPECT_EQ(HeroAt(0), "Vava");
  Tap(pad1, "buttonSouth");
  ASSERT_EQ(State(0), SelectState::WaitingForSpawn);
  EndSection();
  ASSERT_EQ(State(0), SelectState::Spawn);

  auto* pad2 = Join("Pad 2", 1);
  EXPECT_EQ(HeroAt(1), "Zeziz") << "Vava is held by the first slot";
  EXPECT_TRUE(Slot(1)->GameplayCharacterSelect());
  Tap(pad2, "dpad/left");
  EXPECT_EQ(HeroAt(1), "VuzeDad") << "left from Zeziz wraps past the held Vava";
  Tap(pad2, "dpad/right");
  Tap(pad2, "dpad/right");
  EXPECT_EQ(HeroAt(1), "Vedade");
  EXPECT_EQ(PortraitOf(1), "Idle_0");

  // Variants: Default, Alt, then Gold, which is still locked.
  Tap(pad2, "dpad/up");
  EXPECT_EQ(Picker(1)->variantIndex, 1);
  Tap(pad2, "dpad/up");
  EXPECT_EQ(Picker(1)->variantIndex, 0) << "the locked variant is skipped";
  Tap(pad2, "dpad/down");
  EXPECT_EQ(Picker(1)->variantIndex, 1) << "down from 0 wraps past the locked last variant";

  Tap(pad2, "buttonSouth");
  EXPECT_EQ(State(1), SelectState::WaitingForSpawn);
  EXPECT_EQ(Slot(1)->Card().Selected->characterName, "Vedade");
  Tap(pad2, "buttonEast");
  EXPECT_EQ(State(1), SelectState::Selecting) << "cancel takes the wait back";
  EXPECT_FALSE(Slot(1)->Card().Selected);
  Tap(pad2, "buttonEast");
  EXPECT_EQ(State(1), SelectState::Selecting) << "cancel while choosing does nothing";
  Tap(pad2, "buttonSouth");
  EndSection();
  ASSERT_EQ(State(1), SelectState::Spawn);
  Core::Character::Unit* unit = Slot(1)->Card().Slot->Unit();
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->GetCharacterSO()->name(), "VedadeAlt") << "the chosen variant is spawned";
}

TEST_F(InPlayChoosing, WhenOnePlayerConfirmsAHeroTheOtherChoosingItMovesToTheNextFreeOne) {
  auto* pad1 = Join("Pad 1", 0);
  auto* pad2 = Join("Pad 2", 1);
  EXPECT_EQ(HeroAt(0), "Vava");
  EXPECT_EQ(HeroAt(1), "Vava") << "nobody holds a hero while both are choosing";
  Tap(pad1, "buttonSouth");
  EXPECT_EQ(HeroAt(1), "Zeziz");

  // With three heroes held, a step either way lands on the one left.
  auto* pad3 = Join("Pad 3", 2);
  Tap(pad2, "buttonSouth");
  EXPECT_EQ(HeroAt(2), "Vedade");
  auto* pad4 = Join("Pad 4", 3);
  Tap(pad3, "buttonSouth");
  EXPECT_EQ(HeroAt(3), "VuzeDad");
  for (const char* dir : {"dpad/left", "dpad/right"}) {
    Tap(pad4, dir);
    EXPECT_EQ(HeroAt(3), "VuzeDad") << dir;
  }
  Tap(pad4, "buttonSouth");
  EndSection();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(State(i), SelectState::Spawn) << i;
}

TEST_F(InPlayChoosing, ASlotClearedWithoutLivesShowsItsCardDead) {
  auto* pad = Join("Pad 1", 0);
  Tap(pad, "buttonSouth");
  EndSection();
  ASSERT_EQ(State(0), SelectState::Spawn);
  Slot(0)->Card().Slot->SetLives(0);
  Slot(0)->ClearSlot(false, false);
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_EQ(Picker(0)->index, 0);
}
