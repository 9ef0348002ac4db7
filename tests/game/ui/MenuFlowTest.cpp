// The real main menu driven by scripted devices: the title screen, the main list, the view
// guard, the placeholder pages, the controls page behind Options and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/RebindingOperation.h"
#include "engine/loading/SceneManager.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "game/core/porting/SaveManager.h"
#include "game/input/PlayerSelect.h"
#include "game/input/rebinding/DeviceBindingsHandler.h"
#include "game/input/rebinding/RebindActionUI.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/ui/UiInputModule.h"
#include "game/GameInfo.h"
#include "game/core/scenes/LoadingScreen.h"
#include "game/progression/UnlockableModule.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ScrollingText.h"
#include "game/ui/WidgetHelpers.h"
#include "game/ui/MenuButton.h"
#include "game/ui/UIHighlightGraphicChanger.h"
#include "game/ui/MenuViewsController.h"
#include "game/ui/StartMenuManager.h"
#include "game/ui/UIMenuManager.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;

namespace {
// Fixture for the tests on the real menu scene. LoadMenu is left to each test, because some must
// store bindings or choose a language before the menu starts.
struct MainMenu : MenuRun {
  /// From the title through the main list and the options to the controls page.
  void OpenControls(Engine::InputDevice* pad) {
    // The path is title, main list, Options, controls page. The 0.6 s waits after each submit
    // outlast the view guard, which would refuse input that comes too soon after a view change.
    tw.StepSeconds(1);
    Press(pad, "buttonSouth", 0.6);
    Press(pad, "dpad/down", 0.1);
    Press(pad, "buttonSouth", 0.6);
    // Options opens with Back selected, and one step up from it is Controls.
    Press(pad, "dpad/up", 0.1);
    Press(pad, "buttonSouth", 0.6);
  }
};
}  // namespace

TEST_F(MainMenu, TitleWaitsForAnyButtonThenTheMainListOpensWithPlaySelected) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  EXPECT_TRUE(Shown("TitleScreen"));
  EXPECT_FALSE(Shown("MainList"));
  EXPECT_EQ(Selected(), "(none)");

  // Two buttons in one frame: the title hides once.
  int hidden = 0;
  // The counter hangs on the manager's own event, so it counts how often the title is hidden and
  // not how many presses arrive.
  UI::UIMenuManager* manager = UI::UIMenuManager::Instance();
  ASSERT_TRUE(manager);
  manager->onStartScreenHide += Engine::Callback<>::Lambda(this, [&] { ++hidden; });
  // Both presses are queued before a single Step, so the menu sees them in the same frame.
  scripted().Press(keys, "space");
  scripted().Press(keys, "enter");
  tw.Step(1);
  EXPECT_TRUE(Shown("TitleScreen")) << "the view changes one frame after the press";
  tw.Step(1);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(Shown("TitleScreen"));
  EXPECT_TRUE(Shown("MainList"));
  EXPECT_EQ(Selected(), "Play");
  // The selection is checked twice, in the event system and in the button's own flag, since the
  // button's look depends on its having noticed the selection.
  auto* play = world().Find("Play")->GetComponent<MenuButton>();
  EXPECT_TRUE(play->isSelected);
  ASSERT_TRUE(play->textMesh.Get());
  EXPECT_EQ(play->textMesh->GetParsedText(), "PLAY");
  EXPECT_EQ(play->textMesh->fontStyle, Engine::FontStyles::Bold | Engine::FontStyles::Italic | Engine::FontStyles::UpperCase);
  tw.StepSeconds(1);
  EXPECT_TRUE(hidden == 1) << "later presses do not hide it again";
}

TEST_F(MainMenu, ListEntriesOpenTheirPagesBehindTheGuardAndCancelComesBack) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  Press(keys, "space", 0.6);
  ASSERT_TRUE(Shown("MainList"));
  struct Page {
    const char* view;
    // Steps down from Play to the entry that opens the page. The list runs Play, Options,
    // MusicRoom, Credits, Quit, so Credits takes three.
    int downs;
    const char* header;
  } pages[] = {{"Options", 1, "OPTIONS"}, {"MusicRoom", 2, "MUSIC ROOM"}, {"Credits", 3, "CREDITS"}};
  // Any also finds inactive objects, which is needed here because the header is hidden while the
  // main list shows. The one pointer serves all three pages.
  auto* header = Any("HeaderText");
  for (const Page& p : pages) {
    SCOPED_TRACE(p.view);
    for (int i = 0; i < p.downs; ++i) Press(keys, "downArrow");
    // On the scripted keyboard "a" submits and "d" cancels.
    Press(keys, "a", 0.1);
    EXPECT_TRUE(Shown(p.view));
    EXPECT_FALSE(Shown("MainList"));
    EXPECT_EQ(Selected(), "Back");
    ASSERT_TRUE(header && header->activeInHierarchy()) << "the page shows the shared header";
    EXPECT_EQ(header->GetComponent<Engine::Text>()->GetParsedText(), p.header);
    // Cancel 0.2 s after the page opened is refused by the view guard; 0.6 s after it goes back.
    Press(keys, "d", 0.1);
    EXPECT_TRUE(Shown(p.view));
    // The refused cancel has no later effect: the page stays up through this wait, and a second
    // press is needed to leave it.
    tw.StepSeconds(0.5);
    Press(keys, "d", 0.6);
    EXPECT_TRUE(Shown("MainList"));
    EXPECT_FALSE(header->activeInHierarchy());
    // The list keeps its own selection: go back up to Play.
    world().Find("Play")->GetComponent<MenuButton>()->Select();
    // With Play selected again the next pass can count its steps from the top. Without this, the
    // two steps for MusicRoom would start at Options and end on Credits.
    tw.Step(1);
  }
}

