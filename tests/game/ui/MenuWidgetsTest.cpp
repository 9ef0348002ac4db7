// The menu widgets on real players (scripted devices joined by the input manager): the input
// bridges, the menu button's selector and backup, value rows and the language row, the lives
// row, the unlock ticker and the small helpers.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/render/Material.h"
#include "engine/settings/SettingsProvider.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "game/core/scenes/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/OptionsButton.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInputModule.h"
#include "game/core/settings/LanguagesHelper.h"
#include "game/core/settings/SettingsID.h"
#include "game/ui/ButtonInvoker.h"
#include "game/ui/ContentScroller.h"
#include "game/ui/CustomSelectable.h"
#include "game/ui/FeedbackPlayer.h"
#include "game/ui/LanguageFonts.h"
#include "game/ui/LivesScroller.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuViewsController.h"
#include "game/ui/MutatorComponents.h"
#include "game/ui/MutatorServices.h"
#include "game/progression/DifficultyManager.h"
#include "game/ui/ScrollingText.h"
#include "game/ui/StartMenuManager.h"
#include "game/ui/UIFeedbacksHandler.h"
#include "game/ui/UIHighlightGraphicChanger.h"
#include "game/ui/UIMenuManager.h"
#include "game/ui/WidgetHelpers.h"
#include "tests/game/core/TempAssets.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;

namespace {

/// Counts the presses its bound action delivers.
class CountingInvoker : public ButtonInvoker {
 public:
  ENGINE_CLONEABLE(CountingInvoker)
  int presses = 0;
  // The count rises for a press from whichever player the binding belongs to, so the tests check
  // how many bindings are live by tapping devices and comparing totals. The callback's context is
  // not looked at.
  void OnButtonPressed(const Engine::CallbackContext&) override { ++presses; }
};

/// Stands in for the modifier system in the world's services: records what the menus write.
class RecordingSwitches : public Engine::Component, public UI::IMutatorSwitches {
 public:
  ENGINE_CLONEABLE(RecordingSwitches)
  std::vector<std::string> calls;
  // Calls are kept as text in the order they arrive, so a test compares the whole vector at once:
  // a missing write, an extra one or a changed order all fail. SetFlag("NoItems", true) is stored
  // as "NoItems=on".
  void SetFlag(const std::string& name, bool value) override { calls.push_back(name + (value ? "=on" : "=off")); }
  void SetNumberOfLives(int lives) override { calls.push_back("lives=" + std::to_string(lives)); }
};

// Adds to the menu run a canvas and an event system with an input module, so that scripted devices
// can select and press widgets built by hand. The builders below hang their objects under the
// canvas, and the tests read the outcome back through Selected().
struct MenuWidgets : MenuRun {
  Engine::GameObject* canvas = nullptr;
  Engine::EventSystem* es = nullptr;
  void SetUp() override {
    MenuRun::SetUp();
    canvas = tw.Create("Canvas");
    canvas->AddComponent<Engine::RectTransform>();
    canvas->AddComponent<Engine::Canvas>();
    auto* esGo = tw.Create("EventSystem");
    es = esGo->AddComponent<Engine::EventSystem>();
    esGo->AddComponent<Engine::UiInputModule>();
  }
  // Both anchors sit at the parent's zero corner, so pos is an offset from that corner and the
  // size stays a fixed 200 by 40 whatever the parent measures. Without a parent the rect goes
  // under the canvas; pass one to place a child relative to its own row.
  Engine::RectTransform* Rect(const std::string& name, Engine::Vector2 pos, Engine::Transform* parent = nullptr) {
    auto* go = tw.Create(name, parent ? parent : canvas->transform());
    auto* rt = go->AddComponent<Engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = {200, 40};
    return rt;
  }
  /// A ticker with two lines that cross from x 1400 to x -400.
  ScrollingText* Ticker() {
    // The start and end markers hang on the canvas while the text lines are children of the
    // ticker, so hiding the ticker hides its lines with it. The lines' own position of 0 is only a
    // placeholder until a release.
    auto* ticker = Rect("Ticker", {0, 0})->gameObject()->AddComponent<ScrollingText>();
    ticker->startPosition = Engine::Ref<Engine::RectTransform>(Rect("Start", {1400, 50}));
    ticker->endPosition = Engine::Ref<Engine::RectTransform>(Rect("End", {-400, 50}));
    for (int i = 0; i < 2; ++i)
      ticker->texts.emplace_back(Rect("Line" + std::to_string(i), {0, 0}, ticker->transform())->gameObject()->AddComponent<Engine::Text>());
    return ticker;
  }
  /// An engine button with a menu button beside it, a selector bar and a label.
  MenuButton* Entry(const std::string& name, Engine::Vector2 pos) {
    // The selector starts hidden at x -50, the same value as startXPosition, so a bar found at 0
    // later can only have slid there. A slide lasts 0.1 s, which is why the tests step 0.3 s
    // before they read its position.
    Engine::RectTransform* rt = Rect(name, pos);
    auto* button = rt->gameObject()->AddComponent<Engine::Button>();
    auto* selector = Rect("Selector", {-50, 0}, rt->transform());
    selector->gameObject()->SetActive(false);
    auto* label = Rect("Label", {0, 0}, rt->transform())->gameObject()->AddComponent<Engine::Text>();
    label->SetText(name);
    auto* menu = rt->gameObject()->AddComponent<MenuButton>();
    menu->basicButton = Engine::Ref<Engine::Button>(button);
    menu->selector = Engine::Ref<Engine::RectTransform>(selector);
    menu->textMesh = Engine::Ref<Engine::Text>(label);
    menu->startXPosition = -50, menu->endXPosition = 0, menu->slideDuration = 0.1f;
    return menu;
  }
  // With nothing selected this gives "(none)" instead of reading a name through null, so a failed
  // comparison prints what was wrong rather than crashing the test.
  std::string Selected() {
    auto* go = es->currentSelectedGameObject();
    return go ? go->name() : "(none)";
  }
};

}  // namespace

// The invoker has to follow the set of joined players while it lives. The test goes through a
// player present before it, two who join later, one who leaves and returns, and last the invoker's
// own destruction, checking both the number of bindings and the number of presses.
TEST_F(MenuWidgets, InvokersHearEveryJoinedPlayerIncludingLaterOnesUntilTheyLeave) {
  auto* pad1 = scripted().AddGamepad("Pad 1");
  // The pad joins before the invoker exists, so the single binding expected below shows that the
  // invoker picks up players who are already there and not just new arrivals.
  tw.Step(2);
  auto* invoker = tw.Create("Invoker")->AddComponent<CountingInvoker>();
  invoker->actionName = ButtonInvoker::Actions::Cancel;
  tw.Step(1);
  EXPECT_EQ(invoker->buttonActions.size(), 1u);
  Tap(pad1, "buttonEast");
  EXPECT_EQ(invoker->presses, 1);

  auto* pad2 = scripted().AddGamepad("Pad 2");
  auto* keys = scripted().AddKeyboard();
  tw.Step(2);
  // This key only brings the keyboard's player in and is not bound to Cancel. The total of 3 below
  // is therefore pad 1's first press, pad 2's East button and the keyboard's Escape.
  Tap(keys, "space");  // the keyboard joins at its first key
  Tap(pad2, "buttonEast");
  Tap(keys, "escape");
  EXPECT_EQ(invoker->presses, 3) << "a player who joined later is bound too";
  Tap(pad2, "buttonSouth");
  EXPECT_EQ(invoker->presses, 3) << "only the named action";

  scripted().Remove(pad2);
  tw.Step(2);
  // Pad 1 and the keyboard are left, so the departed player's binding must be gone from the list
  // too, not merely silent.
  EXPECT_EQ(invoker->buttonActions.size(), 2u);
  scripted().Reconnect(pad2);
  tw.Step(2);
  Tap(pad1, "buttonEast");
  // Pad 1's tap adds exactly one, from 3 to 4. Had the return of pad 2 bound the other players a
  // second time, this press would count twice.
  EXPECT_EQ(invoker->presses, 4);
  world().Destroy(invoker->gameObject());
  tw.Step(1);
  // The press counter went with the destroyed component, so it must not be read here. What is
  // tested is that the tap reaches no callback on the dead object.
  Tap(pad1, "buttonEast");
  SUCCEED() << "a destroyed invoker is unbound (the sanitizer build catches a call into it)";
}

