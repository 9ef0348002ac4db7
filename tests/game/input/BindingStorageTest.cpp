// The players' stored binding overrides: what every joining player loads, what the controls
// page saves, cancels and resets, and stored text that cannot be read.
#include <gtest/gtest.h>

#include <map>

#include "engine/assets/Sprite.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/RebindingOperation.h"
#include "engine/serialization/Json.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/UiInputModule.h"
#include "engine/ui/Text.h"
#include "game/core/porting/PlatformBackends.h"
#include "game/core/porting/SaveManager.h"
#include "game/input/rebinding/BindingInit.h"
#include "game/input/rebinding/StoredBindings.h"
#include "game/input/rebinding/DeviceBindingsHandler.h"
#include "game/input/rebinding/RebindActionComplex.h"
#include "game/ui/ControllerIconsHandler.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;

namespace {

// Drives scripted keyboards and gamepads through the rebinding rows and follows the overrides in
// three places: the page's action asset, the joined players' actions and the text stored under
// "bindings". A finished rebind shows in the page's asset at once; saving writes the text, and
// cancelling loads it again. The fixtures build on each other: this one starts the desktop
// platform, ControlsPage adds the page with its rows, and PhoneBindings starts a phone instead.
// Input and loading take effect as the world steps, so the steps between an act and its check are
// part of each test.
struct DesktopBindings : InputRun {
  void SetUp() override { Start(Porting::PlatformKind::PC); }
  Porting::SaveManager& store() { return *Porting::GameServices::SaveManager; }
  // `index` counts within the action's own bindings. For the simple actions here 0 is the keyboard
  // and 1 the gamepad; in the movement composite the parts begin at 1. The action must exist, as
  // the lookup is not checked.
  static const Engine::InputBinding& Binding(Engine::PlayerInput* p, const char* action, int index) {
    return p->actions()->FindAction(action)->binding(index);
  }
};

}  // namespace

TEST_F(DesktopBindings, UnreadableStoredTextKeepsTheDefaultsWithOneWarningAndStaysStored) {
  const std::string bad = "{\"bindings\": [ oops";
  // Stored before any pad is added, because a player loads the text when it joins.
  store().Set("bindings", bad);
  auto* pad1 = scripted().AddGamepad("Pad 1");
  auto* pad2 = scripted().AddGamepad("Pad 2");
  tw.Step(3);
  ASSERT_EQ(LiveInputs(), 2);
  for (auto* pad : {pad1, pad2}) {
    Engine::PlayerInput* p = InputOf(pad);
    ASSERT_TRUE(p);
    EXPECT_FALSE(Binding(p, "Gameplay/Jump", 1).hasOverrides());
    EXPECT_EQ(Binding(p, "Gameplay/Jump", 1).effectivePath(), "<Gamepad>/buttonEast");
  }
  // Two players loaded the same text, yet the warning is expected once, not once for each player.
  EXPECT_EQ(Engine::Log::Count("binding overrides are not valid JSON"), 1u);
  EXPECT_FALSE(Engine::Log::Contains(Engine::LogLevel::Error, "binding overrides"));
  // the defaults in use are not written over the player's text
  store().Save();
  tw.Step(3);
  EXPECT_EQ(store().Get("bindings", ""), bad);
}

// ---- the controls page ---------------------------------------------------------------------------