// A menu manager set to reset the controllers frees every seat when it is enabled (the menu
// reached from a stage); one left at its default keeps them.
TEST_F(MainMenu, AManagerSetToResetTheControllersFreesTheSeatsWhenEnabled) {
  LoadMenu();
  auto* pad = scripted().AddGamepad("Pad 1");
  tw.StepSeconds(1);
  // The first press leaves the title, and the second submits Play, which opens the character
  // selection and seats the player who pressed it.
  Press(pad, "buttonSouth", 0.6);
  Press(pad, "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("CharacterSelection"));
  Engine::PlayerInput* input = InputOf(pad);
  ASSERT_TRUE(input);
  auto* select = input->GetComponent<UI::PlayerSelect>();
  ASSERT_TRUE(select && select->Slot()) << "the player who pressed Play is seated";
  UI::UIMenuManager* manager = UI::UIMenuManager::Instance();
  ASSERT_TRUE(manager);
  EXPECT_FALSE(manager->resetControllers) << "the main menu keeps the seats";
  // The order matters: the pass that keeps the seats needs a seated player, and the pass that
  // resets them leaves none.
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "kept");
    // The flag is set while the manager is disabled, so that enabling it is the moment at which
    // the new value takes effect.
    manager->SetEnabled(false);
    manager->resetControllers = reset;
    manager->SetEnabled(true);
    tw.Step(2);
    // One check covers both passes: the slot is null exactly when the reset was asked for.
    EXPECT_EQ(select->Slot() == nullptr, reset);
  }
}

TEST_F(MainMenu, QuitEndsTheRun) {
  LoadMenu();
  auto* pad = scripted().AddGamepad();
  tw.StepSeconds(1);
  Press(pad, "buttonSouth", 0.6);
  ASSERT_EQ(Selected(), "Play");
  // Four steps lead from Play past Options, MusicRoom and Credits to Quit.
  for (int i = 0; i < 4; ++i) Press(pad, "dpad/down");
  EXPECT_EQ(Selected(), "Quit");
  // Selecting the entry must not be enough; the request appears after the submit. The world only
  // records it, so the test can go on and read it.
  EXPECT_FALSE(world().IsQuitRequested());
  Press(pad, "buttonSouth");
  EXPECT_TRUE(world().IsQuitRequested());
}

// ---- the controls page behind Options --------------------------------------------------------------

namespace {
// Binding 1 of the attack action is the gamepad's, with buttonSouth as its default path. The
// reference points into the asset passed in, so the asset must outlive its use.
const Engine::InputBinding& PadAttack(Engine::InputActionAsset* asset) {
  return asset->FindAction("Gameplay/Attack")->binding(1);
}
}  // namespace