// A pause sets the time scale to 0, so an animation driven by scaled time would stand still.
// Pointing at the entry, then the row, then the entry again makes each bar slide both ways and the
// icon fade both ways while the game is paused.
TEST_F(MenuWidgets, InAPausedGameTheSelectorsStillSlideAndTheHighlightStillFades) {
  MenuButton* entry = Entry("Entry", {100, 500});
  auto* rowRect = Rect("Row", {100, 400});
  auto* rowSelector = Rect("RowSelector", {-50, 0}, rowRect->transform());
  rowSelector->gameObject()->SetActive(false);
  auto* row = rowRect->gameObject()->AddComponent<UI::CustomSelectable>();
  row->selector = Engine::Ref<Engine::RectTransform>(rowSelector);
  row->startXPosition = -50, row->endXPosition = 0, row->slideDuration = 0.1f;
  auto* icon = Rect("Icon", {600, 100})->gameObject()->AddComponent<Engine::Image>();
  auto* tint = rowRect->gameObject()->AddComponent<UI::UIHighlightGraphicChanger>();
  const Engine::Color own{1, 0, 0, 1}, dim{0.25f, 0.25f, 0.25f, 1};
  tint->imagesToHighlight.push_back({Engine::Ref<Engine::Graphic>(icon), own});
  tint->disabledColor = dim, tint->colorChangeDuration = 0.1f;
  // The icon begins in the disabled colour, so finding it in its own colour later proves that the
  // fade ran.
  icon->color = dim;
  // The row's selection events drive the highlight here, which ties the icon's colour to the row
  // alone. Selecting the menu button must leave it dim.
  row->onSelect += Engine::Callback<>::Lambda(this, [&] { tint->HighlightImages(true); });
  row->onDeselect += Engine::Callback<>::Lambda(this, [&] { tint->HighlightImages(false); });
  tw.Step(1);
  auto* mouse = scripted().AddMouse();
  // Paused only after the widgets have had a step to start, so that the test covers their
  // animations and not their start-up under a zero time scale.
  Engine::Time::SetTimeScale(0);

  // The device's y runs down from the top of a 720 high screen while the canvas counts up from the
  // bottom. A y of 720 - 510 = 210 is thus canvas height 510, which falls on the entry placed at
  // 500; 720 - 410 falls on the row at 400.
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 510});
  tw.StepSeconds(0.3);
  ASSERT_EQ(Selected(), "Entry");
  EXPECT_FLOAT_EQ(entry->selector->anchoredPosition.x, 0) << "the menu button's bar slid in";
  EXPECT_EQ(icon->color, dim);
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 410});
  tw.StepSeconds(0.3);
  ASSERT_EQ(Selected(), "Row");
  EXPECT_FLOAT_EQ(entry->selector->anchoredPosition.x, -50);
  EXPECT_FLOAT_EQ(rowSelector->anchoredPosition.x, 0) << "the row's bar slid in";
  EXPECT_EQ(icon->color, own) << "the highlight faded in";
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 510});
  tw.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(rowSelector->anchoredPosition.x, -50);
  EXPECT_EQ(icon->color, dim);
  // The scale is set through a static call and not on this test's world, so it is put back for
  // whatever runs next.
  Engine::Time::SetTimeScale(1);
}

// The back button answers the cancel press by clicking the button on its own object, without the
// test selecting it first. While an object listed in mustBeInactives is active the press is
// ignored, so closing a pop-up does not also leave the page behind it.
TEST_F(MenuWidgets, BackButtonPressesItsHandlerUnlessAPopupIsOpen) {
  auto* pad = scripted().AddGamepad();
  tw.Step(2);
  MenuButton* back = Entry("Back", {100, 100});
  int clicks = 0;
  back->basicButton->onClick += Engine::Callback<>::Lambda(this, [&] { ++clicks; });
  auto* backButton = back->gameObject()->AddComponent<BackButton>();
  auto* popup = tw.Create("Popup");
  // The pop-up is hidden before it is listed, so the first tap finds nothing open and clicks; the
  // same tap after it is shown leaves the count at 1.
  popup->SetActive(false);
  backButton->mustBeInactives.emplace_back(popup);
  tw.Step(1);
  Tap(pad, "buttonEast");
  EXPECT_EQ(clicks, 1);
  popup->SetActive(true);
  Tap(pad, "buttonEast");
  EXPECT_EQ(clicks, 1) << "a listed pop-up is open";
}

// Follows the selection between two entries, first by hovering and then by switching buttons off.
// Each button has the other as its backup in turn, so the test can tell a hand-over from a
// selection that simply stayed where it was.
TEST_F(MenuWidgets, MenuButtonSlidesItsSelectorAndHandsTheSelectionToItsBackup) {
  MenuButton* a = Entry("A", {100, 500});
  MenuButton* b = Entry("B", {100, 400});
  a->backup = Engine::Ref<Engine::Selectable>(b->basicButton.Get());
  tw.Step(1);
  auto* mouse = scripted().AddMouse();
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 510});
  tw.StepSeconds(0.3);
  EXPECT_EQ(Selected(), "A") << "hovering selects";
  EXPECT_TRUE(a->isSelected);
  EXPECT_FLOAT_EQ(a->selector->anchoredPosition.x, 0) << "slid to endXPosition";
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 410});
  tw.StepSeconds(0.3);
  EXPECT_EQ(Selected(), "B");
  EXPECT_FALSE(a->isSelected);
  EXPECT_FLOAT_EQ(a->selector->anchoredPosition.x, -50) << "slid back to startXPosition";

  // A non-selected button going non-interactable leaves the selection; the selected one hands it on.
  a->Interactable(false);
  // A is not selected when it is switched off, so its backup plays no part and B keeps the
  // selection.
  EXPECT_EQ(Selected(), "B");
  b->backup = Engine::Ref<Engine::Selectable>(a->basicButton.Get());
  // A was switched off just above and has to be interactable again before B is, because B hands
  // the selection to it.
  a->Interactable(true);
  b->Interactable(false);
  EXPECT_EQ(Selected(), "A");

  // interactiveOnEnable false survives a disable and enable.
  b->interactiveOnEnable = false;
  b->gameObject()->SetActive(false);
  b->gameObject()->SetActive(true);
  EXPECT_FALSE(b->Interactable());
}