namespace {

// The id under which the keyboard binding of Gameplay/Attack is looked for in the stored text.
constexpr const char* kAttackKeys = "fd921dae-e552-4b48-8426-2c7b97cef9c2";

// Puts the controls page into the world and indexes its rows by action name, so a test can say
// which row listens. The fixture's players come only from the devices a test adds.
struct ControlsPage : DesktopBindings {
  void SetUp() override {
    DesktopBindings::SetUp();
    Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate("ui/controls/ControlsPage.json");
    ASSERT_TRUE(tpl);
    pageObject = world().Instantiate(*tpl);
    page = pageObject->GetComponent<UI::DeviceBindingsHandler>();
    ASSERT_TRUE(page);
    // The preset row is also a RebindActionUI but sets several actions at once, so it is kept out
    // of the map and held in `preset`. Should two rows share an action, the later one would
    // replace the earlier.
    for (auto* row : pageObject->GetComponentsInChildren<UI::RebindActionUI>())
      if (!dynamic_cast<UI::RebindActionComplex*>(row)) rows[row->m_Action] = row;
    preset = pageObject->GetComponentInChildren<UI::RebindActionComplex>();
    ASSERT_TRUE(preset);
    tw.Step(1);
  }
  /// The developer override of the controller-icon handler: the kind and its icon set.
  void UseController(Core::ControllerType t) {
    auto* icons = UI::ControllerIconsHandler::Of(page);
    ASSERT_TRUE(icons);
    icons->CheatSetHint(t);
  }
  /// The row of `action` listens, and `control` of `device` is pressed (and let go).
  void Rebind(const char* action, Engine::InputDevice* device, const char* control) {
    // Uses `at`, so an action without a row on the page throws instead of adding a null entry to
    // the map.
    rows.at(action)->StartInteractiveRebind();
    tw.Step(2);
    ASSERT_TRUE(rows.at(action)->ongoingRebind()) << action;
    Tap(device, control);
  }
  // Reads the page's asset, which shows an edit before it is saved; Binding reads what a player
  // has.
  const Engine::InputBinding& PageBinding(const char* action, int index) const {
    return page->actions()->FindAction(action)->binding(index);
  }
  Engine::GameObject* pageObject = nullptr;
  UI::DeviceBindingsHandler* page = nullptr;
  UI::RebindActionComplex* preset = nullptr;
  std::map<std::string, UI::RebindActionUI*> rows;
};

}  // namespace

TEST_F(ControlsPage, ARebindKeyIsStoredUnderItsKeyAndEveryNewPlayerLoadsIt) {
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  // The tap joins the player that InputOf then finds; the gamepad added further down gets its
  // player after a step alone.
  Tap(keys, "space");
  Engine::PlayerInput* first = InputOf(keys);
  ASSERT_TRUE(first);

  auto* row = rows.at("Gameplay/Attack");
  row->StartInteractiveRebind();
  tw.Step(2);
  EXPECT_FALSE(first->currentActionMap()->enabled()) << "the players' input is off while a row listens";
  // The page can be asked for the operation under way without knowing the row. It must be this
  // row's, and none once the key is taken.
  EXPECT_EQ(UI::RebindActionUI::ActiveRebind(page).get(), row->ongoingRebind());
  EXPECT_TRUE(row->m_RebindOverlay.Get()->activeSelf());
  Tap(keys, "k");
  EXPECT_EQ(PageBinding("Gameplay/Attack", 0).effectivePath(), "<Keyboard>/k");
  EXPECT_FALSE(row->ongoingRebind());
  EXPECT_FALSE(UI::RebindActionUI::ActiveRebind(page));
  EXPECT_FALSE(row->m_RebindOverlay.Get()->activeSelf());
  EXPECT_EQ(row->m_BindingText.Get()->text(), "<sprite name=\"K\">");
  EXPECT_TRUE(page->OkInteractable());
  tw.StepSeconds(0.3);
  EXPECT_TRUE(first->currentActionMap()->enabled()) << "input comes back 0.25 s after listening ends";

  page->SaveSettings();
  tw.Step(3);
  const std::string stored = store().Get("bindings", "");
  EXPECT_NE(stored.find(kAttackKeys), std::string::npos) << stored;
  EXPECT_NE(stored.find("<Keyboard>/k"), std::string::npos) << stored;
  EXPECT_EQ(Binding(first, "Gameplay/Attack", 0).effectivePath(), "<Keyboard>/k");

  // a player who joins later loads the stored text, and the new key drives the action
  auto* pad = scripted().AddGamepad();
  tw.Step(1);
  Engine::PlayerInput* second = InputOf(pad);
  ASSERT_TRUE(second);
  // The second player holds a gamepad and still gets the keyboard override: the stored text is
  // loaded whole, whatever the device.
  EXPECT_EQ(Binding(second, "Gameplay/Attack", 0).effectivePath(), "<Keyboard>/k");
  // The attack action belongs to the Gameplay map, so that map has to be the current one before
  // the key can drive it. The key is pressed and not released, because IsPressed is read while it
  // is down.
  first->SwitchCurrentActionMap("Gameplay");
  tw.Step(1);
  scripted().Press(keys, "k");
  tw.Step(1);
  EXPECT_TRUE(first->actions()->FindAction("Gameplay/Attack")->IsPressed());
}

