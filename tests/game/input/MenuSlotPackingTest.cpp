// The real menu's character selection packs its slots when a player leaves: the player of a
// higher slot moves down with the hero its cursor last stood on, on its new panel.
#include <gtest/gtest.h>

#include "game/character/CharacterSelectSO.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;
using UI::SelectState;

namespace {

struct MenuSlotPacking : MenuRun {
  std::vector<Engine::Gamepad*> pads;
};

}  // namespace

TEST_F(MenuSlotPacking, TheThirdPlayerMovesToTheFreedSlotWithTheHeroItsCursorStoodOnLast) {
  LoadMenu();
  for (int i = 0; i < 3; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
  tw.StepSeconds(1);
  Press(pads[0], "buttonSouth", 0.6);
  Press(pads[0], "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("CharacterSelection"));
  Press(pads[1], "start", 0.1);
  Press(pads[2], "start", 0.1);
  tw.StepSeconds(0.5);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(State(i), SelectState::Selecting) << i;
  ASSERT_EQ(Hero(2), "Vedade");
  Press(pads[2], "dpad/right");
  ASSERT_EQ(Hero(2), "VuzeDad") << "highlighted, not confirmed";
  ASSERT_FALSE(Slot(2)->Card().Selected);

  Press(pads[1], "start");  // the second player leaves
  tw.StepSeconds(0.3);
  EXPECT_EQ(Slot(1)->Card().Input.Get(), InputOf(pads[2])) << "the third player moves down";
  EXPECT_FALSE(Slot(2)->Card().Input.Get());
  EXPECT_EQ(State(1), SelectState::Selecting);
  EXPECT_EQ(Hero(1), "VuzeDad") << "the hero its old panel's cursor stood on";
  const UI::UICharacterSelectButton* button = Panel(1)->CurrentCharacterButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(Panel(1)->CharacterIndex, Slot(2)->GetCharacerIndex(button->Character.get()));
  EXPECT_EQ(Panel(1)->CharacterIndex, 3);

  Press(pads[2], "dpad/left");
  EXPECT_EQ(Hero(1), "Vedade") << "the cursor steps on from there";
}
