// The real main menu driven by scripted devices: the title screen, the main list, the view
// guard, the placeholder pages, the controls page behind Options and quitting.
#include <gtest/gtest.h>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/ui/Text.h"
#include "game/core/porting/SaveManager.h"
#include "game/input/rebinding/DeviceBindingsHandler.h"
#include "game/input/rebinding/RebindActionUI.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuViewsController.h"
#include "game/ui/UIMenuManager.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;

namespace {
struct MainMenu : MenuRun {};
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
  UI::UIMenuManager* manager = UI::UIMenuManager::Instance();
  ASSERT_TRUE(manager);
  manager->onStartScreenHide += Engine::Callback<>::Lambda(this, [&] { ++hidden; });
  scripted().Press(keys, "space");
  scripted().Press(keys, "enter");
  tw.Step(1);
  EXPECT_TRUE(Shown("TitleScreen")) << "the view changes one frame after the press";
  tw.Step(1);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(Shown("TitleScreen"));
  EXPECT_TRUE(Shown("MainList"));
  EXPECT_EQ(Selected(), "Play");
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
    int downs;
    const char* header;
  } pages[] = {{"Options", 1, "OPTIONS"}, {"MusicRoom", 2, "MUSIC ROOM"}, {"Credits", 3, "CREDITS"}};
  auto* header = Any("HeaderText");
  for (const Page& p : pages) {
    SCOPED_TRACE(p.view);
    for (int i = 0; i < p.downs; ++i) Press(keys, "downArrow");
    Press(keys, "a", 0.1);
    EXPECT_TRUE(Shown(p.view));
    EXPECT_FALSE(Shown("MainList"));
    EXPECT_EQ(Selected(), "Back");
    ASSERT_TRUE(header && header->activeInHierarchy()) << "the page shows the shared header";
    EXPECT_EQ(header->GetComponent<Engine::Text>()->GetParsedText(), p.header);
    // Cancel 0.2 s after the page opened is refused by the view guard; 0.6 s after it goes back.
    Press(keys, "d", 0.1);
    EXPECT_TRUE(Shown(p.view));
    tw.StepSeconds(0.5);
    Press(keys, "d", 0.6);
    EXPECT_TRUE(Shown("MainList"));
    EXPECT_FALSE(header->activeInHierarchy());
    // The list keeps its own selection: go back up to Play.
    world().Find("Play")->GetComponent<MenuButton>()->Select();
    tw.Step(1);
  }
}

TEST_F(MainMenu, QuitEndsTheRun) {
  LoadMenu();
  auto* pad = scripted().AddGamepad();
  tw.StepSeconds(1);
  Press(pad, "buttonSouth", 0.6);
  ASSERT_EQ(Selected(), "Play");
  for (int i = 0; i < 4; ++i) Press(pad, "dpad/down");
  EXPECT_EQ(Selected(), "Quit");
  EXPECT_FALSE(world().IsQuitRequested());
  Press(pad, "buttonSouth");
  EXPECT_TRUE(world().IsQuitRequested());
}

// ---- the controls page behind Options --------------------------------------------------------------

namespace {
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
  Press(pad, "dpad/up", 0.1);
  ASSERT_EQ(Selected(), "Controls");
  Press(pad, "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("Controls"));
  EXPECT_FALSE(Shown("Options"));
  ASSERT_EQ(Selected(), "RowAttack");
  auto* page = world().FindObjectOfType<UI::DeviceBindingsHandler>();
  ASSERT_TRUE(page && page->actions());
  Engine::PlayerInput* player = InputOf(pad);
  ASSERT_TRUE(player);

  // A rebinding the player cancels: the cancel button goes back to the stored controls.
  struct Leave {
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
    Press(pad, "buttonSouth", 0.05);
    Press(pad, "leftShoulder", 0.4);
    EXPECT_EQ(PadAttack(page->actions()).effectivePath(), "<Gamepad>/leftShoulder");
    EXPECT_EQ(page->rebindSettings[0].Get()->m_BindingText.Get()->text(), "<sprite name=\"Left Shoulder\">");
    for (const char* m : l.moves) Press(pad, m, 0.1);
    Press(pad, l.submit, 0.6);
    EXPECT_TRUE(Shown("Options"));
    EXPECT_EQ(PadAttack(page->actions()).effectivePath(), l.kept);
    EXPECT_EQ(PadAttack(player->actions()).effectivePath(), l.kept) << "the player plays with the page's outcome";
    Press(pad, "dpad/up", 0.1);
    Press(pad, "buttonSouth", 0.6);
    ASSERT_TRUE(Shown("Controls"));
  }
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
  stored->FindAction("Gameplay/Attack")->ApplyBindingOverride(1, "<Gamepad>/leftShoulder");
  Porting::GameServices::SaveManager->Set("bindings", stored->SaveBindingOverridesAsJson());

  LoadMenu();
  auto* pad = scripted().AddGamepad("Wireless Controller");
  tw.StepSeconds(1);
  Press(pad, "buttonSouth", 0.6);
  Press(pad, "dpad/down", 0.1);
  Press(pad, "buttonSouth", 0.6);
  Press(pad, "dpad/up", 0.1);
  Press(pad, "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("Controls"));
  auto* page = world().FindObjectOfType<UI::DeviceBindingsHandler>();
  ASSERT_TRUE(page && page->actions());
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
  struct Case {
    const char* locale;
    const char* text;
  } cases[] = {{"de", "Taste drücken"}, {"it", "Premi un tasto"}, {"fr-FR", "Appuyez sur un touche"}, {"en-US", "Press any button"}};
  for (const Case& c : cases) {
    loc.SelectLocale(c.locale);
    tw.Step(2);
    EXPECT_EQ(prompt->GetComponent<Engine::Text>()->text(), c.text) << c.locale;
  }
  // the controls page's title names the buttons in the plural
  auto* pad = scripted().AddGamepad();
  tw.StepSeconds(1);
  for (const char* move : {"buttonSouth", "dpad/down", "buttonSouth", "dpad/up", "buttonSouth"}) Press(pad, move, 0.6);
  ASSERT_TRUE(Shown("Controls"));
  Engine::GameObject* title = nullptr;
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
  list->onActive += Engine::Callback<>::Lambda(this, [&] { ++reopened; });

  list->RefreshCurrentView();
  tw.Step(3);
  EXPECT_EQ(reopened, 1) << "the view's enable hooks run again";
  EXPECT_TRUE(Shown("MainList"));
  EXPECT_FALSE(Shown("Options"));

  // Switched out during the one-frame wait: the refresh ends with its view.
  list->RefreshCurrentView();
  auto* controller = list->menuViewsController.Get();
  ASSERT_TRUE(controller);
  controller->SetCurrentMenuView(options);
  controller->HandleViews();
  tw.Step(3);
  EXPECT_EQ(reopened, 1);
  EXPECT_TRUE(Shown("Options"));
  EXPECT_FALSE(Shown("MainList"));
}