// Jump starts on buttonEast and JumpAttack on buttonNorth. Giving buttonNorth to Jump sends
// buttonEast to JumpAttack, so neither action is left without a button.
TEST_F(ControlsPage, APadButtonTakenByAListedActionIsSwappedAndResetGivesItBack) {
  UseController(Core::ControllerType::Xbox);
  auto* pad = scripted().AddGamepad();
  tw.Step(1);
  Rebind("Gameplay/Jump", pad, "buttonNorth");
  EXPECT_EQ(PageBinding("Gameplay/Jump", 1).effectivePath(), "<Gamepad>/buttonNorth");
  EXPECT_EQ(PageBinding("Gameplay/JumpAttack", 1).effectivePath(), "<Gamepad>/buttonEast");
  EXPECT_TRUE(Engine::Log::Contains("Swapped bindings: Jump (binding 1) with JumpAttack (binding 1)"));

  // a trigger is named as its icon is
  rows.at("Gameplay/AttackB")->UpdateBindingDisplay();
  EXPECT_EQ(rows.at("Gameplay/AttackB")->m_BindingText.Get()->text(), "<sprite name=\"Right Trigger\">");

  // Resetting Jump alone must undo both halves of the swap; otherwise both actions would end on
  // buttonEast.
  rows.at("Gameplay/Jump")->ResetToDefault();
  EXPECT_EQ(PageBinding("Gameplay/Jump", 1).effectivePath(), "<Gamepad>/buttonEast");
  EXPECT_EQ(PageBinding("Gameplay/JumpAttack", 1).effectivePath(), "<Gamepad>/buttonNorth");
}

TEST_F(ControlsPage, RejectedControlsReturnToThePathBeforeListening) {
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  auto* pad = scripted().AddGamepad();
  tw.Step(1);
  // One refused press: `index` is the binding that must still read `kept` afterwards, and `logged`
  // is the message expected, or null where none is checked.
  struct Case {
    Core::ControllerType type;
    const char* action;
    Engine::InputDevice* device;
    const char* control;
    int index;
    const char* kept;
    const char* logged;
  } cases[] = {
      // BC1 holds y and is not swappable
      {Core::ControllerType::Keyboard, "Gameplay/Attack", keys, "y", 0, "<Keyboard>/a", nullptr},
      {Core::ControllerType::Keyboard, "Gameplay/Attack", keys, "enter", 0, "<Keyboard>/a",
       "Binding prohibited: <Keyboard>/enter"},
      {Core::ControllerType::Xbox, "Gameplay/Guard", pad, "start", 1, "<Gamepad>/buttonWest",
       "Binding prohibited: <Gamepad>/start"},
      // the icon set of the pad has no sprite for the right shoulder
      {Core::ControllerType::Xbox, "Gameplay/Guard", pad, "rightShoulder", 1, "<Gamepad>/buttonWest",
       "Icon not found: <Gamepad>/rightShoulder"},
  };
  // The set holds "Start" on purpose: the start button is then refused because it is prohibited,
  // not because its icon is missing. Only the right shoulder fails for want of a sprite.
  auto icons = std::make_shared<Engine::SpriteSet>();
  for (const char* name : {"Button North", "Button South", "Button East", "Button West", "Start"}) {
    icons->Add(Engine::Sprite::Create(nullptr, {}, {0.5f, 0.5f}, 100.f, name));
  }
  for (const Case& c : cases) {
    // Cleared for each case, so that a message from an earlier one cannot satisfy the check.
    Engine::Log::Clear();
    UseController(c.type);
    rows.at(c.action)->m_BindingText.Get()->spriteAsset = c.type == Core::ControllerType::Xbox ? icons : nullptr;
    Rebind(c.action, c.device, c.control);
    EXPECT_EQ(PageBinding(c.action, c.index).effectivePath(), c.kept) << c.control;
    if (c.logged) {
      EXPECT_TRUE(Engine::Log::Contains(c.logged)) << c.logged;
    }
  }
  // A refused swap has to leave the other side alone too: BC1 still holds the key that Attack
  // asked for.
  EXPECT_EQ(PageBinding("Gameplay/BC1", 0).effectivePath(), "<Keyboard>/y");
}