TEST_F(MainMenu, OptionsOpensTheControlsPageWhoseOkKeepsAndCancelDropsTheRebinding) {
  LoadMenu();
  auto* pad = scripted().AddGamepad("Wireless Controller");
  tw.StepSeconds(1);
  Press(pad, "buttonSouth", 0.6);
  Press(pad, "dpad/down", 0.1);
  Press(pad, "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("Options"));
  // One step up from Back, the entry that Options opens on.
  Press(pad, "dpad/up", 0.1);
  ASSERT_EQ(Selected(), "Controls");
  Press(pad, "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("Controls"));
  EXPECT_FALSE(Shown("Options"));
  ASSERT_EQ(Selected(), "RowAttack");
  // The page's actions and the player's are read separately below, because a change that reaches
  // one but not the other would leave the player with controls the page does not show.
  auto* page = world().FindObjectOfType<UI::DeviceBindingsHandler>();
  ASSERT_TRUE(page && page->actions());
  Engine::PlayerInput* player = InputOf(pad);
  ASSERT_TRUE(player);

  // A rebinding the player cancels: the cancel button goes back to the stored controls.
  struct Leave {
    // Each case is one way to leave the page after the same rebinding: the moves from the attack
    // row to the control that leaves, the button pressed there, and the path that must be in force
    // afterwards. The OK case has to come last, since it stores leftShoulder and the two before it
    // expect buttonSouth to come back.
    const char* way;
    std::vector<const char*> moves;
    const char* submit;
    const char* kept;
  } leaves[] = {
      {"Cancel button", {"dpad/down", "dpad/down", "dpad/down", "dpad/down", "dpad/down", "dpad/down", "dpad/down", "dpad/right"},
       "buttonSouth", "<Gamepad>/buttonSouth"},
      {"cancel control", {}, "buttonEast", "<Gamepad>/buttonSouth"},
      {"OK button", {"dpad/down", "dpad/down", "dpad/down", "dpad/down", "dpad/down", "dpad/down", "dpad/down"},
       "buttonSouth", "<Gamepad>/leftShoulder"},
  };
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.way);
    ASSERT_EQ(Selected(), "RowAttack");
    // The submit on the row starts the capture, and the short wait leaves it open for the next
    // press. LeftShoulder is then taken as the new attack control instead of acting on the menu.
    Press(pad, "buttonSouth", 0.05);
    Press(pad, "leftShoulder", 0.4);
    // The new path shows on the page at once, before OK or cancel decides whether it is kept.
    EXPECT_EQ(PadAttack(page->actions()).effectivePath(), "<Gamepad>/leftShoulder");
    EXPECT_EQ(page->rebindSettings[0].Get()->m_BindingText.Get()->text(), "<sprite name=\"Left Shoulder\">");
    // Seven steps down lead from the attack row to OK, and one to the right from there to Cancel.
    // The cancel control needs no moves, as it works from the row itself.
    for (const char* m : l.moves) Press(pad, m, 0.1);
    Press(pad, l.submit, 0.6);
    EXPECT_TRUE(Shown("Options"));
    EXPECT_EQ(PadAttack(page->actions()).effectivePath(), l.kept);
    EXPECT_EQ(PadAttack(player->actions()).effectivePath(), l.kept) << "the player plays with the page's outcome";
    // Reopens the page for the next case. After the last case it leaves the page open for the
    // reset check below.
    Press(pad, "dpad/up", 0.1);
    Press(pad, "buttonSouth", 0.6);
    ASSERT_TRUE(Shown("Controls"));
  }
  // OK also writes the overrides to the save data under "bindings", which is where a later run
  // finds them.
  EXPECT_NE(Porting::GameServices::SaveManager->Get("bindings", "").find("<Gamepad>/leftShoulder"), std::string::npos);

  // The row's own reset button gives the pad's default back.
  Press(pad, "dpad/right", 0.1);
  ASSERT_EQ(Selected(), "Reset");
  Press(pad, "buttonSouth", 0.1);
  EXPECT_EQ(PadAttack(page->actions()).effectivePath(), "<Gamepad>/buttonSouth");
}

TEST_F(MainMenu, TheControlsPageFirstOpenedShowsTheStoredControls) {
  // Stored by an earlier run; the older "rebinds" preference holds nothing, so only the menu's
  // start-up can have applied it by the time the page draws its rows.
  auto stored = Engine::InputActionAsset::LoadFromFile(BRAWLER_SOURCE_DIR "/assets/input/PlayerControls.json");
  ASSERT_TRUE(stored);
  // The override is made on an asset of the test's own and passed on as saved text, so the menu
  // can learn of it only through the save data.
  stored->FindAction("Gameplay/Attack")->ApplyBindingOverride(1, "<Gamepad>/leftShoulder");
  Porting::GameServices::SaveManager->Set("bindings", stored->SaveBindingOverridesAsJson());

  // The menu is loaded after the save data is written, because its start-up is what reads the
  // stored bindings.
  LoadMenu();
  auto* pad = scripted().AddGamepad("Wireless Controller");
  OpenControls(pad);
  ASSERT_TRUE(Shown("Controls"));
  auto* page = world().FindObjectOfType<UI::DeviceBindingsHandler>();
  ASSERT_TRUE(page && page->actions());
  // Nothing is rebound in this test, so leftShoulder must come from the stored text. The page's
  // asset, the label it draws and the player's own actions all have to agree.
  EXPECT_EQ(PadAttack(page->actions()).effectivePath(), "<Gamepad>/leftShoulder");
  EXPECT_EQ(page->rebindSettings[0].Get()->m_BindingText.Get()->text(), "<sprite name=\"Left Shoulder\">");
  Engine::PlayerInput* player = InputOf(pad);
  ASSERT_TRUE(player);
  EXPECT_EQ(PadAttack(player->actions()).effectivePath(), "<Gamepad>/leftShoulder");
}

