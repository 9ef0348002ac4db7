// The slots' menu side on the real menu and managers: each slot takes only its own panel, the
// authored life rows, a hero's animator streaming in as it is chosen, the keyboard player on
// the character selection, and presses from a player-input object outside the built scenes.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/scene/Messages.h"
#include "engine/ui/Image.h"
#include "game/character/CharacterSelectSO.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/input/SlotLives.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;
using UI::SelectState;

namespace {

// Drives the menu with scripted pads and keyboards and compares the slots, their panels and the
// player objects. OpenSelection is the shared way in for tests that need a pad player on the
// character selection; the others load the menu and go on from there. Panel looks a selection
// panel up by its player index, not by its place in the list, and returns null when none has that
// index.
struct SlotPanels : MenuRun {
  UI::UIPlayerSelection* Panel(int i) {
    for (auto* p : UI::UIPlayerSelection::SelectPlayers(world()))
      if (p->PlayerIndex() == i) return p;
    return nullptr;
  }
  /// Pad 1 opens the character selection from Play.
  Engine::Gamepad* OpenSelection() {
    LoadMenu();
    auto* pad = scripted().AddGamepad("Pad 1");
    tw.StepSeconds(1);
    Press(pad, "buttonSouth", 0.6);
    Press(pad, "buttonSouth", 0.6);
    // ASSERT works only in functions returning void, so a failure here is recorded and the pad is
    // still returned.
    EXPECT_TRUE(Shown("CharacterSelection"));
    return pad;
  }
};

// An icon counts only if its reference is set and it is enabled, so an empty entry reads as a
// hidden icon.
int IconsShown(const UI::SlotLives& row) {
  int n = 0;
  for (auto& icon : row.lives) n += icon.Get() && icon->IsEnabled() ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(SlotPanels, EachSlotTakesOnlyThePanelOfItsOwnIndex) {
  OpenSelection();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Panel(i)) << i;
    EXPECT_EQ(Slot(i)->UIPlayerSelect(), Panel(i)) << "slot " << i;
  }
  // The setter answers with the slot itself when it takes the panel and with null when it refuses.
  // The refused call must also leave the old panel in place, which the next line checks.
  EXPECT_EQ(Slot(0)->SetUIPlayerSelect(Panel(1)), nullptr) << "another slot's panel is refused";
  EXPECT_EQ(Slot(0)->UIPlayerSelect(), Panel(0));
  EXPECT_EQ(Slot(1)->SetUIPlayerSelect(Panel(1)), Slot(1));
}

TEST_F(SlotPanels, EverySlotHasItsWaitLabelAndALifeRowThatShowsAsManyIconsAsLives) {
  LoadMenu();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Slot(i)->waitText) << "slot " << i;
    EXPECT_FALSE(Slot(i)->waitText->activeSelf());
    auto* row = Slot(i)->GetComponentInChildren<UI::SlotLives>(true);
    ASSERT_TRUE(row) << "slot " << i;
    ASSERT_EQ(row->lives.size(), 3u);
    // As a scene event hands the count over.
    for (auto [count, shown] : {std::pair{5, 3}, {2, 2}, {0, 0}, {-1, 0}, {3, 3}}) {
      Engine::MessageArg arg;
      arg.kind = Engine::MessageArg::Kind::Int;
      arg.intValue = count;
      ASSERT_TRUE(Engine::Messages::Send(*row->gameObject(), "SetLives", arg));
      // With three icons in the row, 5 shows 3 and -1 shows none. The closing 3 comes after
      // everything was hidden, so it also proves that icons are switched on again.
      EXPECT_EQ(IconsShown(*row), shown) << "SetLives(" << count << ")";
    }
  }
}

TEST_F(SlotPanels, ChoosingAHeroStreamsItsAnimator) {
  LoadMenu();
  auto* streaming = Core::AnimatorManager::Instance();
  ASSERT_TRUE(streaming);
  // A hero whose animator nobody has asked for yet: the data of a real hero, another animator.
  auto hero = std::make_shared<Core::Character::CharacterSelectSO>(*Slot(0)->charactersSO.front());
  // The hero is a copy, so changing its animator leaves the slot's own hero data as it was.
  hero->animator = "characters/animator/Brute.animator.json";
  // If the animator were already known, the count of 1 below would prove nothing about
  // SetSelected.
  ASSERT_EQ(streaming->_animatorsHandles.count(hero->animator), 0u);
  Slot(0)->SetSelected(hero);
  tw.Step(3);
  ASSERT_EQ(streaming->_animatorsHandles.count(hero->animator), 1u);
  // The handle exists as soon as the load is requested; finishing may take longer, so it gets a
  // wait of its own.
  EXPECT_TRUE(tw.StepUntil([&] { return streaming->_animatorsHandles.at(hero->animator).IsDone(); }, 120));
}