// Tries three ways to end listening without a new binding: 0 presses escape, 1 unplugs a device, 2
// closes the page. Closing comes last because the page is not opened again. After each way the old
// path must be back and the player's input on.
TEST_F(ControlsPage, EscapeUnpluggingAndClosingThePageEndListeningAndGiveInputBack) {
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  auto* pad = scripted().AddGamepad();
  tw.Step(1);
  Engine::PlayerInput* player = InputOf(pad);
  ASSERT_TRUE(player);
  auto* row = rows.at("Gameplay/Attack");
  for (int way = 0; way < 3; ++way) {
    row->StartInteractiveRebind();
    tw.Step(2);
    ASSERT_TRUE(row->ongoingRebind()) << way;
    ASSERT_FALSE(player->currentActionMap()->enabled());
    if (way == 0) Tap(keys, "escape");
    // The pad removed is neither the player's nor the keyboard used for the row, so unplugging an
    // unrelated device is enough to end listening.
    if (way == 1) {
      auto* other = scripted().AddGamepad("Second");
      tw.Step(1);
      scripted().Remove(other);
      tw.Step(1);
    }
    // closing the page disposes the operation: nothing waits on it for ever
    if (way == 2) pageObject->SetActive(false);
    EXPECT_FALSE(row->ongoingRebind()) << way;
    EXPECT_EQ(PageBinding("Gameplay/Attack", 0).effectivePath(), "<Keyboard>/a") << way;
    tw.StepSeconds(0.3);
    EXPECT_TRUE(player->currentActionMap()->enabled()) << way;
  }
}

// Guard gets an override for each kind: leftShoulder at index 1, then g at index 0. The keyboard
// is the current kind at the reset, so only index 0 falls back to f.
TEST_F(ControlsPage, ResetDropsTheCurrentKindOnlyAndCancelRestoresTheStore) {
  UseController(Core::ControllerType::Xbox);
  auto* keys = scripted().AddKeyboard();
  auto* pad = scripted().AddGamepad();
  tw.Step(1);
  Rebind("Gameplay/Guard", pad, "leftShoulder");
  UseController(Core::ControllerType::Keyboard);
  Rebind("Gameplay/Guard", keys, "g");
  page->currentDirectionSet = 2;
  page->SaveSettings();
  tw.Step(3);
  // The fallback of -1 differs from both the saved 2 and the default 0, so a value that was never
  // stored cannot pass.
  EXPECT_EQ(store().Get<int32_t>("bindings_currentDirectionSet", -1), 2);

  page->ResetAllBindings();
  EXPECT_EQ(PageBinding("Gameplay/Guard", 0).effectivePath(), "<Keyboard>/f");
  EXPECT_EQ(PageBinding("Gameplay/Guard", 1).effectivePath(), "<Gamepad>/leftShoulder") << "pad overrides stay";
  EXPECT_EQ(Binding(InputOf(pad), "Gameplay/Guard", 0).effectivePath(), "<Keyboard>/f") << "players get the reset";
  EXPECT_EQ(page->currentDirectionSet, 0);
  EXPECT_NE(store().Get("bindings", "").find("<Keyboard>/g"), std::string::npos) << "a reset is not stored";

  // Works because the reset did not touch the store: the saved text still holds g and the saved
  // direction set is still 2, so both come back.
  page->CancelChanges();
  tw.Step(2);
  EXPECT_EQ(PageBinding("Gameplay/Guard", 0).effectivePath(), "<Keyboard>/g");
  EXPECT_EQ(Binding(InputOf(pad), "Gameplay/Guard", 0).effectivePath(), "<Keyboard>/g");
  EXPECT_EQ(page->currentDirectionSet, 2);
}

// Taunt is first moved to j, a key that preset 1 wants for Attack, so that applying the preset has
// something to take away.
TEST_F(ControlsPage, PresetsCycleAndUnbindWhatTheyTakeUntilItIsAssignedAgain) {
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  Rebind("Gameplay/Taunt", keys, "j");
  ASSERT_EQ(PageBinding("Gameplay/Taunt", 0).effectivePath(), "<Keyboard>/j");
  // Starts on the last preset to show the wrap: Next goes from 2 to 0, and the second Next from 0
  // to 1.
  preset->SetPreset(2);
  preset->Next();
  EXPECT_EQ(preset->currentPresetIndex, 0);
  preset->Next();
  EXPECT_EQ(preset->currentPresetIndex, 1);
  EXPECT_EQ(PageBinding("Gameplay/Attack", 0).effectivePath(), "<Keyboard>/j");
  EXPECT_EQ(PageBinding("Gameplay/Jump", 0).effectivePath(), "<Keyboard>/k");
  EXPECT_EQ(PageBinding("Gameplay/Taunt", 0).effectivePath(), "") << "the preset took its control";
  // An action with an empty path blocks OK, so a player cannot confirm a layout with an unbound
  // action. Giving Taunt the free key t lifts the block.
  EXPECT_FALSE(page->OkInteractable());
  EXPECT_EQ(preset->m_BindingText.Get()->text(),
            "<sprite name=\"J\"><sprite name=\"K\"><sprite name=\"L\">");
  Rebind("Gameplay/Taunt", keys, "t");
  EXPECT_TRUE(page->OkInteractable());

  // enabled again, the row finds the preset its keyboard binding matches
  preset->gameObject()->SetActive(false);
  // The index is falsified while the row is disabled, so the 1 read afterwards can only come from
  // comparing the bindings with the presets.
  preset->currentPresetIndex = 0;
  preset->gameObject()->SetActive(true);
  EXPECT_EQ(preset->currentPresetIndex, 1);
}