TEST_F(MainMenu, PromptsSayTheWordForAButtonOfTheirLanguage) {
  LoadMenu();
  auto& loc = Engine::Localization::Of(world());
  Engine::GameObject* prompt = Any("PressAnyButton");
  ASSERT_TRUE(prompt);
  // The prompts name a single button: Taste, tasto, touche and button. The title checked further
  // down uses the plural of the same word.
  struct Case {
    const char* locale;
    const char* text;
  } cases[] = {{"de", "Taste drücken"}, {"it", "Premi un tasto"}, {"fr-FR", "Appuyez sur un touche"}, {"en-US", "Press any button"}};
  for (const Case& c : cases) {
    loc.SelectLocale(c.locale);
    // The menu stays loaded while the language changes, so the prompt on screen has to replace its
    // text by itself within these two frames.
    tw.Step(2);
    EXPECT_EQ(prompt->GetComponent<Engine::Text>()->text(), c.text) << c.locale;
  }
  // the controls page's title names the buttons in the plural
  auto* pad = scripted().AddGamepad();
  tw.StepSeconds(1);
  // The same path as OpenControls, with the long wait after every press.
  for (const char* move : {"buttonSouth", "dpad/down", "buttonSouth", "dpad/up", "buttonSouth"}) Press(pad, move, 0.6);
  ASSERT_TRUE(Shown("Controls"));
  Engine::GameObject* title = nullptr;
  // The search stays inside the Controls view because Any returns the first object of a name in
  // the whole world, and another view may have a Title too.
  for (auto* t : View("Controls")->gameObject()->GetComponentsInChildren<Engine::Text>())
    if (t->gameObject()->name() == "Title") title = t->gameObject();
  ASSERT_TRUE(title);
  loc.SelectLocale("fr-FR");
  tw.Step(2);
  EXPECT_EQ(title->GetComponent<Engine::Text>()->text(), "Touches");
  loc.SelectLocale("it");
  tw.Step(2);
  EXPECT_EQ(title->GetComponent<Engine::Text>()->text(), "Tasti");
}

TEST_F(MainMenu, RefreshReopensTheCurrentViewButEndsWhenTheViewIsSwitchedOut) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  Press(keys, "space", 0.6);
  UI::MenuView* list = View("MainList");
  UI::MenuView* options = View("Options");
  ASSERT_TRUE(list && options);
  ASSERT_TRUE(Shown("MainList"));
  int reopened = 0;
  // Added after the list has opened, so the count starts at 0 and the first refresh alone must
  // bring it to 1.
  list->onActive += Engine::Callback<>::Lambda(this, [&] { ++reopened; });

  list->RefreshCurrentView();
  // A refresh needs more than one frame: it closes the view, waits a frame and opens it again.
  tw.Step(3);
  EXPECT_EQ(reopened, 1) << "the view's enable hooks run again";
  EXPECT_TRUE(Shown("MainList"));
  EXPECT_FALSE(Shown("Options"));

  // Switched out during the one-frame wait: the refresh ends with its view.
  list->RefreshCurrentView();
  auto* controller = list->menuViewsController.Get();
  ASSERT_TRUE(controller);
  // The switch to Options is made before another frame runs, so it falls inside the wait of the
  // refresh just started.
  controller->SetCurrentMenuView(options);
  controller->HandleViews();
  tw.Step(3);
  // The count is still 1 after three frames, so the pending refresh neither opened the list again
  // nor covered Options.
  EXPECT_EQ(reopened, 1);
  EXPECT_TRUE(Shown("Options"));
  EXPECT_FALSE(Shown("MainList"));
}

namespace {
// Keeps the colour of every vertex the canvas pass draws.
struct ColourRecorder final : Engine::RenderDevice {
  // Holds the vertices of the latest frame alone, since BeginFrame empties it. Without that, the
  // outline's vertices would add up over the frames and the exact count below would fail.
  std::vector<Engine::Color> colours;
  void BeginFrame(int, int) override { colours.clear(); }
  void SetViewport(const Engine::Rect&) override {}
  void Clear(bool, Engine::Color, bool) override {}
  void SetViewProjection(const Engine::Matrix4x4&, const Engine::Matrix4x4&) override {}
  void Draw(const Engine::DrawItem& d) override {
    for (uint32_t i = 0; i < d.vertexCount; ++i) colours.push_back(d.vertices[i].color);
  }
  void ClearMask() override {}
  void EndFrame() override {}
  // There is no picture behind this device, so a request for pixels is answered with failure.
  bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};
}  // namespace

