// The kind of controller in use, told by the device that last drove a player: it picks the
// button-icon set every label draws with, which binding the controls page's rows show and
// which overrides its reset drops, and the page's prompts are redrawn after a reset.
#include <gtest/gtest.h>

#include <map>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputDevice.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInputModule.h"
#include "game/core/events/LifecycleEventComponents.h"
#include "game/core/porting/SaveManager.h"
#include "game/input/rebinding/DeviceBindingsHandler.h"
#include "game/input/rebinding/RebindActionComplex.h"
#include "game/input/rebinding/RebindActionUI.h"
#include "game/ui/ControllerIconsHandler.h"
#include "game/ui/hints/HintSystem.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using T = Core::ControllerType;

namespace {

// Starts the game's input as on PC and watches the controller-icon handler from outside: the kind
// it reports, the sprite set the canvas draws with by default, and how often it announces a
// change.
struct Icons : InputRun {
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    icons = UI::ControllerIconsHandler::Of(im);
    ASSERT_TRUE(icons) << "the managers' scene carries the controller-icon handler";
    // Counts announcements, not taps, so a test can tell a real change of kind from a repeated
    // one. Without a source the count stays 0 and the checks on it fail.
    if (auto* change = Core::ControllerTypeSource::OnCurrentControllerTypeChange(im))
      change->AddListener(Engine::Callback<T>::Lambda(this, [this](T) { ++changes; }));
  }
  T Kind() const { return UI::ControllerIconsHandler::CurrentControllerType(im); }
  // Gives "(none)" when no default set is assigned, so a mismatch prints a name instead of
  // crashing.
  std::string DefaultSet() {
    const auto& set = Engine::CanvasSystem::Of(world()).defaultSpriteAsset();
    return set ? set->name : std::string("(none)");
  }
  UI::ControllerIconsHandler* icons = nullptr;
  int changes = 0;
};

}  // namespace

TEST_F(Icons, TheDeviceAPlayerUsedLastPicksTheKindAndItsIconSetOnce) {
  struct Case {
    const char* pad;  // none: the keyboard
    const char* control;
    T kind;
    const char* set;
  } cases[] = {
      {"DualSense Wireless Controller", "buttonWest", T::PS5, "icons_PS5"},
      {nullptr, "k", T::Keyboard, "icons_Keyboard"},
      {"DUALSHOCK 4 for the Switch", "buttonNorth", T::PS4, "icons_PS4"},
      {"Pro Controller (Npad)", "buttonWest", T::Switch, "icons_Switch"},
      {"Wireless Controller", "leftShoulder", T::Xbox, "icons_Xbox"},
  };
  auto* keys = scripted().AddKeyboard();
  Tap(keys, "space");  // the keyboard's player joins at its first key
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Engine::InputDevice* device = keys;
    if (c.pad) device = scripted().AddGamepad(c.pad);
    tw.Step(1);
    // The device must already belong to a player, since the kind follows what a player's device
    // does.
    ASSERT_TRUE(InputOf(device));
    // Read anew each round, so changes announced between rounds do not count against this device.
    const int before = changes;
    Tap(device, c.control);
    EXPECT_EQ(Kind(), c.kind);
    EXPECT_EQ(DefaultSet(), c.set);
    EXPECT_EQ(changes, before + 1);
    // The same device again leaves both the kind and the set alone, so nothing is announced.
    Tap(device, c.control);
    EXPECT_EQ(changes, before + 1) << "the same kind again changes nothing";
    if (c.pad) scripted().Remove(device);
    tw.Step(1);
  }
  // A joystick that is no gamepad counts as the keyboard, and never drives the watch itself.
  Engine::Joystick stick("DragonRise", {}, "HID::DragonRise Inc.   Generic   USB  Joystick  ");
  // Asked directly, without adding the stick to the running input. No device at all gives the same
  // answer as a joystick.
  EXPECT_EQ(UI::ControllerIconsHandler::DetermineControllerType(&stick), T::Keyboard);
  EXPECT_EQ(UI::ControllerIconsHandler::DetermineControllerType(nullptr), T::Keyboard);
}