TEST_F(ControlsPage, MissingListsCountAsEmpty) {
  Engine::GameObject* go = tw.Create("Bare");
  // This row has neither a page nor presets, so stepping through an empty list must not divide by
  // its size or read from it.
  auto* bare = go->AddComponent<UI::RebindActionComplex>();
  bare->Next();
  bare->SetPreset(1);
  EXPECT_EQ(bare->currentPresetIndex, 1);
  // Index 1 now lies beyond the empty preset list. The check is simply that refreshing the display
  // gets through.
  bare->UpdateBindingDisplay();

  UI::DeviceBindingsHandler::IgnoreBindings entry;
  // The JSON names only the controller type, so the entry's list keeps its default, empty.
  Engine::Serialization::FromJson(entry, R"({"ControllerType": "PS5"})", "page");
  page->IgnoreBindingslist = {entry};
  // The two results differ: an entry without bindings gives a pointer to an empty list, while a
  // kind with no entry gives null and a logged message.
  const std::vector<std::string>* list = page->GetList(Core::ControllerType::PS5);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(page->GetList(Core::ControllerType::Xbox));
  EXPECT_TRUE(Engine::Log::Contains("Bindings list not found"));
}

// The page shows defaults because the text cannot be read. Saving without an edit must not replace
// that text; the first real rebind may.
TEST_F(ControlsPage, SavingUnchangedDefaultsKeepsAnUnreadableStoredText) {
  const std::string bad = "not json at all";
  store().Set("bindings", bad);
  UseController(Core::ControllerType::Keyboard);
  page->CancelChanges();
  tw.Step(2);
  page->SaveSettings();
  tw.Step(2);
  EXPECT_EQ(store().Get("bindings", ""), bad);
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  Rebind("Gameplay/Jump", keys, "m");
  page->SaveSettings();
  tw.Step(2);
  EXPECT_NE(store().Get("bindings", "").find("<Keyboard>/m"), std::string::npos) << "the player's rebinding is saved";
}

namespace {
// The same run on the phone platform, whose preferences hold the older path's text under
// "rebinds", apart from the store's "bindings".
struct PhoneBindings : InputRun {
  void SetUp() override { Start(Porting::PlatformKind::Phone); }
};
}  // namespace

