// The character selection's views and texts on the real main menu: join and player texts, the
// hero name, the view's show callbacks, previews that never get their controller or that a
// newer choice overtakes, and the slots' frames: their labels, their slide and its part-way callback.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/tween/Tweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/character/CharacterSelectSO.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UICharacterSelection.h"
#include "game/input/selection/UICharacterView.h"
#include "game/input/selection/UICharacterViewController.h"
#include "game/input/selection/UIPlayerFrameMover.h"
#include "game/input/selection/UIPlayerInfoContainer.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;
using UI::SelectState;

namespace {

// Drives the main menu with scripted gamepads and reads back what the selection screen shows.
// Slot, panel and player indexes count from zero here, while object names and visible texts count
// from one, so index 0 goes with "Panel1" and "PLAYER 1".
struct CharacterViews : MenuRun {
  // In the order they were added, so pads[i] belongs to the player of panel i.
  std::vector<Engine::Gamepad*> pads;
  // Needs at least one player, because pads[0] walks through the menu. Every pad is added before
  // the first press. The first pad's two presses open the screen, and each further pad joins with
  // start: Open(2) fills slots 0 and 1 and leaves 2 and 3 empty. A failed ASSERT here only leaves
  // this helper, and the test body goes on.
  void Open(int players) {
    for (int i = 0; i < players; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
    tw.StepSeconds(1);
    Press(pads[0], "buttonSouth", 0.6);
    Press(pads[0], "buttonSouth", 0.6);
    ASSERT_TRUE(Shown("CharacterSelection"));
    for (int i = 1; i < players; ++i) Press(pads[i], "start", 0.1);
    tw.StepSeconds(0.5);
  }
  // Matches on the player index and so does not depend on the order of the list. Gives null when
  // no panel has that index, and the helpers and tests built on it dereference the result
  // directly.
  UI::UIPlayerSelection* Panel(int i) {
    for (auto* p : UI::UIPlayerSelection::SelectPlayers(world()))
      if (p->PlayerIndex() == i) return p;
    return nullptr;
  }
  UI::UIPlayerInfoContainer* Info(int i) { return Panel(i)->CharacterView()->playerInfoContainer.Get(); }
  // Canvas rectangles let texts under different parents be compared in one space.
  static Engine::Rect Rect(Engine::Component* c) { return c->gameObject()->GetComponent<Engine::RectTransform>()->CanvasRect(); }
  /// The frame above panel `i`, with its mover and its label.
  Engine::GameObject* Frame(int i) {
    // Either the panel or its frame may be absent, and both cases give null. FrameX and FrameLabel
    // do not check for it, so a test that is unsure asserts Frame(i) first.
    Engine::GameObject* panel = Any("Panel" + std::to_string(i + 1));
    Engine::Transform* t = panel ? panel->transform()->Find("PlayerFrame") : nullptr;
    return t ? t->gameObject() : nullptr;
  }
  float FrameX(int i) { return Frame(i)->GetComponent<Engine::RectTransform>()->anchoredPosition.x; }
  // A missing filler or text gives "(none)", so a comparison fails with a readable value instead
  // of a crash.
  std::string FrameLabel(int i) {
    auto* filler = Frame(i)->GetComponentInChildren<UI::UI_JoinButtonFiller>(true);
    return filler && filler->playerNameText ? filler->playerNameText->GetParsedText() : std::string("(none)");
  }
  std::shared_ptr<Core::Character::CharacterSelectSO> Hero(const std::string& path) {
    return Engine::AssetDatabase::Of(world()).Load<Core::Character::CharacterSelectSO>(path);
  }
  // Null can mean no preview, no animator or no controller. A test that cares which one it was
  // asserts the preview separately.
  const Engine::AnimatorController* ControllerOf(Engine::GameObject* preview) {
    auto* anim = preview ? preview->GetComponentInChildren<Engine::Animator>(true) : nullptr;
    return anim ? anim->runtimeAnimatorController().get() : nullptr;
  }
  // Null both for an address that was never requested and for one still loading, so it can be
  // polled until the controller arrives. The plain pointer is meant for identity checks against
  // ControllerOf.
  const Engine::AnimatorController* Streamed(const std::string& address) {
    auto* m = Core::AnimatorManager::Instance();
    auto it = m->_animatorsHandles.find(address);
    return it == m->_animatorsHandles.end() || !it->second.Result() ? nullptr : it->second.Result()->Controller().get();
  }
};

}  // namespace

TEST_F(CharacterViews, EmptyPanelsShowTheJoinSentenceAroundTheButtonAndJoinedOnesTheirPlayer) {
  LoadMenu();
  Open(2);
  // Two players hold slots 0 and 1, so slot 2 is the first empty one.
  UI::UIPlayerInfoContainer* empty = Info(2);
  EXPECT_TRUE(empty->joinLabel->activeInHierarchy());
  EXPECT_FALSE(empty->playerTextField->gameObject()->activeSelf());
  // "Press {0} to {1}" with the button text START: the parts before and after it.
  EXPECT_EQ(empty->joinTextFields[0]->text(), "<font-weight='300'>Press");
  // The sentence is formatted as a whole and then cut at the button. That is why the font-weight
  // tag opened in the first part is closed only at the end of this one.
  EXPECT_EQ(empty->joinTextFields[1]->text(),
            "to <uppercase><B><I><font-weight='600'>join</font-weight></I></B></uppercase></font-weight>");
  // The parsed text has its tags removed and the uppercase tag applied, so "join" reads JOIN.
  EXPECT_EQ(empty->joinTextFields[1]->GetParsedText(), "to JOIN");
  // The button's own label sits between the two parts.
  Engine::Transform* icon = empty->joinLabel->transform()->Find("JoinIcon");
  ASSERT_TRUE(icon);
  auto* iconText = icon->gameObject()->GetComponent<Engine::Text>();
  ASSERT_TRUE(iconText && icon->gameObject()->activeInHierarchy());
  EXPECT_EQ(iconText->GetParsedText(), "START");
  // Each right edge must not pass the next left edge, which proves both the order and that nothing
  // overlaps. The vertical centres may differ by at most one unit.
  const Engine::Rect before = Rect(empty->joinTextFields[0].Get()), middle = Rect(iconText), after = Rect(empty->joinTextFields[1].Get());
  EXPECT_LE(before.x + before.width, middle.x);
  EXPECT_LE(middle.x + middle.width, after.x);
  EXPECT_NEAR(before.y + before.height / 2, middle.y + middle.height / 2, 1.f) << "on one line";

  UI::UIPlayerInfoContainer* joined = Info(1);
  EXPECT_FALSE(joined->joinLabel->activeSelf());
  EXPECT_TRUE(joined->playerTextField->gameObject()->activeSelf());
  EXPECT_EQ(joined->playerTextField->GetParsedText(), "PLAYER 2");
  EXPECT_EQ(joined->characterNameTextField->GetParsedText(), "ZEZIZ");
}

TEST_F(CharacterViews, AShowAfterAHideRunsOnlyItsOwnCallback) {
  LoadMenu();
  Open(1);
  // With one player this panel is unused, so no other show or hide interferes.
  UI::UICharacterView* view = Panel(3)->CharacterView();
  int first = 0, second = 0;
  // The three calls run without a step between them, so the first show is still pending when the
  // hide arrives. The hide has to drop that callback for good; otherwise the second show would run
  // both and `first` would be 1.
  view->ShowPanel(true, [&] { ++first; });
  view->ShowPanel(false, nullptr);
  view->ShowPanel(true, [&] { ++second; });
  tw.StepSeconds(0.5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(CharacterViews, APreviewWhoseControllerNeverArrivesEndsItsWaitAndShowsNothing) {
  LoadMenu();
  Engine::GameObject* rosterObject = Any("Roster");
  ASSERT_TRUE(rosterObject);
  auto* roster = rosterObject->GetComponent<UI::UICharacterViewController>();
  // Swapped in before the screen opens, so that the second player's cursor starts on this entry.
  roster->characters[1] = Hero("tests/characterselect/LostSelect.json");  // the scene's roster, one entry broken
  Open(2);
  ASSERT_EQ(Panel(1)->CurrentCharacterButton()->Character->characterName, "Lost");
  Engine::GameObject* preview = Panel(1)->spawnedCharacter.Get();
  ASSERT_TRUE(preview);
  // The preview object does exist; it just stays inactive, because there is no controller to
  // animate it.
  EXPECT_FALSE(preview->activeSelf()) << "nothing is shown";
  EXPECT_EQ(ControllerOf(preview), nullptr);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Warning, "its animator controller never arrived"));
  // The failed wait must not block the slot: the next hero gets a preview of its own, active and
  // with its streamed controller.
  Press(pads[1], "dpad/right");
  tw.StepSeconds(0.3);
  Engine::GameObject* next = Panel(1)->spawnedCharacter.Get();
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_EQ(ControllerOf(next), Streamed("characters/animator/Vedade.animator.json"));
}

TEST_F(CharacterViews, ALateSpawnNeverReplacesANewerChoice) {
  LoadMenu();
  Open(1);
  UI::UIPlayerSelection* panel = Panel(0);
  // The slow hero's controller is not streamed yet; Vedade's is.
  panel->SpawnCharacter(Hero("tests/characterselect/SlowSelect.json"), 0);
  panel->SpawnCharacter(Hero("characters/heroes/Vedade/VedadeSelect.json"), 0);
  // Kept from before the slow controller lands, so a late replacement would show up as a different
  // pointer.
  Engine::GameObject* newest = panel->spawnedCharacter.Get();
  // Waits for the controller of the overtaken hero, since only then could its spawn try to finish.
  // The 0.2 s afterwards give that attempt time to run.
  ASSERT_TRUE(tw.StepUntil([&] { return Streamed("characters/animator/Brute.animator.json") != nullptr; }, 600));
  tw.StepSeconds(0.2);
  EXPECT_EQ(panel->spawnedCharacter.Get(), newest);
  EXPECT_EQ(ControllerOf(newest), Streamed("characters/animator/Vedade.animator.json"));
  int previews = 0;
  // Animators already marked for destruction may still hang under the spawn point and are not
  // counted. A second live one would be a preview left behind by the overtaken spawn.
  for (auto* a : panel->CharacterView()->GetSpawnPoint()->gameObject()->GetComponentsInChildren<Engine::Animator>(true))
    previews += a->IsDestroyRequested() ? 0 : 1;
  EXPECT_EQ(previews, 1) << "one preview under the spawn point";
}

TEST_F(CharacterViews, AFrameMoveRunsItsCallbackPartWayWhileStillMoving) {
  LoadMenu();
  Open(1);
  auto* mover = Frame(1)->GetComponent<UI::UIPlayerFrameMover>();
  int called = 0;
  // Starts above zero, so the check for a negative position fails if the callback never stores
  // one.
  float xWhenCalled = 1;
  mover->MovePanel(-60.f, 1.f, [&] {
    ++called;
    xWhenCalled = FrameX(1);
  });
  // The two steps close in on the moment of the call: not yet at 0.3 s, done by 0.42 s. The stored
  // position must lie strictly between the start at 0 and the target at -60, so the frame was
  // still moving.
  tw.StepSeconds(0.3);
  EXPECT_EQ(called, 0);
  tw.StepSeconds(0.12);
  EXPECT_EQ(called, 1) << "0.38 s into a 1 s move";
  EXPECT_LT(xWhenCalled, 0.f);
  EXPECT_GT(xWhenCalled, -60.f);
  tw.StepSeconds(1);
  EXPECT_FLOAT_EQ(FrameX(1), -60.f);
  // TestMove goes to the end position 0 and TestReset to the base position -40, not back to the
  // -60 of the last move. Neither runs the earlier callback again, so the count stays at 1.
  mover->TestMove();
  tw.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(FrameX(1), 0.f);
  mover->TestReset();
  tw.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(FrameX(1), -40.f);
  EXPECT_EQ(called, 1);
}

TEST_F(CharacterViews, EachSlotsFrameIsLabelledWithItsPlayerAndSlidesInWhenTheScreenOpens) {
  LoadMenu();
  // Goes through the menu by hand instead of calling Open, because the frames must be seen before
  // the screen opens and in the middle of their slide.
  pads.push_back(scripted().AddGamepad("Pad 1"));
  tw.StepSeconds(1);
  Press(pads[0], "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("MainList"));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Frame(i)) << i;
    EXPECT_FLOAT_EQ(FrameX(i), -40.f) << "tucked in while the screen is shut";
  }
  // A short tap, not a 0.6 s press as elsewhere, because the slide would be over before its
  // position could be read.
  Tap(pads[0], "buttonSouth");
  ASSERT_TRUE(Shown("CharacterSelection"));
  tw.StepSeconds(0.1);
  EXPECT_GT(FrameX(0), -40.f);
  EXPECT_LT(FrameX(0), 0.f) << "still sliding";
  tw.StepSeconds(0.5);
  for (int i = 0; i < 4; ++i) {
    auto* mover = Frame(i)->GetComponent<UI::UIPlayerFrameMover>();
    ASSERT_TRUE(mover) << i;
    EXPECT_FLOAT_EQ(mover->basePositionX, -40.f) << i;
    // The base stays -40 while the frame rests at the mover's end position, so sliding in must not
    // overwrite the place it later returns to.
    EXPECT_FLOAT_EQ(FrameX(i), mover->EndPosition()) << i;
    EXPECT_EQ(FrameLabel(i), "PLAYER " + std::to_string(i + 1));
  }
  EXPECT_FALSE(Engine::Log::Contains(Engine::LogLevel::Error, "rectTransform is null in "));

  // Leaving the slot, then backing out of the screen: the frames go back to their place.
  Press(pads[0], "buttonEast", 0.3);
  Press(pads[0], "buttonEast", 0.6);
  ASSERT_TRUE(Shown("MainList"));
  tw.StepSeconds(0.5);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(FrameX(i), -40.f) << i;
  // One press is enough from the main list. Starting from -40 again, the frames must reach 0 a
  // second time, so the slide is not a one-time effect.
  Press(pads[0], "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("CharacterSelection"));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(FrameX(i), 0.f) << "slid in again: " << i;
}

TEST_F(CharacterViews, ARosterShorterThanTheButtonRowLeavesTheLastButtonTintedAndEmpty) {
  LoadMenu();
  auto* roster = Any("Roster")->GetComponent<UI::UICharacterViewController>();
  // Must come before Open, since the buttons take their heroes when the screen is set up. Three
  // heroes for four buttons leave Button4 without one.
  roster->characters.resize(3);  // the scene's roster, one hero short
  Open(4);
  auto* last = Any("Button4")->GetComponent<UI::UICharacterSelectButton>();
  EXPECT_FALSE(last->Interactable());
  EXPECT_FALSE(last->Character);
  const Engine::Color tint = roster->colorWhenButtonIsNotInteractable;
  const Engine::Color shown = last->characterPortrait->color;
  // Only red, green and blue are compared; the alpha is left open.
  EXPECT_TRUE(shown.r == tint.r && shown.g == tint.g && shown.b == tint.b) << "tinted";
  for (const char* name : {"Button1", "Button2", "Button3"}) {
    auto* b = Any(name)->GetComponent<UI::UICharacterSelectButton>();
    EXPECT_TRUE(b->Interactable() && b->Character) << name;
  }
  EXPECT_EQ(roster->GetFirstActiveCharacterButton(), Any("Button1")->GetComponent<UI::UICharacterSelectButton>());
  // The fourth player's cursor lands on the empty button; a step of nothing keeps it there and says so.
  ASSERT_EQ(Panel(3)->CurrentCharacterButton(), last);
  // An empty slot may already have been logged when the roster was filled, so the log is cleared
  // to tie the message below to this step.
  Engine::Log::Clear();
  // Both directions go down before the same frame is stepped, so the game sees them together and
  // the selection does not move. Pressed one after the other they would be two separate moves.
  scripted().Press(pads[3], "dpad/left");
  scripted().Press(pads[3], "dpad/up");
  tw.Step(1);
  scripted().Release(pads[3], "dpad/left");
  scripted().Release(pads[3], "dpad/up");
  tw.Step(2);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "Empty character slot in 'CharactersView object''"));
  EXPECT_EQ(Panel(3)->CurrentCharacterButton(), last);
  EXPECT_FALSE(Panel(3)->spawnedCharacter.Get()) << "no hero, no preview";
  Press(pads[3], "dpad/right");
  EXPECT_EQ(Panel(3)->CurrentCharacterButton()->Character->characterName, "Vava") << "right wraps to the first hero";
}