TEST_F(Icons, AForcedKindIgnoresTheDevices) {
  auto* keys = scripted().AddKeyboard();
  Tap(keys, "space");
  Tap(keys, "k");
  ASSERT_EQ(Kind(), T::Keyboard);
  // The forced kind replaces the icon set at once, with no step between. The key tapped afterwards
  // would normally bring the keyboard back, which shows that the force outranks the devices.
  icons->CheatSetHint(T::PS5);
  EXPECT_EQ(Kind(), T::PS5);
  EXPECT_EQ(DefaultSet(), "icons_PS5");
  Tap(keys, "k");
  EXPECT_EQ(Kind(), T::PS5);
}

// ---- the controls page in the running game -------------------------------------------------------

namespace {

// Puts the real controls page into the running game, with an event system so that rows and buttons
// are used through selection and submit, as a player would.
struct LivePage : Icons {
  void SetUp() override {
    // The base goes first, because it starts the game that the page is created in.
    Icons::SetUp();
    Engine::GameObject* events = tw.Create("EventSystem");
    events->AddComponent<Engine::EventSystem>();
    events->AddComponent<Engine::UiInputModule>();
    Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate("ui/controls/ControlsPage.json");
    ASSERT_TRUE(tpl);
    pageObject = world().Instantiate(*tpl);
    page = pageObject->GetComponent<UI::DeviceBindingsHandler>();
    ASSERT_TRUE(page);
    for (auto* row : pageObject->GetComponentsInChildren<UI::RebindActionUI>())
      if (!dynamic_cast<UI::RebindActionComplex*>(row)) rows[row->m_Action] = row;
    tw.Step(1);
  }
  // The raw text with its sprite tag, not the parsed one. An unknown action makes at() throw.
  std::string Shown(const char* action) { return rows.at(action)->m_BindingText.Get()->text(); }
  // Reads the page's own actions, not a player's. For the actions tested here, index 0 is the
  // keyboard binding and index 1 the gamepad one.
  const Engine::InputBinding& PageBinding(const char* action, int index) const {
    return page->actions()->FindAction(action)->binding(index);
  }
  /// Selects the object `name` of the page and presses the device's submit control.
  void Click(const char* name, Engine::InputDevice* device, const char* submit) {
    Engine::GameObject* target = nullptr;
    for (auto* t : pageObject->GetComponentsInChildren<Engine::Button>(true))
      if (t->gameObject()->name() == name) target = t->gameObject();
    ASSERT_TRUE(target) << name;
    Engine::EventSystem::Current(world())->SetSelectedGameObject(target);
    Tap(device, submit);
    tw.Step(1);
  }
  // Submit on the selected row starts listening, and the next control tapped becomes the binding.
  // The wait at the end lets the rebind finish before anything else is pressed. The submit control
  // must suit the device: "a" on the keyboard, "buttonSouth" on a pad.
  void RebindThroughTheRow(const char* action, Engine::InputDevice* device, const char* submit, const char* control) {
    Engine::EventSystem::Current(world())->SetSelectedGameObject(rows.at(action)->gameObject());
    Tap(device, submit);
    tw.Step(1);
    ASSERT_TRUE(rows.at(action)->ongoingRebind()) << action;
    Tap(device, control);
    tw.StepSeconds(0.3);
  }
  Porting::SaveManager& store() { return *Porting::GameServices::SaveManager; }
  Engine::GameObject* pageObject = nullptr;
  UI::DeviceBindingsHandler* page = nullptr;
  // Plain pointers owned by the page: once a row is destroyed, its entry must not be used again.
  std::map<std::string, UI::RebindActionUI*> rows;
};

}  // namespace