// Covers both loaders on one shared asset: BindingInit reads the store's text, then RebindSaveLoad
// reads its own preference. The second part starts with the override that the first left in place.
TEST_F(PhoneBindings, StartUpAndTheOlderPathLoadTheirTextAndKeepOneThatCannotBeRead) {
  // The cast result is dereferenced at once, so this holds only for the platform that the fixture
  // starts.
  auto& prefs = dynamic_cast<Porting::AndroidPlatform*>(Porting::GameServices::currentPlatform)->preferences();
  Engine::InputActionAsset* changed = nullptr;
  im->OnBindingsChanged.Add(
      Engine::Callback<Engine::InputActionAsset*>::Lambda(this, [&](Engine::InputActionAsset* a) { changed = a; }));
  // Written before BindingInit is added, since that component loads the text as it starts.
  Porting::GameServices::SaveManager->Set(
      "bindings", R"({"bindings":[{"action":"Gameplay/Jump","id":"7ce4e09c-33e6-40f2-b88b-124329a6b7dc","path":"<Gamepad>/buttonNorth","interactions":"","processors":""}]})");
  Engine::GameObject* go = tw.Create("Start-up");
  go->AddComponent<UI::BindingInit>();
  tw.Step(1);
  auto shared = UI::StoredBindings::SharedAsset(world(), "input/PlayerControls.json");
  ASSERT_TRUE(shared);
  // Compares addresses: listeners must be handed the shared asset itself, not a copy with the same
  // bindings.
  EXPECT_EQ(changed, shared.get());
  EXPECT_EQ(shared->FindAction("Gameplay/Jump")->binding(1).effectivePath(), "<Gamepad>/buttonNorth");

  prefs.SetString("rebinds", "{broken");
  Engine::GameObject* old = tw.Create("Older");
  old->AddComponent<UI::RebindSaveLoad>();
  tw.Step(1);
  // Unreadable text leads to the defaults, so the buttonNorth override from the start-up part is
  // gone as well.
  EXPECT_FALSE(shared->FindAction("Gameplay/Jump")->binding(1).hasOverrides());
  // Disabling is when this component saves. With no override in use it leaves the broken text
  // alone; at the end of the test, with one in use, it writes over it.
  old->SetActive(false);
  EXPECT_EQ(prefs.GetString("rebinds"), "{broken");
  shared->FindAction("Gameplay/Jump")->ApplyBindingOverride(1, "<Gamepad>/buttonWest");
  old->SetActive(true);
  EXPECT_FALSE(shared->FindAction("Gameplay/Jump")->binding(1).hasOverrides()) << "enabling loads the text again";
  shared->FindAction("Gameplay/Jump")->ApplyBindingOverride(1, "<Gamepad>/buttonWest");
  old->SetActive(false);
  EXPECT_NE(prefs.GetString("rebinds").find("<Gamepad>/buttonWest"), std::string::npos);
}

// Goes the way a player does, by selection and key presses, instead of calling the row and the
// page directly.
TEST_F(ControlsPage, APlayersMenuInputStartsARowAndOkSavesIt) {
  UseController(Core::ControllerType::Keyboard);
  Engine::GameObject* events = tw.Create("EventSystem");
  events->AddComponent<Engine::EventSystem>();
  events->AddComponent<Engine::UiInputModule>();
  auto* keys = scripted().AddKeyboard();
  // A joined player is needed before any menu key can work, because the "UI" map belongs to the
  // player's input.
  Tap(keys, "space");
  ASSERT_TRUE(InputOf(keys));
  auto* es = Engine::EventSystem::Current(world());
  ASSERT_TRUE(es);
  es->SetSelectedGameObject(rows.at("Gameplay/Attack")->gameObject());
  Tap(keys, "a");  // the "UI" map's Select clicks the row's button
  tw.Step(1);
  ASSERT_TRUE(rows.at("Gameplay/Attack")->ongoingRebind());
  Tap(keys, "k");
  EXPECT_EQ(PageBinding("Gameplay/Attack", 0).effectivePath(), "<Keyboard>/k");
  // Menu input stays off for 0.25 s after the row stops listening. Without this wait the next tap
  // of "a" would not reach the OK button.
  tw.StepSeconds(0.3);
  es->SetSelectedGameObject(page->okButton.Get()->gameObject());
  Tap(keys, "a");
  tw.Step(2);
  EXPECT_NE(store().Get("bindings", "").find("<Keyboard>/k"), std::string::npos);
}

// ---- rows and paths the page's template does not carry ----------------------------------------------

namespace {
/// A row of the page made as a scene would make it: configured before it wakes.
UI::RebindActionUI* PlaceRow(Engine::Testing::TestWorld& tw, UI::DeviceBindingsHandler* page, const char* action,
                             const char* keyboardBinding, bool withText = true) {
  Engine::GameObject* go = tw.Create("Row");
  go->SetActive(false);
  auto* row = go->AddComponent<UI::RebindActionUI>();
  row->m_DeviceBindinsHandler = Engine::Ref<UI::DeviceBindingsHandler>(page);
  row->m_Action = action;
  row->m_BindingIdPC = keyboardBinding;
  if (withText) row->m_BindingText = Engine::Ref<Engine::Text>(tw.Create("Text")->AddComponent<Engine::Text>());
  go->SetActive(true);
  return row;
}
// Names the movement composite as a whole, not one of its parts; the row then works through the
// parts, up at index 1 and down at index 2.
constexpr const char* kMovementKeys = "5fc1bcad-ab3d-42fb-8a7d-90e9aa16c39d";
}  // namespace