TEST_F(CharacterViews, MissingSceneReferencesAreLoggedAndTheirStepsSkipped) {
  LoadMenu();
  Open(2);
  UI::UICharacterView* view = Panel(1)->CharacterView();
  auto* roster = Any("Roster")->GetComponent<UI::UICharacterViewController>();
  // From here on, the warnings can only come from the next change of hero.
  Engine::Log::Clear();
  view->playerInfoContainer = nullptr;
  view->characterBackground = nullptr;
  // Changing the hero refreshes the name and the background, whose references are both gone. Each
  // step warns and is skipped, and the steps after it still run.
  Press(pads[1], "dpad/right");
  EXPECT_EQ(Panel(1)->CurrentCharacterButton()->Character->characterName, "Vedade");
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Warning, "Missing character text field for View"));
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Warning, "Missing image for character animation "));
  EXPECT_TRUE(Panel(1)->spawnedCharacter.Get()) << "the preview still comes";

  // A frame whose label or moving part is gone.
  Engine::GameObject* frame = Frame(0);
  frame->GetComponentInChildren<UI::UI_JoinButtonFiller>(true)->playerNameText = nullptr;
  auto* mover = frame->GetComponent<UI::UIPlayerFrameMover>();
  mover->movingFrameTransform = nullptr;
  mover->TestMove();
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "rectTransform is null in PlayerFrame"));
  // The copy logs the same text as TestMove just did, so without this the next check would pass on
  // the old message.
  Engine::Log::Clear();
  // The copy takes over the missing references and meets them while waking up, with no move
  // requested.
  Engine::GameObject* copy = world().Instantiate(*frame, frame->transform()->parent());
  tw.Step(2);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "rectTransform is null in PlayerFrame")) << "at wake-up";
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Warning, "Missing player text field for PlayerName"));
  world().Destroy(copy);

  // The roster filled again with one entry empty and no buttons parent: both are told.
  roster->characters[3] = nullptr;
  roster->buttonsParent = nullptr;
  Engine::Log::Clear();
  // The empty hero is reported even without a buttons parent, so the two checks do not depend on
  // each other. The old buttons are dropped, not kept, and the search for the first active button
  // answers null on the empty list.
  roster->Init();
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "Empty character slot in 'CharactersView object''"));
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Warning, "Buttons list is null"));
  EXPECT_TRUE(roster->characterButtons.empty());
  EXPECT_EQ(roster->GetFirstActiveCharacterButton(), nullptr);
}