TEST_F(LivePage, RowsShowTheBindingOfTheDeviceInUseDrawnWithItsIcons) {
  auto* keys = scripted().AddKeyboard();
  auto* pad = scripted().AddGamepad("Wireless Controller");
  Tap(keys, "space");
  Tap(keys, "k");
  // Jump is bound to the D key by default, and the label names that key's icon instead of spelling
  // it out.
  EXPECT_EQ(Shown("Gameplay/Jump"), "<sprite name=\"D\">");
  Engine::Text* jumpText = rows.at("Gameplay/Jump")->m_BindingText.Get();
  ASSERT_TRUE(jumpText->ResolvedSpriteAsset());
  EXPECT_EQ(jumpText->ResolvedSpriteAsset()->name, "icons_Keyboard");
  EXPECT_TRUE(jumpText->ResolvedSpriteAsset()->Find("D")) << "the keyboard set has the key's icon";
  EXPECT_TRUE(page->dirButton.Get()->activeSelf()) << "the direction sets are for the keyboard";

  // One tap on the pad changes the kind, and the label shows the gamepad binding without a step.
  // The direction button is checked only after the next step.
  Tap(pad, "buttonWest");
  EXPECT_EQ(Shown("Gameplay/Jump"), "<sprite name=\"Button East\">");
  ASSERT_TRUE(jumpText->spriteAsset) << "a registered text gets the new set itself";
  EXPECT_EQ(jumpText->spriteAsset->name, "icons_Xbox");
  EXPECT_TRUE(jumpText->spriteAsset->Find("Button East"));
  tw.Step(1);
  EXPECT_FALSE(page->dirButton.Get()->activeSelf());

  // a row that goes stops being refreshed
  const size_t registered = icons->_textsToRefresh.size();
  // Destroyed immediately, so the text has to leave the handler's list within this call; otherwise
  // the next refresh would reach a text that is gone.
  world().DestroyImmediate(rows.at("Gameplay/Taunt")->gameObject());
  EXPECT_EQ(icons->_textsToRefresh.size(), registered - 1);
}

TEST_F(LivePage, OnlyControlsTheIconSetDrawsCanBeBound) {
  auto* pad = scripted().AddGamepad("Wireless Controller");
  auto* stick = scripted().AddJoystick("DragonRise", "HID::DragonRise Inc.   Generic   USB  Joystick  ");
  tw.Step(1);
  Tap(pad, "buttonWest");
  ASSERT_EQ(Kind(), T::Xbox);
  rows.at("Gameplay/Guard")->StartInteractiveRebind();
  tw.Step(2);
  // The pad was used last, so the Xbox set decides. It has no icon for this joystick button, so
  // the button is refused with a log line and the default buttonWest stays.
  Tap(stick, "button7");
  EXPECT_TRUE(Engine::Log::Contains("Icon not found: <HID::DragonRise Inc.   Generic   USB  Joystick  >/button7"));
  EXPECT_EQ(PageBinding("Gameplay/Guard", 1).effectivePath(), "<Gamepad>/buttonWest");
  tw.StepSeconds(0.3);
  // The same binding does accept a control that has an icon, so the refusal above was about the
  // control and not the row.
  RebindThroughTheRow("Gameplay/Guard", pad, "buttonSouth", "leftShoulder");
  EXPECT_EQ(PageBinding("Gameplay/Guard", 1).effectivePath(), "<Gamepad>/leftShoulder");
}