// One start listens for the parts in turn. The key n goes to up and is then offered for down,
// where the earlier part already holds it.
TEST_F(ControlsPage, ACompositeIsReboundPartByPartAndAPartTakenByAnEarlierOneIsRefused) {
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  UI::RebindActionUI* row = PlaceRow(tw, page, "Gameplay/Movement", kMovementKeys);
  tw.Step(1);
  row->StartInteractiveRebind();
  tw.Step(2);
  Tap(keys, "n");
  EXPECT_EQ(PageBinding("Gameplay/Movement", 1).effectivePath(), "<Keyboard>/n") << "up";
  tw.Step(1);
  ASSERT_TRUE(row->ongoingRebind()) << "the next part listens at once";
  Tap(keys, "n");
  EXPECT_TRUE(Engine::Log::Contains("Duplicate binding found: <Keyboard>/n"));
  EXPECT_EQ(PageBinding("Gameplay/Movement", 2).effectivePath(), "<Keyboard>/downArrow") << "down stays";
  // Gives a following part time to begin listening, so the check shows that the run has ended and
  // is not just between two parts.
  tw.Step(2);
  EXPECT_FALSE(row->ongoingRebind()) << "a refused part ends the run of parts";
}

// Follows one row with nobody listening to its events, one with listeners, and one whose binding
// id is not found.
TEST_F(ControlsPage, ARowsEventsItsWaitingTextAndAnUnknownBinding) {
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  // no overlay, no rebind text, nobody at the start event: the binding text says it waits
  UI::RebindActionUI* bare = PlaceRow(tw, page, "Gameplay/Taunt", "f79f36b4-ebe2-407f-b269-1fb55006e5f1");
  tw.Step(1);
  bare->StartInteractiveRebind();
  tw.Step(2);
  ASSERT_TRUE(bare->ongoingRebind());
  EXPECT_EQ(bare->m_BindingText.Get()->text(), "<Waiting...>");
  Tap(keys, "escape");
  tw.StepSeconds(0.3);

  UI::RebindActionUI* watched = PlaceRow(tw, page, "Gameplay/Jump", "32aca081-7891-44c6-8b46-9a3a3963a947");
  // Collects both events in one list, so their order and number are checked together.
  std::vector<std::string> seen;
  watched->m_RebindStartEvent.code.Add(
      Engine::Callback<UI::RebindActionUI*, Engine::RebindingOperation*>::Lambda(
          this, [&seen, watched](UI::RebindActionUI* r, Engine::RebindingOperation* op) {
            // A wrong row or a null operation is recorded as "start?", which makes the final
            // comparison fail.
            seen.push_back(r == watched && op ? "start" : "start?");
          }));
  watched->m_UpdateBindingUIEvent.code.Add(
      Engine::Callback<UI::RebindActionUI*, const std::string&, const std::string&, const std::string&>::Lambda(
          this, [&seen](UI::RebindActionUI*, const std::string& text, const std::string&, const std::string&) {
            seen.push_back(text);
          }));
  tw.Step(1);
  watched->StartInteractiveRebind();
  tw.Step(2);
  EXPECT_NE(watched->m_BindingText.Get()->text(), "<Waiting...>") << "a start listener shows the wait itself";
  Tap(keys, "m");
  // Exactly one start and one display update are allowed; an extra refresh while the row listens
  // would show up here.
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "<sprite name=\"M\">"}));
  // The callbacks refer to the local `seen`, so they are removed before it goes out of scope.
  watched->m_RebindStartEvent.code.RemoveTarget(this);
  watched->m_UpdateBindingUIEvent.code.RemoveTarget(this);

  UI::RebindActionUI* stale = PlaceRow(tw, page, "Gameplay/Attack", "00000000-0000-0000-0000-000000000000");
  stale->StartInteractiveRebind();
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error,
                                    "Cannot find binding with ID '00000000-0000-0000-0000-000000000000' on"));
  // An id that matches no binding gives an error and no operation, so the row is not left
  // listening.
  EXPECT_FALSE(stale->ongoingRebind());
}