TEST_F(MainMenu, TheHeaderDrawsItsOutlineInItsColourButNotInJapanese) {
  auto device = std::make_unique<ColourRecorder>();
  // The pipeline takes ownership of the device in the next call. This plain pointer is how the
  // test still reads the colours, and it is good for as long as the pipeline keeps the device.
  ColourRecorder* dev = device.get();
  Engine::RenderPipeline::Of(world()).SetDevice(std::move(device));
  Engine::RenderPipeline::Of(world()).SetScreenSize(1280, 720);
  auto& loc = Engine::Localization::Of(world());
  auto* keys = scripted().AddKeyboard();
  struct Case {
    const char* locale;
    bool rim;
  } cases[] = {{"en-GB", true}, {"ja", false}, {"ko", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // The language is chosen before the menu loads, so the header is built under it each time.
    loc.SelectLocale(c.locale);
    LoadMenu();
    tw.StepSeconds(1);
    Press(keys, "space", 0.8);
    Press(keys, "downArrow", 0.3);
    Press(keys, "a", 0.8);
    ASSERT_TRUE(Shown("Options"));
    Engine::Text* header = Any("HeaderText")->GetComponent<Engine::Text>();
    ASSERT_TRUE(header);
    const std::string shown = header->GetParsedText();
    // Counts the glyphs that are drawn, as a space has no outline. DecodeUtf8 moves `i` past the
    // whole character, which is why the loop has no step of its own and a three-byte Japanese
    // character counts once. For OPTIONS this gives 7, so 7 * 32 = 224 outline vertices are
    // expected.
    long inked = 0;
    for (size_t i = 0; i < shown.size();)
      if (Engine::DecodeUtf8(shown, i) != ' ') ++inked;
    // With no glyphs the expected count would be 0 and the check would pass on an empty header.
    ASSERT_GT(inked, 0);
    EXPECT_FLOAT_EQ(header->OutlineWidth(), c.rim ? 0.2f : 0.f);
    // One more frame fills the recorder with the header as it now stands.
    tw.Step(1);
    // The outline is told apart from everything else on the canvas by this colour, compared with a
    // small tolerance because the channels are floats. Fully transparent vertices do not count.
    const Engine::Color rim{0.12f, 0.04f, 0.3f, 1};
    const auto rimVertices = std::count_if(dev->colours.begin(), dev->colours.end(), [&](const Engine::Color& v) {
      return std::fabs(v.r - rim.r) < 1e-4f && std::fabs(v.g - rim.g) < 1e-4f && std::fabs(v.b - rim.b) < 1e-4f && v.a > 0;
    });
    // Eight stamps of four corners around each glyph of the header.
    EXPECT_EQ(rimVertices, c.rim ? 32 * inked : 0) << header->GetParsedText();
    // The menu must be gone before the next pass loads it again, or the lookups by name could find
    // the old scene's objects.
    Engine::SceneManager::Of(world()).UnloadSceneAsync("MainMenu");
    tw.Step(3);
    ASSERT_FALSE(world().GetSceneByName("MainMenu"));
  }
}

namespace {
// The stage and difficulty buttons derive from the custom button; this one only keeps its steps.
class StepButton : public CustomButton {
 public:
  ENGINE_CLONEABLE(StepButton)
  void OnMove(float) override {}
};
}  // namespace

TEST_F(MainMenu, ACustomButtonOnTheListHighlightsAnnouncesClicksAndTintsItsIcon) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  Press(keys, "space", 0.6);
  ASSERT_TRUE(Shown("MainList"));
  auto* mouse = scripted().AddMouse();
  // The pointer rests in a corner, away from the entry, so that no hover disturbs the keyboard
  // part.
  scripted().Set(mouse, "position", Engine::Vector2{5, 5});

  // A custom entry at the foot of the main list: label, selector, and an icon its highlight tints;
  // a lit toggle elsewhere keeps the icon lit.
  Engine::GameObject* buttons = world().Find("Quit")->transform()->parent()->gameObject();
  Engine::GameObject* go = tw.Create("Extra", buttons->transform());
  go->AddComponent<Engine::RectTransform>()->sizeDelta = {320, 56};
  auto* selector = tw.Create("Selector", go->transform());
  selector->AddComponent<Engine::RectTransform>();
  selector->SetActive(false);
  auto* labelGo = tw.Create("Label", go->transform());
  labelGo->AddComponent<Engine::RectTransform>();
  auto* label = labelGo->AddComponent<Engine::Text>();
  label->SetText("Extra");
  auto* iconGo = tw.Create("Icon", go->transform());
  iconGo->AddComponent<Engine::RectTransform>();
  auto* icon = iconGo->AddComponent<Engine::Image>();
  auto* keep = tw.Create("Keep", buttons->transform());
  keep->AddComponent<Engine::RectTransform>();
  auto* toggle = keep->AddComponent<Engine::Toggle>();
  // The test turns this toggle on from code; it is not meant to be used as an entry of the list.
  toggle->SetInteractable(false);
  auto* custom = go->AddComponent<StepButton>();
  custom->selector = Engine::Ref<Engine::RectTransform>(selector->GetComponent<Engine::RectTransform>());
  custom->header = Engine::Ref<Engine::Text>(label);
  custom->basicFontSize = 30, custom->onSelectFontSize = 44;
  auto* tint = go->AddComponent<UI::UIHighlightGraphicChanger>();
  const Engine::Color own{1, 0, 0, 1}, dim{0.25f, 0.25f, 0.25f, 1};
  // `own` is the lit colour and `dim` the unlit one. The change takes 0.1 s, so the waits of 0.3 s
  // below see the finished colour.
  tint->imagesToHighlight.push_back({Engine::Ref<Engine::Graphic>(icon), own});
  tint->disabledColor = dim, tint->colorChangeDuration = 0.1f;
  tint->toggle = Engine::Ref<Engine::Toggle>(toggle);
  tint->leaveHighlightOnToggleOn = true;
  int announced = 0, selects = 0, deselects = 0, clicks = 0, disables = 0;
  CustomButton* lastAnnounced = nullptr;
  // This event belongs to the world and not to one button, so the handler also keeps which button
  // was announced.
  CustomButton::OnSelectAction(world()) += Engine::Callback<CustomButton*>::Lambda(this, [&](CustomButton* b) {
    ++announced;
    lastAnnounced = b;
  });
  // The tint is driven from the button's select and deselect events, so the icon's colour also
  // shows that these were raised.
  custom->onSelect += Engine::Callback<>::Lambda(this, [&] {
    ++selects;
    tint->HighlightImages(true);
  });
  custom->onDeselect += Engine::Callback<>::Lambda(this, [&] {
    ++deselects;
    tint->HighlightImages(false);
  });
  custom->onClick += Engine::Callback<>::Lambda(this, [&] { ++clicks; });
  custom->onDisable += Engine::Callback<>::Lambda(this, [&] { ++disables; });
  tw.StepSeconds(0.3);
  // Dims the icon first, so that the lit colour seen after the selection is a real change.
  tint->HighlightImages(false);
  tw.StepSeconds(0.3);
  ASSERT_EQ(icon->color, dim);

  // Selected by code: announced first, then the highlight.
  custom->Select();
  // Checked without a frame in between: the announcement, the selector and the label's look all
  // change inside Select. Only the icon needs time.
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(lastAnnounced, custom);
  EXPECT_EQ(Selected(), "Extra");
  EXPECT_TRUE(selector->activeSelf());
  EXPECT_EQ(label->fontWeight, Engine::FontWeight::Bold);
  EXPECT_FLOAT_EQ(label->fontSize, 44);
  EXPECT_EQ(label->fontStyle, Engine::FontStyles::Bold | Engine::FontStyles::Italic | Engine::FontStyles::UpperCase);
  EXPECT_EQ(selects, 1);
  tw.StepSeconds(0.3);
  EXPECT_EQ(icon->color, own);

  // The keyboard's submit presses it; up leaves it and the look goes back.
  Press(keys, "a", 0.3);
  // The submit counts as one click, and the button stays selected until the move up.
  EXPECT_EQ(clicks, 1);
  Press(keys, "upArrow", 0.3);
  EXPECT_NE(Selected(), "Extra");
  EXPECT_FALSE(selector->activeSelf());
  EXPECT_EQ(label->fontWeight, Engine::FontWeight::Regular);
  EXPECT_FLOAT_EQ(label->fontSize, 30);
  EXPECT_EQ(label->fontStyle, Engine::FontStyles::UpperCase);
  // One deselect matches the one select so far, and it has both restored the label and dimmed the
  // icon.
  EXPECT_EQ(deselects, 1);
  EXPECT_EQ(icon->color, dim);

  // The mouse: hovering announces and raises onSelect; only the left button clicks.
  const Engine::Rect r = go->GetComponent<Engine::RectTransform>()->CanvasRect();
  // Aims at the centre of the entry. The mouse's y runs opposite to the canvas's on a 720 high
  // screen: an entry at y 600 and 56 high has its centre at 628, so the mouse goes to 92.
  scripted().Set(mouse, "position", Engine::Vector2{r.x + r.width / 2, 720 - (r.y + r.height / 2)});
  tw.StepSeconds(0.3);
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(lastAnnounced, custom);
  // A lower bound, because what matters is that hovering raises the event again and not how often.
  EXPECT_GE(selects, 2);
  scripted().Press(mouse, "rightButton");
  // Press and release get a frame each, so that the module sees a complete click of the right
  // button before the count is checked.
  tw.Step(1);
  scripted().Release(mouse, "rightButton");
  tw.Step(1);
  EXPECT_EQ(clicks, 1) << "not the right button";
  scripted().Press(mouse, "leftButton");
  tw.Step(1);
  scripted().Release(mouse, "leftButton");
  tw.Step(1);
  // One click from the keyboard and one from the left button.
  EXPECT_EQ(clicks, 2);
  EXPECT_NE(Selected(), "Extra") << "a pointer press does not take the selection";

  // With the toggle on the icon stays lit when the button is left.
  toggle->SetIsOn(true);
  // Takes the pointer off the entry, so that the hover cannot be what keeps the icon lit.
  scripted().Set(mouse, "position", Engine::Vector2{5, 5});
  custom->Select();
  tw.StepSeconds(0.3);
  ASSERT_EQ(Selected(), "Extra");
  Press(keys, "upArrow", 0.3);
  ASSERT_NE(Selected(), "Extra");
  // The deselect handler has asked for the dim colour again, as it did before. The toggle is on
  // and leaveHighlightOnToggleOn is set, so the request leaves the icon as it is.
  EXPECT_EQ(icon->color, own);

  // In Japanese a selected label keeps its upper case without bold italic.
  Engine::Localization::Of(world()).SelectLocale("ja");
  // The entry is not selected at this point, so the Select that follows applies the selected look
  // anew under the Japanese locale.
  tw.Step(1);
  custom->Select();
  tw.Step(1);
  EXPECT_EQ(Selected(), "Extra");
  EXPECT_EQ(label->fontWeight, Engine::FontWeight::Bold);
  EXPECT_EQ(label->fontStyle, Engine::FontStyles::UpperCase);

  // The entry is still selected, so the submit below would reach it if it were interactable.
  custom->SetInteractable(false);
  const int before = clicks;
  Press(keys, "a", 0.3);
  EXPECT_EQ(clicks, before) << "not while non-interactable";
  go->SetActive(false);
  // A count of 1 shows that switching the object off raises the event and that
  // SetInteractable(false) did not.
  EXPECT_EQ(disables, 1);
}