// Traces a row of three values. The start raises entry 0; left from 0 wraps to 2 and raises it;
// right from 2 wraps to 0 and raises that again. The totals are then 2, 0 and 1, and setting the
// current index once more must not change them.
TEST_F(MenuWidgets, ValueRowsWrapBothWaysAndRaiseTheirEntryOnceEach) {
  auto* row = Rect("Row", {100, 300})->gameObject()->AddComponent<UI::ContentScroller>();
  int raised[3] = {0, 0, 0};
  row->content.resize(3);
  // The index is captured by value because the callbacks run long after the loop variable is gone;
  // the counters are captured by reference and outlive the calls made below.
  for (int i = 0; i < 3; ++i) row->content[static_cast<size_t>(i)].contentEvent += Engine::Callback<>::Lambda(this, [&, i] { ++raised[i]; });
  tw.Step(1);
  EXPECT_EQ(raised[0], 1) << "the row shows its first value when it starts";
  auto* pad = scripted().AddGamepad();
  tw.Step(2);
  // The pad's left and right act on the selected object, so the row needs the selection before the
  // taps.
  es->SetSelectedGameObject(row->gameObject());
  Tap(pad, "dpad/left");
  EXPECT_EQ(row->currentIndex, 2);
  Tap(pad, "dpad/right");
  EXPECT_EQ(row->currentIndex, 0);
  row->SetContent(0);
  EXPECT_EQ(raised[0], 2) << "the same index does not raise its entry again";
  EXPECT_EQ(raised[2], 1);
}

// Changing the language touches the stored setting, the localization's selected locale, the text
// of bound labels and the font they are drawn in. The test checks that one step on the row updates
// all of them at once, and that cancelling puts the setting and the locale back.
TEST_F(MenuWidgets, LanguageRowSkipsOtherRegionsAndRelabelsAndRefontsTheWholeInterface) {
  // The region is static state, so it is set before the row looks at it. In this region the
  // indices 1, 5, 7 and 9 are not offered, which the steps below depend on.
  LanguagesHelper::SetRegion();
  LoadMenu();
  // The languages' fonts as the managers' scene configures them.
  auto* fonts = world().FindObjectOfType<UI::LanguageFonts>();
  ASSERT_TRUE(fonts) << "the managers' scene places the language fonts";
  auto* row = Rect("Language", {100, 300})->gameObject()->AddComponent<UI::LanguageScroller>();
  auto* value = Rect("Value", {300, 300})->gameObject()->AddComponent<Engine::Text>();
  row->textField = Engine::Ref<Engine::Text>(value);
  // The row fills its list in a routine over several frames. Stepping earlier would work on a
  // short list, so wait until the routine has ended and all 14 languages are in.
  ASSERT_TRUE(tw.StepUntil([&] { return !row->listRoutineRunning() && row->content.size() == 14; }, 60));
  auto* setting = Core::GameSettings(world()).GetOrCreate<int>(SettingsID::LanguageID, 0);
  struct Step {
    int from, move, to;
  } steps[] = {{0, +1, 2}, {2, -1, 0}, {13, +1, 0}, {0, -1, 13}, {3, +1, 4}, {4, +1, 6}};
  // Each case puts the index in place by hand and then moves once. From 0 a step right meets 1,
  // which the region leaves out, and lands on 2; from 4 it passes 5 and lands on 6; from 13 it
  // wraps to 0, and left from 0 wraps to 13.
  for (const Step& s : steps) {
    row->currentIndex = s.from;
    row->ChangeValue(s.move);
    EXPECT_EQ(row->currentIndex, s.to) << s.from << " " << s.move;
    EXPECT_EQ(setting->Value(), s.to) << "kept in the setting";
    EXPECT_EQ(Engine::Localization::Of(world()).SelectedIndex(), s.to) << "switched at once";
  }
  // A move of 0 applies the index as it stands, so the row shows the name of language 3 without
  // stepping past it.
  row->currentIndex = 3;
  row->ChangeValue(0);
  EXPECT_EQ(value->GetParsedText(), "Deutsch");

  // Japanese: the interface's labels come in the CJK face, rebound labels are written again, and
  // a selected button keeps upper case without bold italic.
  auto* pressAny = Any("PressAnyButton")->GetComponent<Engine::Text>();
  // The label is emptied first, so any text found on it after the change must have been written by
  // the language switch and not left over from before.
  pressAny->SetText("");
  // One step from 10 lands on 11, the first of the three indices that count as Asian. The next
  // step in this test moves on from there to 12.
  row->currentIndex = 10;
  row->ChangeValue(+1);
  EXPECT_EQ(value->GetParsedText(), "日本語");
  EXPECT_EQ(pressAny->GetParsedText(), "Press any button") << "the bound label was written again";
  // Checked before the name is read, since a label without a resolved font would give a null
  // pointer here.
  ASSERT_TRUE(pressAny->ResolvedFont());
  EXPECT_EQ(pressAny->ResolvedFont()->name, "DroidSansFallbackFull.ttf");
  EXPECT_TRUE(LanguagesHelper::IsCurrentLocalAsian());
  MenuButton* entry = Entry("Entry", {100, 100});
  // The upper case is set before the selection look is applied, so the check shows that it
  // survives while bold and italic are held back for this language.
  entry->textMesh->SetFontStyle(Engine::FontStyles::UpperCase);
  entry->SelectAnimation(true);
  EXPECT_EQ(entry->textMesh->fontStyle, Engine::FontStyles::UpperCase);

  // Korean's face has hangul; back to German gives the default face and the selected look.
  row->ChangeValue(+1);
  EXPECT_EQ(pressAny->ResolvedFont()->name, "wqy-microhei.ttc");
  // Placed on 2 so that one step gives 3, German, which is outside the Asian group. The selection
  // look is applied again afterwards, because the style is decided when SelectAnimation runs.
  row->currentIndex = 2;
  row->ChangeValue(+1);
  EXPECT_EQ(pressAny->ResolvedFont()->name, "DejaVuSans.ttf");
  entry->SelectAnimation(true);
  EXPECT_EQ(entry->textMesh->fontStyle, Engine::FontStyles::Bold | Engine::FontStyles::Italic | Engine::FontStyles::UpperCase);

  // Not saved until SaveSettings; CancelChanges goes back to the stored language.
  row->CancelChanges();
  EXPECT_EQ(Engine::Localization::Of(world()).SelectedIndex(), 0);
  EXPECT_EQ(setting->Value(), 0);
}

