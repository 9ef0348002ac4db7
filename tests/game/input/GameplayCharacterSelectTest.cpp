// Players who join while Stage1 is played choose on their slot's picker with their own pads:
// heroes other slots hold are passed over, locked variants skipped, the choice confirmed into
// the wait and spawned with the chosen variant when the section ends.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/Unit.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/input/selection/UICharacterSelection.h"
#include "game/ui/FeedbackPlayer.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

// No device is plugged in here. Each test brings its players in through Join after play has begun,
// so they take the path of a late joiner rather than that of a player present at the stage's
// start.
struct InPlayChoosing : InputRun {
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    LoadStage("Stage1");
  }
  // The cast reaches the concrete picker, whose index, variant, arrows and portrait the tests
  // read. It gives null for any other type, and the helpers below dereference it directly, so they
  // need a slot that has this picker.
  UI::GameplayCharacterSelect* Picker(int slot) {
    return dynamic_cast<UI::GameplayCharacterSelect*>(Slot(slot)->GameplayCharacterSelect());
  }
  // The picker's index is a position in the roster of its own slot's card, so the name has to be
  // looked up there.
  std::string HeroAt(int slot) {
    auto& roster = Slot(slot)->Card().CharactersSO;
    return roster[Picker(slot)->index]->characterName;
  }
  // A missing image or sprite gives "(none)", so a comparison fails with readable text instead of
  // dereferencing null.
  std::string PortraitOf(int slot) {
    auto* image = Picker(slot)->portrait.Get();
    return image && image->sprite ? image->sprite->name() : std::string("(none)");
  }
  // `slot` is the slot the player is expected to land in, not a request: the game never receives
  // it. The step before the tap gives the input manager a frame to make the pad's player object.
  // The check is an EXPECT because ASSERT macros cannot be used in a function that returns a
  // value.
  Engine::Gamepad* Join(const char* name, int slot) {
    auto* pad = scripted().AddGamepad(name);
    tw.Step(1);
    Tap(pad, "start");
    EXPECT_EQ(State(slot), SelectState::Selecting);
    return pad;
  }
  // Moves confirmed players from WaitingForSpawn to Spawn. Players who are still choosing have to
  // confirm before this call to be spawned by it.
  void EndSection() {
    world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
    tw.Step(2);
  }
};

}  // namespace

// The roster runs Vava 0, Zeziz 1, Vedade 2, VuzeDad 3. The first player is spawned as Vava, so
// the second picker opens on 1, and a step left from there skips 0 and wraps to 3.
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
  // The arrows have their art; a step plays the feedback of the arrow of its direction.
  auto& arrows = Picker(1)->arrows;
  ASSERT_EQ(arrows.size(), 2u);
  for (auto& a : arrows) {
    ASSERT_TRUE(a.ArrowGraphic() && a.ArrowFeedback());
    auto* art = a.ArrowGraphic()->gameObject()->GetComponent<Engine::Image>();
    ASSERT_TRUE(art && art->sprite);
  }
  EXPECT_EQ(arrows[0].ArrowGraphic()->gameObject()->GetComponent<Engine::Image>()->sprite->name(), "arrowLeft");
  EXPECT_EQ(arrows[1].ArrowGraphic()->gameObject()->GetComponent<Engine::Image>()->sprite->name(), "arrowRight");
  EXPECT_TRUE(arrows[0].ArrowGraphic()->gameObject()->activeInHierarchy()) << "the arrows show while choosing";
  // The counts are taken just before the tap and compared with later ones, so feedback played
  // earlier does not matter.
  const int leftPlays = arrows[0].ArrowFeedback()->playCount(), rightPlays = arrows[1].ArrowFeedback()->playCount();
  Tap(pad2, "dpad/left");
  EXPECT_EQ(HeroAt(1), "VuzeDad") << "left from Zeziz wraps past the held Vava";
  EXPECT_GT(arrows[0].ArrowFeedback()->playCount(), leftPlays);
  EXPECT_EQ(arrows[1].ArrowFeedback()->playCount(), rightPlays);
  EXPECT_EQ(PortraitOf(1), "VuzeDadDefault");
  // From VuzeDad at 3 the first step right wraps past the held Vava at 0 to Zeziz at 1, and the
  // second reaches Vedade at 2.
  Tap(pad2, "dpad/right");
  EXPECT_GT(arrows[1].ArrowFeedback()->playCount(), rightPlays);
  Tap(pad2, "dpad/right");
  EXPECT_EQ(HeroAt(1), "Vedade");
  EXPECT_EQ(PortraitOf(1), "VedadeDefault") << "the variant's own portrait";

  // Variants: Default, Alt, then Gold, which is still locked.
  Tap(pad2, "dpad/up");
  EXPECT_EQ(Picker(1)->variantIndex, 1);
  EXPECT_EQ(PortraitOf(1), "VedadeAlt");
  // Up from 1 would reach Gold at 2, which is locked, so the step goes on and wraps to 0. Down
  // from 0 meets the same locked 2 first and ends on 1.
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
  // Confirming again without touching the d-pad shows that the cancel cleared the card's Selected
  // but left the picker on Vedade and variant 1. The spawned unit below depends on both.
  Tap(pad2, "buttonSouth");
  EndSection();
  ASSERT_EQ(State(1), SelectState::Spawn);
  Core::Character::Unit* unit = Slot(1)->Card().Slot->Unit();
  ASSERT_TRUE(unit);
  // The asset's name tells the variant as well as the hero, while characterName, checked above,
  // gives "Vedade" alone.
  EXPECT_EQ(unit->GetCharacterSO()->name(), "VedadeAlt") << "the chosen variant is spawned";
}