TEST_F(SlotPanels, OnTheCharacterSelectionOnlyEnterJoinsOrLeavesTheKeyboardPlayer) {
  OpenSelection();
  auto* keyboard = scripted().AddKeyboard();
  tw.Step(1);
  Press(keyboard, "enter", 0.2);
  Engine::PlayerInput* input = InputOf(keyboard);
  ASSERT_TRUE(input) << "the key joined the keyboard";
  auto* select = input->GetComponent<UI::PlayerSelect>();
  ASSERT_TRUE(select);
  ASSERT_TRUE(select->Slot()) << "the enter that brought the keyboard in took a seat";
  // Keeping the index catches a key that moves the player to another slot, not just one that makes
  // it leave.
  const int seat = select->Slot()->index;
  for (const char* key : {"leftArrow", "w", "1", "k", "space"}) {
    Press(keyboard, key, 0.2);
    ASSERT_TRUE(select->Slot()) << key << " made the keyboard player leave";
    EXPECT_EQ(select->Slot()->index, seat);
  }
  Press(keyboard, "enter", 0.2);
  EXPECT_FALSE(select->Slot()) << "enter leaves";
}

// The seat here comes from pressing Play and not from enter, so the rule is checked for a player
// who never joined by hand.
TEST_F(SlotPanels, TheKeyboardPlayerWhoOpenedTheSelectionKeepsItsSeatOnOtherKeys) {
  LoadMenu();
  auto* keyboard = scripted().AddKeyboard();
  tw.StepSeconds(1);
  Press(keyboard, "a", 0.6);  // past the title: the key brings the keyboard in
  // The second press is sent only if the first did not reach the main list. Sent regardless, it
  // would choose Play too early and the next check would fail.
  if (!Shown("MainList")) Press(keyboard, "a", 0.6);
  ASSERT_TRUE(Shown("MainList"));
  Press(keyboard, "a", 0.6);  // Play
  ASSERT_TRUE(Shown("CharacterSelection"));
  Engine::PlayerInput* input = InputOf(keyboard);
  ASSERT_TRUE(input);
  auto* select = input->GetComponent<UI::PlayerSelect>();
  ASSERT_TRUE(select && select->Slot()) << "the player who pressed Play takes the first slot";
  for (const char* key : {"leftArrow", "rightArrow", "w", "k", "space", "h", "1"}) {
    Press(keyboard, key, 0.2);
    ASSERT_TRUE(select->Slot()) << key << " made the keyboard player leave";
  }
}

TEST_F(SlotPanels, APlayerInputOutsideTheBuiltScenesIsNotHeardChoosing) {
  OpenSelection();
  auto* second = scripted().AddGamepad("Pad 2");
  tw.Step(1);
  Press(second, "start", 0.2);
  Engine::PlayerInput* input = InputOf(second);
  ASSERT_TRUE(input);
  auto* select = input->GetComponent<UI::PlayerSelect>();
  ASSERT_TRUE(select && select->Slot());
  UI::PlayerSelect* lastActive = UI::PlayerSelect::LastActivePlayer(world());
  // The second player must not be the last active one yet, or the unchanged value below could not
  // show that its south press went unheard.
  ASSERT_NE(lastActive, select);
  UI::UIPlayerSelection* panel = Panel(select->Slot()->index);
  ASSERT_TRUE(panel);
  const int character = panel->CharacterIndex;

  // The object leaves its parent before the move, so it goes into the new scene on its own.
  input->transform()->SetParent(nullptr, false);
  world().MoveGameObjectToScene(input->gameObject(), world().CreateScene("Loose"));  // build index -1
  ASSERT_EQ(input->gameObject()->scene()->buildIndex(), -1);
  Press(second, "dpad/right", 0.2);
  EXPECT_EQ(panel->CharacterIndex, character) << "no direction";
  Press(second, "buttonSouth", 0.2);
  EXPECT_EQ(UI::PlayerSelect::LastActivePlayer(world()), lastActive) << "no select";
  Press(second, "buttonEast", 0.2);
  EXPECT_TRUE(select->Slot()) << "no cancel";
  // Still Selecting: the south press confirmed no hero and the east press did not give up the
  // seat.
  EXPECT_EQ(select->Slot()->Card().State, SelectState::Selecting);

  // Setting the parent is enough to bring the object back into a built scene, as the next line
  // asserts; no second move is needed.
  input->transform()->SetParent(im->transform(), false);
  ASSERT_NE(input->gameObject()->scene()->buildIndex(), -1);
  Press(second, "dpad/right", 0.2);
  // The same press that did nothing before now changes the character, so the silence came from the
  // scene and not from a pad that had stopped working.
  EXPECT_NE(panel->CharacterIndex, character) << "heard again in the managers' scene";
}