TEST_F(CharacterViews, ABackgroundOffsetMovesThePictureAndNoOffsetLeavesItWhereItIs) {
  LoadMenu();
  auto* roster = Any("Roster")->GetComponent<UI::UICharacterViewController>();
  roster->characters[1] = Hero("tests/characterselect/PlacedSelect.json");  // offset, height and scale of its own
  Open(2);
  UI::UIPlayerSelection* panel = Panel(1);
  ASSERT_EQ(panel->CurrentCharacterButton()->Character->characterName, "Placed");
  UI::UICharacterView* view = panel->CharacterView();
  auto* background = view->characterBackground->GetComponent<Engine::RectTransform>();
  // The hero's offset becomes the background's anchored position.
  EXPECT_FLOAT_EQ(background->anchoredPosition.x, 12.f);
  EXPECT_FLOAT_EQ(background->anchoredPosition.y, -8.f);
  // The preview stands at the hero's height and scale.
  Engine::GameObject* preview = panel->spawnedCharacter.Get();
  ASSERT_TRUE(preview && panel->spriteRenderer.Get());
  // The height goes on the preview's root and the scale on its sprite renderer, so the two are
  // read from different transforms.
  EXPECT_FLOAT_EQ(preview->transform()->localPosition().y, 0.4f);
  const Engine::Vector3 scale = panel->spriteRenderer->transform()->localScale();
  EXPECT_FLOAT_EQ(scale.x, 1.25f);
  EXPECT_FLOAT_EQ(scale.y, 1.5f);
  Press(pads[1], "dpad/right");
  ASSERT_EQ(panel->CurrentCharacterButton()->Character->characterName, "Vedade");
  // An offset of (0, 0) means none and leaves the picture at (12, -8). Height and scale have no
  // such exception: 0 and 1 are applied and replace the 0.4 and 1.25 of the hero before.
  EXPECT_FLOAT_EQ(background->anchoredPosition.x, 12.f) << "Vedade's (0, 0) keeps the picture's place";
  EXPECT_FLOAT_EQ(background->anchoredPosition.y, -8.f);
  EXPECT_FLOAT_EQ(panel->spawnedCharacter->transform()->localPosition().y, 0.f);
  EXPECT_FLOAT_EQ(panel->spriteRenderer->transform()->localScale().x, 1.f);

  // The animated picture: without its image nothing happens; with one it shows the sprite.
  auto sprite = Hero("characters/heroes/Vava/VavaSelect.json")->menuPortrait;
  ASSERT_TRUE(sprite);
  // Called first with no animated image set, which must be harmless. The background image is then
  // lent as the animated one, so the second call has a place to put the sprite.
  view->SetAnimatedCharacter(sprite);
  view->animatedCharacter = view->characterBackground.Get();
  view->SetAnimatedCharacter(sprite);
  EXPECT_EQ(view->characterBackground->sprite, sprite);
}