TEST_F(InPlayChoosing, WhenOnePlayerConfirmsAHeroTheOtherChoosingItMovesToTheNextFreeOne) {
  auto* pad1 = Join("Pad 1", 0);
  auto* pad2 = Join("Pad 2", 1);
  EXPECT_EQ(HeroAt(0), "Vava");
  EXPECT_EQ(HeroAt(1), "Vava") << "nobody holds a hero while both are choosing";
  // Only pad 1 is pressed here. Its confirmation makes Vava held, which pushes the other picker
  // from 0 to 1 without any input from pad 2.
  Tap(pad1, "buttonSouth");
  EXPECT_EQ(HeroAt(1), "Zeziz");

  // With three heroes held, a step either way lands on the one left.
  auto* pad3 = Join("Pad 3", 2);
  // The third player joined while only Vava was held. Confirming Zeziz now leaves Vedade as the
  // first free hero for it, and the fourth player is pushed on to VuzeDad in the same way below.
  Tap(pad2, "buttonSouth");
  EXPECT_EQ(HeroAt(2), "Vedade");
  auto* pad4 = Join("Pad 4", 3);
  Tap(pad3, "buttonSouth");
  EXPECT_EQ(HeroAt(3), "VuzeDad");
  // From 3, a step left passes the held 2, 1 and 0, and a step right passes 0, 1 and 2. Both come
  // back to 3, so the search must end on the hero it started from.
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
  // The lives go to 0 before the slot is cleared, because the state the card ends in is checked
  // for a player with none left.
  Slot(0)->Card().Slot->SetLives(0);
  Slot(0)->ClearSlot(false, false);
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_EQ(Picker(0)->index, 0);
}

TEST_F(InPlayChoosing, EachSlotsPickerCarriesItsPlayerNumber) {
  for (int i = 0; i < 4; ++i) {
    auto* label = Picker(i)->GetComponent<UI::UICharacterSelection>();
    ASSERT_TRUE(label) << i;
    // Slots count from 0 and players from 1, so slot 0 reads "PLAYER 1" and slot 3 reads "PLAYER
    // 4".
    EXPECT_EQ(label->playerNumber, i + 1);
    ASSERT_TRUE(label->joinButtonFiller) << "found among the picker's children";
    auto* text = label->joinButtonFiller->playerNameText.Get();
    ASSERT_TRUE(text) << i;
    EXPECT_EQ(text->GetParsedText(), "PLAYER " + std::to_string(i + 1));
  }
  Join("Pad 1", 0);
  EXPECT_TRUE(Picker(0)->GetComponent<UI::UICharacterSelection>()->joinButtonFiller->gameObject()->activeInHierarchy())
      << "shown while the joined player chooses";
}