// The row has two modes. Unselected for editing it lets the pad move between rows; after a press
// of the South button, left and right step the count and the arrows are shown. Moving away or
// hiding the row must both end the editing mode, and a mouse click steps without entering it.
TEST_F(MenuWidgets, LivesRowStepsOnlyWhileEditingAndMovingAwayEndsIt) {
  auto* rt = Rect("Lives", {100, 400});
  auto* lives = rt->gameObject()->AddComponent<UI::LivesScroller>();
  lives->content = {1, 3, 5, 9};
  auto* arrowL = tw.Create("L", rt->transform());
  auto* arrowR = tw.Create("R", rt->transform());
  lives->leftArrow = Engine::Ref<Engine::GameObject>(arrowL);
  lives->rightArrow = Engine::Ref<Engine::GameObject>(arrowR);
  auto* value = Rect("Count", {300, 400})->gameObject()->AddComponent<Engine::Text>();
  lives->textField = Engine::Ref<Engine::Text>(value);
  Rect("Below", {100, 300})->gameObject()->AddComponent<Engine::Button>();
  auto* pad = scripted().AddGamepad();
  tw.Step(2);
  EXPECT_FALSE(arrowL->activeSelf());
  es->SetSelectedGameObject(lives->gameObject());
  // The row is selected but not being edited, so the count stays at its first value of 1.
  Tap(pad, "dpad/right");
  EXPECT_EQ(value->GetParsedText(), "1") << "not editing: right does nothing";
  Tap(pad, "buttonSouth");
  EXPECT_TRUE(arrowL->activeSelf() && arrowR->activeSelf());
  // Two steps right go from 1 over 3 to 5. The three steps left that follow go 3, 1 and then wrap
  // round to 9, the last entry.
  Tap(pad, "dpad/right");
  Tap(pad, "dpad/right");
  EXPECT_EQ(value->GetParsedText(), "5");
  Tap(pad, "dpad/left");
  Tap(pad, "dpad/left");
  Tap(pad, "dpad/left");
  EXPECT_EQ(value->GetParsedText(), "9") << "wraps";
  // The first press ends the editing and the second begins it again, so the move down starts from
  // editing mode with the arrows shown. That makes the hidden arrow below a result of moving away.
  Tap(pad, "buttonSouth");
  Tap(pad, "buttonSouth");
  Tap(pad, "dpad/down");
  EXPECT_EQ(Selected(), "Below");
  EXPECT_FALSE(lives->contentSelected);
  EXPECT_FALSE(arrowL->activeSelf()) << "moving away ends editing";

  // A click steps once without editing and hands the count to the modifier system.
  auto& switches = *tw.Create("Modifiers")->AddComponent<RecordingSwitches>();
  // The recorder is provided long after the row started, and the click below still reaches it, so
  // the row has to pick up the service later than its own start. The counts stepped through
  // earlier are not in the record.
  world().services().Provide<UI::IMutatorSwitches>(&switches);
  int disables = 0;
  lives->onDisable += Engine::Callback<>::Lambda(this, [&] { ++disables; });
  auto* mouse = scripted().AddMouse();
  // Hovering brings the selection back from the button below to this row, so the click that
  // follows lands on a selected row that is not being edited.
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 410});
  tw.StepSeconds(0.3);
  ASSERT_EQ(Selected(), "Lives");
  // Press and release each get a step of their own, so the input module sees the button go down
  // and come up in separate frames.
  scripted().Press(mouse, "leftButton");
  tw.Step(1);
  scripted().Release(mouse, "leftButton");
  tw.Step(1);
  EXPECT_EQ(value->GetParsedText(), "1") << "9 steps round to 1";
  EXPECT_EQ(switches.calls, std::vector<std::string>{"lives=1"});
  EXPECT_FALSE(lives->contentSelected);
  // Hiding the row while editing ends the editing and raises its event.
  Tap(pad, "buttonSouth");
  // Confirms that the row really is in editing mode; otherwise the checks after hiding it would
  // pass without testing anything.
  ASSERT_TRUE(lives->contentSelected);
  rt->gameObject()->SetActive(false);
  EXPECT_EQ(disables, 1);
  EXPECT_FALSE(lives->contentSelected);
  EXPECT_FALSE(arrowL->activeSelf() || arrowR->activeSelf());
}

// This row steps an options button on the same object and needs no editing mode. With three
// choices, right goes from 0 to 1, two steps left go to 0 and round to 2, and a click goes on from
// 2 to 0.
TEST_F(MenuWidgets, ResolutionRowStepsSidewaysAndOnAClick) {
  auto* rt = Rect("Resolution", {100, 400});
  auto* caption = Rect("Caption", {300, 400})->gameObject()->AddComponent<Engine::Text>();
  auto* options = rt->gameObject()->AddComponent<Engine::OptionsButton>();
  options->caption = Engine::Ref<Engine::Text>(caption);
  options->options().SetChoices({"800x600", "1280x720", "1920x1080"});
  auto* row = rt->gameObject()->AddComponent<UI::ResolutionScroller>();
  row->button = Engine::Ref<Engine::OptionsButton>(options);
  Rect("Below", {100, 300})->gameObject()->AddComponent<Engine::Button>();
  auto* pad = scripted().AddGamepad();
  tw.Step(2);
  es->SetSelectedGameObject(rt->gameObject());
  Tap(pad, "dpad/right");
  EXPECT_EQ(options->Index(), 1) << "right steps on";
  Tap(pad, "dpad/left");
  Tap(pad, "dpad/left");
  EXPECT_EQ(options->Index(), 2) << "left steps back and wraps";
  EXPECT_EQ(caption->GetParsedText(), "1920x1080");
  auto* mouse = scripted().AddMouse();
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 410});
  tw.StepSeconds(0.3);
  scripted().Press(mouse, "leftButton");
  tw.Step(1);
  scripted().Release(mouse, "leftButton");
  tw.Step(1);
  EXPECT_EQ(options->Index(), 0) << "a click steps on";
  // The pointer leaves the row first, since hovering selects; the selection then moves by the pad
  // alone.
  scripted().Set(mouse, "position", Engine::Vector2{900, 100});
  tw.Step(2);
  Tap(pad, "dpad/down");
  EXPECT_EQ(Selected(), "Below") << "up and down still move the selection";
  EXPECT_EQ(options->Index(), 0);
}