TEST_F(MainMenu, TheTitleShowsItsVersionAfterAHalfSecondAndKeepsACursorAndAFreshInputModule) {
  LoadMenu();
  Engine::GameObject* version = Any("Version");
  ASSERT_TRUE(version);
  // LoadMenu has run only three frames so far, far less than the half second.
  EXPECT_FALSE(version->activeSelf()) << "held back when the title opens";
  tw.StepSeconds(0.6);
  EXPECT_TRUE(version->activeSelf());
  EXPECT_EQ(version->GetComponent<Engine::Text>()->text(), std::string("v") + Core::kGameVersion);

  // The loading screen finds the menu's cursor hook as the world's cursor.
  Engine::EventSystem* es = Engine::EventSystem::Current(world());
  ASSERT_TRUE(es);
  // The lookup goes by interface, with the event system serving just as an object of this world to
  // start from.
  Core::IMouseCursor* cursor = Engine::ServiceRegistry::Find<Core::IMouseCursor>(es);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor, static_cast<Core::IMouseCursor*>(Core::CursorController::Instance()));
  EXPECT_EQ(Core::CursorController::Instance()->gameObject()->scene()->name(), "Managers") << "placed, not made on demand";
  // The input module was restarted once and the helper went; the keyboard still drives the menu.
  EXPECT_FALSE(es->GetComponent<Core::ReloadInputActions>());
  // The restart must end with the module enabled, or no device could drive the menu. The key press
  // at the end proves it in use.
  EXPECT_TRUE(es->GetComponent<Engine::UiInputModule>()->IsEnabled());
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(0.5);
  Press(keys, "space", 0.6);
  EXPECT_TRUE(Shown("MainList"));
}