TEST_F(LivePage, ResetAllDropsTheKindInUseRedrawsThePromptsAndAPadOverrideSurvivesTheNextSave) {
  auto* keys = scripted().AddKeyboard();
  auto* pad = scripted().AddGamepad("Wireless Controller");
  Tap(keys, "space");
  Tap(pad, "buttonWest");
  // The pad override is made while the pad is in use. Tapping the keyboard afterwards changes the
  // kind, so the reset below has one override to drop and one to keep.
  RebindThroughTheRow("Gameplay/Guard", pad, "buttonSouth", "leftShoulder");
  Tap(keys, "k");
  ASSERT_EQ(Kind(), T::Keyboard);
  RebindThroughTheRow("Gameplay/Guard", keys, "a", "g");
  Click("OkButton", keys, "a");
  tw.Step(2);
  // Proves the override was really stored; without this, its absence at the end would show
  // nothing.
  ASSERT_NE(store().Get("bindings", "").find("<Keyboard>/g"), std::string::npos);

  UI_Hint::HintSystem* hints = UI_Hint::HintSystem::Of(page);
  ASSERT_TRUE(hints) << "the managers' scene carries the hint system";
  auto* watch = hints->gameObject()->AddComponent<BasicEvents>();
  // Shared with the callbacks, which may still fire when the object is switched off at teardown,
  // after this function has returned.
  auto seen = std::make_shared<std::string>();
  watch->OnDisableAction.Add(Engine::Callback<>::Lambda(this, [seen] { *seen += "off "; }));
  watch->OnEnableAction.Add(Engine::Callback<>::Lambda(this, [seen] { *seen += "on "; }));

  // The keyboard is in use, so only binding 0 returns to its default f. The pad's leftShoulder at
  // index 1 stays.
  Click("ResetAllButton", keys, "a");
  EXPECT_EQ(PageBinding("Gameplay/Guard", 0).effectivePath(), "<Keyboard>/f");
  EXPECT_EQ(PageBinding("Gameplay/Guard", 1).effectivePath(), "<Gamepad>/leftShoulder");
  EXPECT_EQ(*seen, "off on ") << "the hint system's object is switched off and on again";
  EXPECT_TRUE(hints->gameObject()->activeSelf());

  tw.StepSeconds(0.6);
  // The reset reaches the saved bindings through OK. The stored text must then lack the key but
  // still hold the pad's override.
  Click("OkButton", keys, "a");
  tw.Step(2);
  const std::string stored = store().Get("bindings", "");
  EXPECT_EQ(stored.find("<Keyboard>/g"), std::string::npos) << "the saved reset";
  EXPECT_NE(stored.find("<Gamepad>/leftShoulder"), std::string::npos) << "the pad's override survives the save";
}

// Follows the Jump key through d by default, g saved with OK, b rebound but not saved, d again
// from the row's Reset, and finally g from Cancel.
TEST_F(LivePage, ARowsResetButtonAndThePagesCancelButton) {
  auto* keys = scripted().AddKeyboard();
  Tap(keys, "space");
  Tap(keys, "k");
  RebindThroughTheRow("Gameplay/Jump", keys, "a", "g");
  Click("OkButton", keys, "a");
  tw.Step(2);
  RebindThroughTheRow("Gameplay/Jump", keys, "a", "b");
  ASSERT_EQ(PageBinding("Gameplay/Jump", 0).effectivePath(), "<Keyboard>/b");
  // the row's Reset gives the default; Cancel brings back what was stored
  Engine::EventSystem::Current(world())->SetSelectedGameObject(rows.at("Gameplay/Jump")->gameObject());
  // Moves the selection from the row to its own Reset button. The name is asserted first, so the
  // submit cannot land elsewhere unnoticed.
  Tap(keys, "rightArrow");
  tw.Step(1);
  ASSERT_EQ(Engine::EventSystem::Current(world())->currentSelectedGameObject()->name(), "Reset");
  Tap(keys, "a");
  EXPECT_EQ(PageBinding("Gameplay/Jump", 0).effectivePath(), "<Keyboard>/d");
  tw.StepSeconds(0.3);
  Click("CancelButton", keys, "a");
  tw.Step(2);
  // The result is g, neither the default d nor the unsaved b, so Cancel restores what was last
  // saved.
  EXPECT_EQ(PageBinding("Gameplay/Jump", 0).effectivePath(), "<Keyboard>/g");
  // The player's own actions must agree with the page's, since they are what the game plays with.
  EXPECT_EQ(InputOf(keys)->actions()->FindAction("Gameplay/Jump")->binding(0).effectivePath(), "<Keyboard>/g");
}