// The same page is made twice from one template: first with no modifier system among the world's
// services, where toggling has to work without one, then with a recorder provided, where each
// press must arrive as a write in the expected order.
TEST_F(MenuWidgets, TheModifierPageWritesItsSwitchesOnlyWhenThereIsAModifierSystem) {
  CoreTesting::TempAssets files;
  files.LinkGameAssets();
  files.Use(world());
  // Each call names a target object by id and a method on it: target 1 is the root and reaches the
  // modifier handler there, target 30 reaches the lives row. The CustomLives toggle makes two
  // calls, one to each. References such as textField 41 name a component's id, not an object's.
  files.Write("t/Modifiers.json", R"({"root": {"id": 1, "name": "Page", "components": [
      {"type": "Engine.RectTransform", "id": 2}, {"type": "UI.UIMutatorsHandler", "id": 3}],
    "children": [
      {"id": 10, "name": "NoItems", "components": [
        {"type": "Engine.RectTransform", "id": 11},
        {"type": "Engine.Toggle", "id": 12, "onValueChanged": {"calls": [{"target": 1, "method": "NoItems"}]}}]},
      {"id": 20, "name": "CustomLives", "components": [
        {"type": "Engine.RectTransform", "id": 21},
        {"type": "Engine.Toggle", "id": 22, "onValueChanged": {"calls": [
          {"target": 1, "method": "CustomLives"}, {"target": 30, "method": "FormatContentText"}]}}]},
      {"id": 30, "name": "Lives", "components": [
        {"type": "Engine.RectTransform", "id": 31},
        {"type": "UI.LivesScroller", "id": 32, "content": [1, 3, 5], "textField": 41}]},
      {"id": 40, "name": "Count", "components": [
        {"type": "Engine.RectTransform", "id": 42}, {"type": "Engine.Text", "id": 41}]},
      {"id": 50, "name": "Reset", "components": [
        {"type": "Engine.RectTransform", "id": 51},
        {"type": "Engine.Button", "id": 52, "onClick": {"calls": [{"target": 1, "method": "ResetMutators"}]}}]}]}})");
  Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate("t/Modifiers.json");
  ASSERT_TRUE(tpl);
  auto* pad = scripted().AddGamepad();
  auto child = [&](Engine::GameObject* page, const char* name) {
    // Looks only at direct children, which is enough for this flat page. A name that is not found
    // gives null, cast so that both returns of the lambda have the same type.
    for (int i = 0; i < page->transform()->childCount(); ++i)
      if (Engine::GameObject* c = page->transform()->GetChild(i)->gameObject(); c->name() == name) return c;
    return static_cast<Engine::GameObject*>(nullptr);
  };
  // The South button acts on the current selection, so the named child is selected first. This
  // presses toggles and buttons by the same path a player's pad would take.
  auto press = [&](Engine::GameObject* page, const char* name) {
    es->SetSelectedGameObject(child(page, name));
    Tap(pad, "buttonSouth");
    tw.StepSeconds(0.3);
  };

  // Without a modifier system the page works and writes nothing anywhere.
  Engine::GameObject* alone = world().Instantiate(*tpl, canvas->transform());
  tw.Step(2);
  press(alone, "NoItems");
  EXPECT_TRUE(child(alone, "NoItems")->GetComponent<Engine::Toggle>()->isOn());
  // The first page is gone before the recorder is provided, so what is recorded afterwards can
  // only come from the second one.
  world().Destroy(alone);
  tw.Step(1);

  auto& switches = *tw.Create("Modifiers")->AddComponent<RecordingSwitches>();
  world().services().Provide<UI::IMutatorSwitches>(&switches);
  Engine::GameObject* page = world().Instantiate(*tpl, canvas->transform());
  ASSERT_TRUE(page);
  tw.Step(2);
  EXPECT_EQ(switches.calls, std::vector<std::string>{"lives=1"}) << "the lives row writes its first count";
  // Cleared so that the comparison after the next presses holds just the toggles' writes and not
  // the count written at start-up.
  switches.calls.clear();
  press(page, "NoItems");
  press(page, "CustomLives");
  EXPECT_EQ(switches.calls, (std::vector<std::string>{"NoItems=on", "CustomLives=on"}));
  // The bold weight comes from the toggle's second call, to the lives row's FormatContentText,
  // which passes it on to the label given as its textField.
  EXPECT_EQ(child(page, "Count")->GetComponent<Engine::Text>()->fontWeight, Engine::FontWeight::Bold)
      << "the lives count is shown as chosen";
  switches.calls.clear();
  press(page, "Reset");
  // Resetting also writes flags that have no toggle on this page, such as FasterEnemies. NoItems
  // and CustomLives were on, yet each appears once here, and the life count is written last as 3.
  EXPECT_EQ(switches.calls, (std::vector<std::string>{"NoItems=off", "ExplodingCorposes=off", "NoSpecialAttacks=off",
                                                      "NoContinues=off", "FasterEnemies=off", "NoChargedAttacks=off",
                                                      "TrappedDamage=off", "StrongerEnemies=off", "CustomLives=off",
                                                      "lives=3"}));
}