TEST_F(MainMenu, TheUnlockTickerTakesEachNameOnAFreeLineAndGivesUpWhenNoneComesBack) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  Press(keys, "space", 0.6);
  Engine::GameObject* strip = Any("UnlockTicker");
  ASSERT_TRUE(strip);
  EXPECT_FALSE(strip->activeSelf()) << "hidden until content is unlocked";
  auto* ticker = strip->GetComponent<ScrollingText>();
  ASSERT_TRUE(ticker && ticker->texts.size() == 2u);
  // Builds unlock entries with plain names, so the expected texts do not depend on a translation
  // of the name.
  auto modules = [](std::initializer_list<const char*> names) {
    std::vector<::UnlockableModule> out;
    for (const char* n : names) out.emplace_back().SetPlainDisplayName(n);
    return out;
  };

  // Two lines, five names: the third waits until the first line has crossed (10 s).
  ticker->Init(modules({"Vava", "Zeziz", "Stage 2", "Hard", "Music"}));
  tw.Step(2);
  EXPECT_TRUE(strip->activeSelf());
  EXPECT_EQ(ticker->texts[0]->GetParsedText(), "Vava - Unlocked ");
  tw.StepSeconds(3.2);
  EXPECT_EQ(ticker->texts[1]->GetParsedText(), "Zeziz - Unlocked ");
  tw.StepSeconds(5);
  // About 8.2 s have passed, less than the 10 s a crossing takes. Both lines are out, so the queue
  // of free lines is empty and the third name has to wait.
  EXPECT_EQ(ticker->texts[0]->GetParsedText(), "Vava - Unlocked ") << "no free line yet";
  EXPECT_TRUE(ticker->textMeshQueue.empty());
  tw.StepSeconds(2.5);
  // At about 10.7 s the first line has crossed and carries the third name.
  EXPECT_EQ(ticker->texts[0]->GetParsedText(), "Stage 2 - Unlocked ") << "the first line came back";
  tw.StepSeconds(40);
  // The queue holds the lines that are free. Both being back means that no name is still crossing.
  EXPECT_EQ(ticker->textMeshQueue.size(), 2u) << "every name crossed";
  EXPECT_TRUE(strip->activeSelf()) << "with no entry to hide after, the strip stays";

  // Lines that take 45 s to cross: the third name gives up after 20 s without a free line.
  ticker->scrollSpeed = 45;
  ticker->Init(modules({"Vava", "Zeziz", "Stage 2"}));
  // scrollSpeed is the time of a crossing in seconds, so a larger value is slower. At 45 the first
  // line is back after 45 s and the second by about 48 s, long after the third name's 20 s are
  // over. The 53.5 s waited here cover both.
  tw.StepSeconds(3.5);
  tw.StepSeconds(50);
  EXPECT_EQ(ticker->textMeshQueue.size(), 2u);
  EXPECT_EQ(ticker->texts[0]->GetParsedText(), "Vava - Unlocked ") << "the third name was never released";

  // In German the word follows the language.
  Engine::Localization::Of(world()).SelectLocale("de");
  ticker->scrollSpeed = 10;
  ticker->Init(modules({"Vava"}));
  // The name itself stays as given; the word after it is the part that is translated.
  tw.Step(2);
  EXPECT_EQ(ticker->texts[0]->GetParsedText(), "Vava - Freigeschaltet ");
}