TEST_F(ControlsPage, ARowsLabelShowsItsActionOrItsOwnTextAndItsStopEventFollowsEveryEnd) {
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  UI::RebindActionUI* row = PlaceRow(tw, page, "Gameplay/Jump", "32aca081-7891-44c6-8b46-9a3a3963a947");
  auto* label = tw.Create("Label")->AddComponent<Engine::Text>();
  row->SetActionLabel(label);
  EXPECT_EQ(label->text(), "Jump");
  // The flag alone decides which text shows: while it is set, changing the action leaves "Hop" in
  // place; once it is cleared, the next change brings the name back.
  row->m_OverrideActionLabel = true;
  row->m_actionLabelString = "Hop";
  row->SetActionReference("Gameplay/Attack");
  EXPECT_EQ(label->text(), "Hop") << "the row's own text wins over the action's name";
  row->m_OverrideActionLabel = false;
  row->SetActionReference("Gameplay/Jump");
  EXPECT_EQ(label->text(), "Jump");
  EXPECT_TRUE(row->m_actionLabelString.empty()) << "the own text is dropped once the name shows";
  row->SetActionReference("");
  EXPECT_EQ(label->text(), "") << "no action, no name";
  row->SetActionReference("Gameplay/Jump");

  int stops = 0;
  // A correct call adds 1 and one with a wrong row or null operation adds 100, so the later test
  // for `before + 1` catches wrong arguments as well as repeated calls.
  row->m_RebindStopEvent.code.Add(Engine::Callback<UI::RebindActionUI*, Engine::RebindingOperation*>::Lambda(
      this, [&stops, row](UI::RebindActionUI* r, Engine::RebindingOperation* op) { stops += r == row && op ? 1 : 100; }));
  tw.Step(1);
  // "m" completes the rebind and "escape" cancels the next one. The cancelled round must leave m
  // in place, as the check after the loop confirms.
  for (const char* end : {"m", "escape"}) {
    SCOPED_TRACE(end);
    const int before = stops;
    row->StartInteractiveRebind();
    tw.Step(2);
    ASSERT_TRUE(row->ongoingRebind());
    EXPECT_EQ(stops, before) << "nothing stops while the row listens";
    Tap(keys, end);
    tw.StepSeconds(0.3);
    EXPECT_FALSE(row->ongoingRebind());
    EXPECT_EQ(stops, before + 1) << "a completed or cancelled rebind raises the stop event once";
  }
  EXPECT_EQ(PageBinding("Gameplay/Jump", 0).effectivePath(), "<Keyboard>/m");
  row->m_RebindStopEvent.code.RemoveTarget(this);
}

TEST_F(ControlsPage, WithNothingStoredStartUpAndCancelKeepTheDefaults) {
  ASSERT_FALSE(store().Exists("bindings"));
  auto* keys = scripted().AddKeyboard();
  Tap(keys, "space");
  for (const char* way : {"start-up", "cancel"}) {
    SCOPED_TRACE(way);
    // Set directly on the asset, so there is an override to drop; without it both ways would pass
    // by doing nothing.
    page->actions()->FindAction("Gameplay/Jump")->ApplyBindingOverride(0, "<Keyboard>/m");
    if (std::string(way) == "start-up") {
      tw.Create("Start-up")->AddComponent<UI::BindingInit>();
      tw.Step(1);
    } else {
      page->CancelChanges();
      tw.Step(2);
      EXPECT_FALSE(Binding(InputOf(keys), "Gameplay/Jump", 0).hasOverrides());
    }
    EXPECT_FALSE(PageBinding("Gameplay/Jump", 0).hasOverrides());
    EXPECT_EQ(PageBinding("Gameplay/Jump", 0).effectivePath(), "<Keyboard>/d");
  }
}

TEST_F(ControlsPage, TheOlderPathKeepsTheSharedOverridesUnderItsOwnPreferenceOnTheDesktop) {
  Engine::GameObject* older = nullptr;
  // Inactive objects are searched too. If several match, the last one found is used.
  for (auto* c : world().FindObjectsOfType<UI::RebindSaveLoad>(true)) older = c->gameObject();
  ASSERT_TRUE(older) << "the managers' scene carries the older path";
  UseController(Core::ControllerType::Keyboard);
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  Rebind("Gameplay/Jump", keys, "m");
  older->SetActive(false);
  // Removes the override behind the component's back, after disabling has saved it. The m seen at
  // the end can then only have come from the preference.
  page->actions()->FindAction("Gameplay/Jump")->RemoveBindingOverride(0);
  older->SetActive(true);
  EXPECT_EQ(PageBinding("Gameplay/Jump", 0).effectivePath(), "<Keyboard>/m") << "enabling loads what disabling kept";
}