// The rows' and views' editor events as a scene wires them: each one plays its own feedback
// player, and the header's text reaches a label's SetText.
TEST_F(MenuWidgets, EditorEventsReachWhatTheSceneWiresThemTo) {
  LanguagesHelper::SetRegion();
  CoreTesting::TempAssets files;
  files.LinkGameAssets();
  files.Use(world());
  // A name's place in this list fixes its ids: entry i becomes object 900 + i with feedback player
  // 1900 + i. RowStart at place 3 is therefore target 903 in the scene below, so inserting or
  // moving a name means renumbering the calls.
  const char* heard[] = {"MenuStart", "Active",   "Mobile",     "RowStart",     "RowChanged", "LivesStart",
                         "LivesChanged", "ModifiersEnabled", "Interactable", "Selected", "LanguageChanged"};
  std::string players;
  // Each generated object ends in a comma, which is valid only because the list of children goes
  // on after the inserted text.
  for (int i = 0; i < 11; ++i)
    players += std::string(R"({"id": )") + std::to_string(900 + i) + R"(, "name": ")" + heard[i] +
               R"(", "components": [{"type": "UI.FeedbackPlayer", "id": )" + std::to_string(1900 + i) + "}]},";
  // Each event calls PlayFeedbacks on a target of its own, so a play count tells which event was
  // raised and how often. The header event is the exception: it hands its text to SetText on the
  // Mirror object. The view starts inactive, which keeps its two events silent until the
  // controller shows it.
  files.Write("t/Events.json", std::string(R"({"root": {"id": 1, "name": "Page", "components": [
      {"type": "Engine.RectTransform", "id": 2}],
    "children": [)") + players + R"(
      {"id": 950, "name": "Mirror", "components": [{"type": "Engine.RectTransform", "id": 951}, {"type": "Engine.Text", "id": 952}]},
      {"id": 100, "name": "Views", "components": [
        {"type": "Engine.RectTransform", "id": 101},
        {"type": "UI.MenuViewsController", "id": 102, "initOnAwake": true, "startMenuView": 112,
         "onMenuStart": {"calls": [{"target": 900, "method": "PlayFeedbacks"}]}}],
       "children": [
        {"id": 110, "name": "View", "active": false, "components": [
          {"type": "Engine.RectTransform", "id": 111},
          {"type": "UI.MenuView", "id": 112, "menuViewsController": 102,
           "onActive": {"calls": [{"target": 901, "method": "PlayFeedbacks"}]},
           "onMobile": {"calls": [{"target": 902, "method": "PlayFeedbacks"}]}}]}]},
      {"id": 200, "name": "Difficulty", "components": [
        {"type": "Engine.RectTransform", "id": 201},
        {"type": "UI.ContentScroller", "id": 202, "content": [{}, {}, {}], "textHeader": 212,
         "onStart": {"calls": [{"target": 903, "method": "PlayFeedbacks"}]},
         "onChangedContent": {"calls": [{"target": 904, "method": "PlayFeedbacks"}]},
         "onHeaderTextChange": {"calls": [{"target": 950, "method": "SetText"}]}}],
       "children": [
        {"id": 210, "name": "Header", "components": [
          {"type": "Engine.RectTransform", "id": 211}, {"type": "Engine.Text", "id": 212, "text": "Difficulty"}]}]},
      {"id": 300, "name": "Lives", "components": [
        {"type": "Engine.RectTransform", "id": 301},
        {"type": "UI.LivesScroller", "id": 302, "content": [1, 3, 5],
         "onStart": {"calls": [{"target": 905, "method": "PlayFeedbacks"}]},
         "onChangedContent": {"calls": [{"target": 906, "method": "PlayFeedbacks"}]}}]},
      {"id": 400, "name": "Modifiers", "components": [
        {"type": "Engine.RectTransform", "id": 401},
        {"type": "UI.UIMutatorsHandler", "id": 402, "onEnable": {"calls": [{"target": 907, "method": "PlayFeedbacks"}]}}]},
      {"id": 500, "name": "Entry", "components": [
        {"type": "Engine.RectTransform", "id": 501}, {"type": "Engine.Button", "id": 502},
        {"type": "MenuButton", "id": 503, "basicButton": 502,
         "onInteractable": {"calls": [{"target": 908, "method": "PlayFeedbacks"}]},
         "onSelect": {"calls": [{"target": 909, "method": "PlayFeedbacks"}]}}]},
      {"id": 600, "name": "Language", "components": [
        {"type": "Engine.RectTransform", "id": 601},
        {"type": "UI.LanguageScroller", "id": 602, "settings": "GameSettings",
         "onChangedContent": {"calls": [{"target": 910, "method": "PlayFeedbacks"}]}}]}]}})");
  Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate("t/Events.json");
  ASSERT_TRUE(tpl);
  Engine::GameObject* page = world().Instantiate(*tpl, canvas->transform());
  ASSERT_TRUE(page);
  auto find = [&](const char* name) {
    // Searches at all depths and includes inactive objects. Both matter: the test switches whole
    // objects off and then finds them by name again to switch them back on.
    for (auto* t : page->GetComponentsInChildren<Engine::Transform>(true))
      if (t->gameObject()->name() == name) return t->gameObject();
    return static_cast<Engine::GameObject*>(nullptr);
  };
  auto plays = [&](const char* name) { return find(name)->GetComponent<UI::FeedbackPlayer>()->playCount(); };
  auto* pad = scripted().AddGamepad();
  tw.Step(2);

  // Enabled and started: the controller, the rows and the modifier page raise theirs.
  EXPECT_EQ(plays("MenuStart"), 1);
  EXPECT_EQ(plays("RowStart"), 1);
  EXPECT_EQ(plays("RowChanged"), 1) << "the row shows its first value as it starts";
  EXPECT_EQ(plays("LivesStart"), 1);
  EXPECT_EQ(plays("LivesChanged"), 1);
  EXPECT_EQ(plays("ModifiersEnabled"), 1);
  EXPECT_EQ(find("Mirror")->GetComponent<Engine::Text>()->text(), "Difficulty") << "the header's text is handed on";
  // The controller has started, yet its start view has not been shown: with initOnAwake set, that
  // still waits for the explicit call below.
  EXPECT_EQ(plays("Active") + plays("Mobile"), 0) << "the view is not shown yet";

  // The view shown by its controller raises both of its events; the controller enabled again, its own.
  find("Views")->GetComponent<UI::MenuViewsController>()->SetStartCurrentView();
  EXPECT_EQ(plays("Active"), 1);
  EXPECT_EQ(plays("Mobile"), 1);
  // Switching the object off and on must raise the start event a second time, so the event belongs
  // to being enabled and not just to the first start. The modifier page is checked the same way.
  find("Views")->SetActive(false);
  find("Views")->SetActive(true);
  EXPECT_EQ(plays("MenuStart"), 2);
  find("Modifiers")->SetActive(false);
  find("Modifiers")->SetActive(true);
  EXPECT_EQ(plays("ModifiersEnabled"), 2);

  // Stepped by the pad: each row raises its change.
  es->SetSelectedGameObject(find("Difficulty"));
  Tap(pad, "dpad/right");
  EXPECT_EQ(plays("RowChanged"), 2);
  es->SetSelectedGameObject(find("Lives"));
  // The lives row needs editing mode before it steps. Its total of 2 is the start and the one step
  // from 1 to 3, so entering the mode raises no change; the press after the check leaves the mode
  // again.
  Tap(pad, "buttonSouth");
  Tap(pad, "dpad/right");
  EXPECT_EQ(plays("LivesChanged"), 2);
  Tap(pad, "buttonSouth");
  auto* language = find("Language")->GetComponent<UI::LanguageScroller>();
  ASSERT_TRUE(tw.StepUntil([&] { return !language->listRoutineRunning() && language->content.size() == 14; }, 60));
  // Starting up may already have raised this event, so the test counts from here and expects
  // exactly one more for the step.
  const int languageBefore = plays("LanguageChanged");
  es->SetSelectedGameObject(find("Language"));
  Tap(pad, "dpad/right");
  EXPECT_EQ(plays("LanguageChanged"), languageBefore + 1);
  // Takes back the language the step chose, so the rest of the test runs in the stored one.
  language->CancelChanges();

  // The button made interactable raises its event (not when made non-interactable); selected, it
  // raises its selection event and then hands itself to the code listening for it.
  auto* entry = find("Entry")->GetComponent<MenuButton>();
  const int enabled = plays("Interactable");  // also made interactable as it was enabled
  // Switching off must be silent and switching on must raise the event once, so each is compared
  // with the count taken just before and not with a fixed number.
  entry->Interactable(false);
  EXPECT_EQ(plays("Interactable"), enabled);
  entry->Interactable(true);
  EXPECT_EQ(plays("Interactable"), enabled + 1);
  std::vector<int> selectedBefore;
  // The listener notes the play count at the moment it is called. A 1 means that the scene's event
  // had already been raised; a 0 would mean the code was told first, and two entries would mean it
  // was told twice.
  entry->onSelectAction += Engine::Callback<GameButton*>::Lambda(this, [&](GameButton* b) {
    EXPECT_EQ(b, entry);
    selectedBefore.push_back(plays("Selected"));
  });
  es->SetSelectedGameObject(find("Entry"));
  tw.Step(1);
  EXPECT_EQ(plays("Selected"), 1);
  EXPECT_EQ(selectedBefore, std::vector<int>{1}) << "once, after the scene's selection event";
}

// Three entries share two text lines, released 0.5 s apart. The test samples at 0.6 s and 1.2 s,
// after the second and the third release, and then waits for the crossings to end. The module
// without a name must use up its release without holding a line.
TEST_F(MenuWidgets, TickerLinesComeBackAndAModuleWithoutANameKeepsItsLine) {
  ScrollingText* ticker = Ticker();
  ticker->scrollSpeed = 2, ticker->timeBetweenReleases = 0.5f;
  ticker->unlockedString = {"Menu", "Play", {}, {}};
  std::vector<::UnlockableModule> modules(3);
  modules[0].SetPlainDisplayName("Vava");
  // A localised part, an empty one and a plain one: joined with " ", the empty one shown as " ".
  modules[2].displayName = {{"Menu", "Music room", {}, {}}, {"", "", {}, {}}, {"", "2", {}, {}}};
  modules[2].variableToDisplay = "x2";  // a set value follows the name; the default "0" does not
  // Matches the number of modules. Once this many entries have been dealt with and the last line
  // has crossed, the ticker hides itself.
  ticker->amountOfReleasedTexts = 3;
  ticker->Init(modules);
  tw.Step(2);
  EXPECT_EQ(ticker->texts[0]->GetParsedText(), "Vava - Play ");
  tw.StepSeconds(0.6);
  // The first line is still crossing, so the one line in the queue is the second, handed back at
  // once because its module had nothing to show.
  EXPECT_EQ(ticker->textMeshQueue.size(), 1u) << "the nameless module's line went straight back";
  tw.StepSeconds(0.6);
  // The three name parts are "Music room", a blank shown as " " and "2". Joined with single spaces
  // they leave three spaces in a row; the value x2 and the unlock text follow.
  EXPECT_EQ(ticker->texts[1]->GetParsedText(), "Music room   2 x2 - Play ") << "and carried the next name with its value";
  tw.StepSeconds(3);
  EXPECT_EQ(ticker->textMeshQueue.size(), 2u);
  EXPECT_FALSE(ticker->gameObject()->activeSelf()) << "hidden after the third entry crossed";
}