TEST_F(MainMenu, OpeningIntoCharacterSelectionDuringAKeyCaptureCancelsItFirstAndTheNextOpeningIsTheTitle) {
  LoadMenu();
  auto* pad = scripted().AddGamepad("Wireless Controller");
  OpenControls(pad);
  ASSERT_TRUE(Shown("Controls"));
  ASSERT_EQ(Selected(), "RowAttack");
  // No second control is pressed, so the capture is still waiting when the menu is opened again.
  Press(pad, "buttonSouth", 0.05);
  auto* page = world().FindObjectOfType<UI::DeviceBindingsHandler>();
  ASSERT_TRUE(page);
  // Sharing ownership keeps the operation alive after the page has let go of it, so its canceled
  // state can still be read.
  std::shared_ptr<Engine::RebindingOperation> capture = UI::RebindActionUI::ActiveRebind(page);
  ASSERT_TRUE(capture) << "waiting for the new control";

  // A stage's request, then the menu opens again while the capture is on.
  StartMenuManager* start = StartMenuManager::Instance();
  ASSERT_TRUE(start);
  // The request only sets how the menu will open next. Nothing changes on screen until the manager
  // is activated again.
  start->StartWithCharacterSelection(Core::SceneField("Stage1"), Difficulty::Hard);
  UI::UIMenuManager* manager = UI::UIMenuManager::Instance();
  ASSERT_TRUE(manager);
  int characterSelection = 0, title = 0;
  // Both counters are added after the first opening, so the title shown then is not in them.
  manager->onCharacterSelectionView += Engine::Callback<>::Lambda(this, [&] { ++characterSelection; });
  manager->onMainMenuView += Engine::Callback<>::Lambda(this, [&] { ++title; });
  // Switching the manager's object off and on is what opens the menu again in a loaded scene.
  manager->gameObject()->SetActive(false);
  manager->gameObject()->SetActive(true);
  tw.Step(1);
  EXPECT_FALSE(UI::RebindActionUI::ActiveRebind(page)) << "the capture was given up";
  EXPECT_TRUE(capture->canceled());
  // The capture is cancelled within the first frame, while the view follows later: not yet after
  // 0.2 s, but by 0.4 s.
  tw.StepSeconds(0.2);
  EXPECT_EQ(characterSelection, 0) << "not at once";
  tw.StepSeconds(0.2);
  EXPECT_EQ(characterSelection, 1);
  EXPECT_EQ(title, 0);
  // The request serves one opening. The type is already back to the title, which is what the
  // second opening below relies on.
  EXPECT_EQ(start->InitType(), StartMenuManager::MenuInitType::FromTitleMenu);

  // The next opening is a normal one.
  manager->gameObject()->SetActive(false);
  manager->gameObject()->SetActive(true);
  // Without a capture to cancel or a request to serve, two frames are enough for the title.
  tw.Step(2);
  EXPECT_EQ(title, 1);
  EXPECT_EQ(characterSelection, 1);
  EXPECT_TRUE(Shown("TitleScreen"));
}