// A line's crossing runs on real time while the wait between releases runs on game time. With the
// game paused, the first line must therefore travel all the way and return to the queue, and the
// second must not start.
TEST_F(MenuWidgets, InAPausedGameATickerLineStillScrollsButTheNextReleaseWaits) {
  ScrollingText* ticker = Ticker();
  ticker->scrollSpeed = 1, ticker->timeBetweenReleases = 0.5f;
  ticker->unlockedString = {"Menu", "Play", {}, {}};
  std::vector<::UnlockableModule> modules(2);
  modules[0].SetPlainDisplayName("Vava");
  modules[1].SetPlainDisplayName("Zeziz");
  ticker->amountOfReleasedTexts = 2;
  tw.Step(1);
  // Pauses the game for the rest of the test and sets the scale back when the scope is left,
  // whichever way that happens.
  struct Paused {
    Paused() { Engine::Time::SetTimeScale(0); }
    ~Paused() { Engine::Time::SetTimeScale(1); }
  } paused;
  ticker->Init(modules);
  auto* first = ticker->texts[0]->GetComponent<Engine::RectTransform>();
  tw.StepSeconds(0.5);
  EXPECT_EQ(ticker->texts[0]->GetParsedText(), "Vava - Play ");
  // The way from 1400 to -400 is 1800 long, so its middle is 500. The two checks accept 100 to
  // 900, which leaves room for the frame step while ruling out a line that has not moved or has
  // already arrived.
  EXPECT_LT(first->anchoredPosition.x, 1400 - 500) << "half way across on real time";
  EXPECT_GT(first->anchoredPosition.x, -400 + 500);
  tw.StepSeconds(1);
  EXPECT_FLOAT_EQ(first->anchoredPosition.x, -400) << "the line crossed";
  // Both lines count here: the first has come back after its crossing and the second has not been
  // released at all.
  EXPECT_EQ(ticker->textMeshQueue.size(), 2u) << "and is free again";
  EXPECT_EQ(ticker->texts[1]->GetParsedText(), "") << "the next release waits on game time";
}

TEST_F(MenuWidgets, DotsCountUpOncePerPeriodAndTheFeedbackListSkipsDisabledAndSelected) {
  auto* label = Rect("Loading", {0, 0})->gameObject()->AddComponent<Engine::Text>();
  auto* dots = label->gameObject()->AddComponent<Core::DotAnimation>();
  dots->tmproText = Engine::Ref<Engine::Text>(label);
  dots->Text("Saving");
  std::vector<std::string> seen;
  // The dots change on whole seconds, so starting half a second off puts the samples at 1.5, 2.5
  // and so on, well away from a change. The label runs through one, two and three dots, then none,
  // and starts over.
  tw.StepSeconds(0.5);  // sample between the changes
  for (int s = 0; s < 5; ++s) {
    tw.StepSeconds(1.0);
    seen.push_back(label->GetParsedText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Saving.", "Saving..", "Saving...", "Saving", "Saving."}));

  auto* handler = tw.Create("List")->AddComponent<UIFeedbacksHandler>();
  // The first feedback is due after both waits, 0.2 + 0.3 = 0.5 s. The samples at 0.45 s and 0.6 s
  // lie on either side of that moment.
  handler->delay = 0.2f, handler->delayBetweenFeedbacks = 0.3f;
  std::vector<UI::FeedbackPlayer*> players;
  for (int i = 0; i < 3; ++i) {
    auto* go = Rect("Item" + std::to_string(i), {0, 0});
    players.push_back(go->gameObject()->AddComponent<UI::FeedbackPlayer>());
    UIFeedbacksHandler::FeedbackPlayers entry;
    entry.feedbacks = Engine::Ref<UI::FeedbackPlayer>(players.back());
    // Item 1 is switched off in its entry and item 2 belongs to the selected button. Both must be
    // passed over, on the first run and on the restart alike, which leaves item 0 as the one that
    // plays.
    if (i == 1) entry.disabled = true;
    if (i == 2) {
      auto* b = go->gameObject()->AddComponent<Engine::Button>();
      entry.selectable = Engine::Ref<Engine::Selectable>(b);
      es->SetSelectedGameObject(go->gameObject());
    }
    handler->players.push_back(entry);
  }
  handler->StartFeedbacks();
  tw.StepSeconds(0.45);
  EXPECT_EQ(players[0]->playCount(), 0) << "not before delay + delayBetweenFeedbacks";
  tw.StepSeconds(0.15);
  EXPECT_EQ(players[0]->playCount(), 1);
  handler->StartFeedbacks();
  tw.StepSeconds(2);
  EXPECT_EQ(players[0]->playCount(), 2) << "a restart plays from the beginning";
  EXPECT_EQ(players[1]->playCount(), 0);
  EXPECT_EQ(players[2]->playCount(), 0);
}

// A request made before the menu loads has to reach the new scene: it selects the page to open,
// the difficulty and the scene to play, and is then reset so that it applies once.
TEST_F(MenuWidgets, AStageCanOpenTheMenuStraightIntoCharacterSelectionOnce) {
  // The request is placed by the managers' scene and kept across scene loads.
  StartMenuManager* start = StartMenuManager::Instance();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->gameObject()->name(), "StartMenuManager");
  // This flag keeps the object alive when the menu scene is loaded, so the request set on it is
  // still there to be read.
  EXPECT_TRUE(start->_DontDestroyOnLoad);
  DifficultyManager* difficulty = DifficultyManager::Instance();
  ASSERT_TRUE(difficulty);
  // Had the difficulty been Hard already, the check after loading would pass even if the request
  // were ignored.
  ASSERT_NE(difficulty->difficulty, static_cast<int>(Difficulty::Hard));
  start->StartWithCharacterSelection(Core::SceneField("Stage1"), Difficulty::Hard);
  tw.StepSeconds(1);  // past the view guard, as a menu loaded after a stage is
  LoadMenu();
  EXPECT_EQ(StartMenuManager::Instance(), start) << "the same request object after the scene change";
  EXPECT_FALSE(Shown("TitleScreen")) << "the title screen is not opened";
  EXPECT_TRUE(Shown("CharacterSelection")) << "the menu opens on character selection";
  EXPECT_EQ(start->InitType(), StartMenuManager::MenuInitType::FromTitleMenu) << "the request is consumed";
  EXPECT_EQ(difficulty->difficulty, static_cast<int>(Difficulty::Hard)) << "the stage is played on its difficulty";
  auto* loader = world().Find("PlayLoader")->GetComponent<Core::SceneLoader>();
  // The request must leave the chosen stage as the single scene to load. The size is asserted
  // first because the next line reads entry 0.
  ASSERT_EQ(loader->scenesToInstantlyLoad.size(), 1u);
  EXPECT_EQ(loader->scenesToInstantlyLoad[0].SceneName(), "Stage1");
}

// Needs no players or menu, so it builds a bare world of its own. It checks the helper's tables by
// index against the locales that the game's assets provide, since rows and settings store a
// language as that index.
TEST(LanguagesTable, RegionsAndTheAsianTest) {
  LanguagesHelper::SetRegion();
  for (int i = 0; i < 14; ++i) {
    // The first region offers all but indices 1, 5, 7 and 9.
    const bool eu = i != 1 && i != 5 && i != 7 && i != 9;
    EXPECT_EQ(LanguagesHelper::CurrentRegionContains(i), eu) << i;
  }
  // The region is set directly here, and it swaps the answers: 5 is offered and 4 is not. Being
  // static, it is set back below.
  LanguagesHelper::_currentRegion = LanguagesHelper::Region::US;
  EXPECT_TRUE(LanguagesHelper::CurrentRegionContains(5));
  EXPECT_FALSE(LanguagesHelper::CurrentRegionContains(4));
  LanguagesHelper::SetRegion();

  Engine::Testing::TestWorld tw;
  Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  auto& loc = Engine::Localization::Of(tw.world());
  (void)loc.InitializationOperation();
  // The locales load asynchronously, so their number and codes can be read only after
  // initialization has finished.
  ASSERT_TRUE(tw.StepUntil([&] { return loc.IsInitialized(); }, 60));
  ASSERT_EQ(loc.AvailableLocales().size(), 14u);
  for (int i = 0; i < 14; ++i) {
    loc.SelectLocale(i);
    // Indices 11 to 13 count as Asian. The language row's font style depends on this boundary, so
    // adding or reordering a locale would shift it.
    EXPECT_EQ(LanguagesHelper::IsCurrentLocalAsian(), i >= 11) << i;
    EXPECT_EQ(LanguagesHelper::GetLocalIdentifier(i), loc.AvailableLocales()[static_cast<size_t>(i)].code);
  }
}

// Covers values that come from asset files and not from code: materials and settings providers
// given by name, a player colour with and without its own text material, and a toggle wired to a
// highlight method by name.
TEST_F(MenuWidgets, AuthoredRowsReadTheirEditorValuesAndAToggleDrivesTheHighlightByName) {
  CoreTesting::TempAssets files;
  files.LinkGameAssets();
  files.Use(world());
  // The toggle sits on the root and calls the highlighter on a child object, whose image reference
  // points at the Image component with id 21. The materials and the settings are given as plain
  // names, to be looked up when the file is read or the row starts.
  files.Write("t/Row.json", R"({"root": {"id": 1, "name": "Row", "components": [
      {"type": "Engine.RectTransform", "id": 2},
      {"type": "Engine.Toggle", "id": 3, "onValueChanged": {"calls": [{"target": 10, "method": "HighlightImages"}]}}],
    "children": [
      {"id": 10, "name": "Highlighter", "components": [
        {"type": "UI.UIHighlightGraphicChanger", "id": 11, "colorChangeDuration": 0.1,
         "disabledColor": [0.25, 0.25, 0.25, 1], "imagesToHighlight": [{"image": 21, "basicColor": [1, 0, 0, 1]}]}]},
      {"id": 20, "name": "Icon", "components": [
        {"type": "Engine.RectTransform", "id": 22}, {"type": "Engine.Image", "id": 21}]},
      {"id": 30, "name": "Entry", "components": [
        {"type": "Engine.RectTransform", "id": 31},
        {"type": "MenuButton", "id": 32, "onSelectTextMaterial": "UI-Default", "textBaseMaterial": "Unlit-Default"}]},
      {"id": 40, "name": "Resolution", "components": [
        {"type": "Engine.RectTransform", "id": 41}, {"type": "UI.ResolutionScroller", "id": 42, "provider": "GameSettings"}]},
      {"id": 50, "name": "Language", "components": [
        {"type": "Engine.RectTransform", "id": 51}, {"type": "UI.LanguageScroller", "id": 52, "settings": "GameSettings"}]}]}})");
  files.Write("t/PlayerColor.json", R"({"type": "Core.PlayerColorSO", "name": "PlayerColor", "color": [0, 1, 0, 1],
    "playerTextMaterial": "Unlit-Default"})");
  Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate("t/Row.json");
  ASSERT_TRUE(tpl);
  Engine::GameObject* row = world().Instantiate(*tpl, canvas->transform());
  ASSERT_TRUE(row);
  auto child = [&](const char* name) {
    for (int i = 0; i < row->transform()->childCount(); ++i)
      if (Engine::GameObject* c = row->transform()->GetChild(i)->gameObject(); c->name() == name) return c;
    return static_cast<Engine::GameObject*>(nullptr);
  };

  auto* entry = child("Entry")->GetComponent<MenuButton>();
  // Both lookups must have succeeded before the shaders are read through them. The two names
  // differ, so swapped fields would show up as well.
  ASSERT_TRUE(entry->onSelectTextMaterial && entry->textBaseMaterial);
  EXPECT_EQ(entry->onSelectTextMaterial->shader()->name(), "UI-Default");
  EXPECT_EQ(entry->textBaseMaterial->shader()->name(), "Unlit-Default");
  EXPECT_EQ(child("Resolution")->GetComponent<UI::ResolutionScroller>()->providerName, "GameSettings");
  EXPECT_EQ(child("Language")->GetComponent<UI::LanguageScroller>()->settingsName, "GameSettings");
  // The names reach the game's provider itself.
  tw.Step(1);
  // Compares addresses, not contents: after a step the row must hold the game's one settings
  // provider and not another with equal values.
  EXPECT_EQ(child("Resolution")->GetComponent<UI::ResolutionScroller>()->provider, &Core::GameSettings(world()));
  EXPECT_EQ(child("Language")->GetComponent<UI::LanguageScroller>()->settings, &Core::GameSettings(world()));
  auto color = Engine::AssetDatabase::Of(world()).Load<Core::PlayerColorSO>("t/PlayerColor.json");
  ASSERT_TRUE(color && color->PlayerTextMaterial());
  EXPECT_EQ(color->PlayerTextMaterial()->shader()->name(), "Unlit-Default") << "the authored material is kept";
  // An authored material may be used elsewhere too, so it has to keep its own colour even though
  // this asset's colour is green.
  EXPECT_NE(color->PlayerTextMaterial()->color(), color->color) << "and not tinted";
  // A slot without one gets its colour's.
  auto slot = Engine::AssetDatabase::Of(world()).Load<Core::PlayerColorSO>("ui/characterselect/PlayerColor1.json");
  // This asset is one of the linked game files. It gets the default text shader with a material in
  // the slot's own colour.
  ASSERT_TRUE(slot && slot->PlayerTextMaterial());
  EXPECT_EQ(slot->PlayerTextMaterial()->shader()->name(), "UI-Default");
  EXPECT_EQ(slot->PlayerTextMaterial()->color(), slot->color);

  // The toggle's event hands its state to the named setter.
  auto* icon = child("Icon")->GetComponent<Engine::Image>();
  auto* pad = scripted().AddGamepad();
  tw.Step(2);
  // The toggle is on the root itself, so the root is what gets selected. The first press turns it
  // on and fades the icon to its basic red, the second fades it to the disabled grey; 0.3 s covers
  // each 0.1 s fade.
  es->SetSelectedGameObject(row);
  Tap(pad, "buttonSouth");
  tw.StepSeconds(0.3);
  ASSERT_TRUE(row->GetComponent<Engine::Toggle>()->isOn());
  EXPECT_EQ(icon->color, (Engine::Color{1, 0, 0, 1}));
  Tap(pad, "buttonSouth");
  tw.StepSeconds(0.3);
  EXPECT_EQ(icon->color, (Engine::Color{0.25f, 0.25f, 0.25f, 1}));
}
