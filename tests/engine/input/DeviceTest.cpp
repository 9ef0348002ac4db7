// Devices: change notifications, pairing across removal and reconnection, touch, the any-button
// notification, on-screen controls and rumble.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControl.h"
#include "engine/serialization/Json.h"
#include "engine/testing/InputTestKit.h"

using namespace Engine;
using Engine::Testing::PhaseRecorder;
using Engine::Testing::TestWorld;

namespace {

// Shared set-up: a world with no devices yet, the action asset, and a log of device changes. Each
// test adds its own devices, so the log starts with what that test did.
class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    asset = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
    ASSERT_TRUE(asset);
    system = &InputSystem::Of(tw.world());
    input = &ScriptedInput::Of(tw.world());
    system->onDeviceChange.Add(Callback<InputDevice*, InputDeviceChange>::Lambda(
        this, [this](InputDevice* d, InputDeviceChange c) {
          // Indexed by the numeric value of the change, so the order of the names must match the
          // order of the enum.
          static const char* names[] = {"added", "removed", "disconnected", "reconnected"};
          changes.push_back(std::string(names[static_cast<int>(c)]) + " " + d->name());
        }));
  }
  std::vector<std::string> changes;  // outlives the world: teardown still reports removals
  TestWorld tw;
  std::shared_ptr<const InputActionAsset> asset;
  InputSystem* system = nullptr;
  ScriptedInput* input = nullptr;
};

TEST_F(Devices, KindsAndLayoutsAreTestableByClass) {
  Gamepad* pad = input->AddGamepad("Pad");
  Joystick* logitech = input->AddJoystick("RumblePad", "HID::Logitech Logitech RumblePad 2 USB");
  InputDevice* kb = input->AddKeyboard();
  // The cast to the base class comes first, so that the dynamic cast has to look at the object's
  // real type.
  EXPECT_TRUE(dynamic_cast<Gamepad*>(static_cast<InputDevice*>(pad)));
  EXPECT_FALSE(dynamic_cast<Gamepad*>(kb));
  // A joystick answers to its generic layout and to its specific one, ignoring case, but not to
  // another product's layout.
  EXPECT_TRUE(logitech->IsLayout("Joystick"));
  EXPECT_TRUE(logitech->IsLayout("hid::logitech logitech rumblepad 2 usb"));
  EXPECT_FALSE(logitech->IsLayout("HID::DragonRise Inc.   Generic   USB  Joystick  "));
  EXPECT_EQ(pad->description().product, "Pad");
  EXPECT_NE(pad->deviceId(), logitech->deviceId());
  // The time stays at zero until the first event has been processed by a step.
  EXPECT_EQ(pad->lastUpdateTime(), 0);
  input->Press(pad, "buttonSouth");
  tw.Step();
  EXPECT_GT(pad->lastUpdateTime(), 0);

  // the specific layout and the generic one both reach the joystick
  PlayerInput* p = Testing::SpawnPlayer(tw, asset, "Pad", {logitech}, "Gameplay");
  input->Press(logitech, "button3");
  input->Press(logitech, "trigger");
  tw.Step();
  EXPECT_TRUE(p->actions()->FindAction("Gameplay/Attack")->IsPressed());
  EXPECT_TRUE(p->actions()->FindAction("Gameplay/Taunt")->IsPressed());
  // A slash reaches a child control: the hat's left direction moves the player like a stick pushed
  // to (-1, 0).
  input->Press(logitech, "hat/left");
  tw.Step();
  EXPECT_EQ(p->actions()->FindAction("Gameplay/Movement")->ReadValue<Vector2>(), Vector2(-1, 0));
}

TEST_F(Devices, RemovalAndReconnectionNotifyAndRepair) {
  Gamepad* pad = input->AddGamepad("Pad One");
  PlayerInput* p = Testing::SpawnPlayer(tw, asset, "Pad", {pad}, "Gameplay");
  int lost = 0, regained = 0;
  p->onDeviceLost.Add(Callback<PlayerInput*>::Lambda(this, [&](PlayerInput*) { ++lost; }));
  p->onDeviceRegained.Add(Callback<PlayerInput*>::Lambda(this, [&](PlayerInput*) { ++regained; }));
  PhaseRecorder rec(tw);
  InputAction* guard = p->actions()->FindAction("Gameplay/Guard");
  rec.Listen(guard);
  input->Press(pad, "buttonWest");
  tw.Step();

  // Removal takes effect at once for the device and for the player's pairing; only the action
  // waits for the next step to cancel.
  input->Remove(pad);
  EXPECT_FALSE(pad->connected());
  EXPECT_TRUE(p->devices().empty());
  // The removed pad is remembered here, which is what lets a later reconnection bring back the
  // same object.
  EXPECT_EQ(system->disconnectedDevices().size(), 1u);
  tw.Step();
  // The first 13 characters cover the action and most of the phase name and leave out the frame
  // number.
  EXPECT_EQ(rec.entries.back().substr(0, 13), "Guard.cancele");  // the held button lets go

  input->Reconnect(pad);
  EXPECT_TRUE(pad->connected());
  // The player gets its old pad back without any call on the player itself.
  EXPECT_EQ(p->devices(), std::vector<InputDevice*>{pad});
  input->Press(pad, "buttonWest");
  tw.Step();
  EXPECT_TRUE(guard->IsPressed());

  // A disconnection is reported under another name than a removal, but for the player both count
  // as a lost device. That makes two losses and two returns in all.
  input->Disconnect(pad);
  input->Reconnect(pad);
  EXPECT_EQ(changes, (std::vector<std::string>{"added Pad One", "removed Pad One", "reconnected Pad One",
                                               "disconnected Pad One", "reconnected Pad One"}));
  EXPECT_EQ(lost, 2);
  EXPECT_EQ(regained, 2);
}

TEST_F(Devices, ForgottenDevicesComeBackAsNew) {
  Gamepad* pad = input->AddGamepad("Pad One");
  // an asset limited to that pad by hand must not touch it once it is forgotten
  auto own = asset->Clone();
  // The list holds plain pointers to devices, so the asset depends on the pad until the pad is
  // forgotten.
  own->SetDevices(std::vector<InputDevice*>{pad});
  own->Enable();
  tw.Step();
  input->Remove(pad);
  // Drops the remembered pad from the system; the test does not use the old pointer after this
  // call.
  system->ForgetDisconnectedDevices();
  EXPECT_TRUE(system->disconnectedDevices().empty());
  EXPECT_TRUE(system->devices().empty());
  // With the record gone, a pad of the same name is reported as added and not as reconnected.
  Gamepad* again = input->AddGamepad("Pad One");
  EXPECT_TRUE(again->connected());
  EXPECT_EQ(changes.back(), "added Pad One");
  // events for a device that went away are dropped
  input->Press(again, "buttonSouth");
  // The press is still queued at this point. The step below finds its device gone, so Attack is
  // not pressed.
  input->Remove(again);
  tw.Step();
  EXPECT_FALSE(own->FindAction("Gameplay/Attack")->IsPressed());
}

TEST_F(Devices, TouchTapAndAnyButtonOnce) {
  Touchscreen* screen = input->AddTouchscreen();
  Gamepad* pad = input->AddGamepad();
  PlayerInput* p = Testing::SpawnPlayer(tw, asset, "Any", {screen, pad}, "UI");
  PhaseRecorder rec(tw);
  rec.Listen(p->actions()->FindAction("UI/AnyButtonUI"));
  std::vector<std::string> anyPressed;
  // The callback runs for one press only: the later pad press adds no second path to the list.
  system->CallOnceOnAnyButtonPress([&](InputControl* c) { anyPressed.push_back(c->path()); });

  input->Touch(screen, {535000001, {10, 20}, TouchPhase::Began});
  tw.Step();
  EXPECT_TRUE(screen->GetControl("press")->IsPressed());
  EXPECT_EQ(screen->GetControl("position")->ReadVector2(), Vector2(10, 20));
  // Ending one frame after it began, at the same position, the touch counts as a tap.
  input->Touch(screen, {535000001, {10, 20}, TouchPhase::Ended});
  tw.Step();
  EXPECT_TRUE(screen->GetControl("primaryTouch/tap")->IsPressed());
  tw.Step();
  // The tap control is down for a single update and then lets go by itself.
  EXPECT_FALSE(screen->GetControl("primaryTouch/tap")->IsPressed());
  input->Press(pad, "buttonEast");
  tw.Step();
  EXPECT_EQ(anyPressed, (std::vector<std::string>{"<Touchscreen>/primaryTouch/press"}));
  ASSERT_GE(rec.contexts.size(), 2u);
  EXPECT_EQ(rec.contexts[1].device(), screen);
  // The 19 characters are the action and its phase, without the frame number.
  EXPECT_EQ(rec.entries[0].substr(0, 19), "AnyButtonUI.started");

  // a long press is no tap
  input->Touch(screen, {7, {0, 0}, TouchPhase::Began});
  // Half a second between begin and end is beyond the time allowed for a tap.
  tw.StepSeconds(0.5);
  input->Touch(screen, {7, {0, 0}, TouchPhase::Ended});
  tw.Step();
  EXPECT_FALSE(screen->GetControl("primaryTouch/tap")->IsPressed());
}

TEST_F(Devices, OnScreenControlsDriveTheVirtualGamepad) {
  GameObject* ui = tw.Create("Touch Controls");
  auto* stick = ui->AddComponent<OnScreenStick>();
  stick->controlPath = "<Gamepad>/leftStick";
  auto* button = ui->AddComponent<OnScreenButton>();
  button->controlPath = "<Gamepad>/buttonSouth";
  VirtualGamepad* pad = system->virtualGamepad();
  ASSERT_TRUE(pad);
  EXPECT_TRUE(pad->description().product.empty());
  EXPECT_EQ(system->devices().size(), 1u);  // both controls share one pad

  PlayerInput* p = Testing::SpawnPlayer(tw, asset, "Any", {pad}, "Gameplay");
  // The drag is divided by this range: 25 units out of 50 gives a stick value of 0.5.
  stick->movementRange = 50;
  stick->OnPointerDown({100, 100});
  stick->OnDrag({125, 100});
  button->OnPointerDown();
  tw.Step();
  // The action reports full speed because its binding normalises the stick, while the control
  // itself keeps 0.5.
  EXPECT_EQ(p->actions()->FindAction("Gameplay/Movement")->ReadValue<Vector2>(), Vector2(1, 0));  // normalised
  EXPECT_EQ(pad->GetControl("leftStick")->ReadVector2(), Vector2(0.5f, 0));
  EXPECT_TRUE(p->actions()->FindAction("Gameplay/Attack")->IsPressed());
  // 300 units upwards is far past the range, so the stick is limited to length 1.
  stick->OnDrag({100, 400});
  tw.Step();
  EXPECT_EQ(pad->GetControl("leftStick")->ReadVector2(), Vector2(0, 1));
  stick->OnPointerUp();
  button->OnPointerUp();
  tw.Step();
  EXPECT_FALSE(p->actions()->FindAction("Gameplay/Attack")->IsPressed());

  // Switching off both controls removes the shared pad at once, and the player loses it without a
  // step. Switching them on again brings a virtual pad back.
  ui->SetActive(false);
  EXPECT_EQ(system->virtualGamepad(), nullptr);
  EXPECT_EQ(changes, (std::vector<std::string>{"added OnScreenGamepad", "removed OnScreenGamepad"}));
  EXPECT_TRUE(p->devices().empty());
  tw.Step();
  ui->SetActive(true);
  EXPECT_NE(system->virtualGamepad(), nullptr);
}

TEST_F(Devices, RumbleSpeedsAndReset) {
  Gamepad* pad = input->AddGamepad();
  std::vector<std::pair<float, float>> sent;
  // The hook receives the speeds after clamping, so 2 arrives as 1, and a reset arrives as a pair
  // of zeros.
  pad->motorHook = [&](float l, float h) { sent.emplace_back(l, h); };
  pad->SetMotorSpeeds(0.25f, 2.f);
  EXPECT_FLOAT_EQ(pad->lowFrequencyMotorSpeed(), 0.25f);
  EXPECT_FLOAT_EQ(pad->highFrequencyMotorSpeed(), 1.f);  // clamped
  pad->ResetHaptics();
  EXPECT_EQ(sent, (std::vector<std::pair<float, float>>{{0.25f, 1.f}, {0.f, 0.f}}));
}

TEST_F(Devices, PlayersGetLowestFreeIndexAndAutoPair) {
  Gamepad* a = input->AddGamepad("A");
  Gamepad* b = input->AddGamepad("B");
  auto make = [&](const char* name) {
    GameObject* go = tw.Create(name);
    // The object stays inactive until the template and the default map are set, because index,
    // devices and actions are all settled on activation.
    go->SetActive(false);
    auto* p = go->AddComponent<PlayerInput>();
    p->actionsTemplate = asset;
    p->defaultActionMap = "UI";
    go->SetActive(true);
    return p;
  };
  PlayerInput* p0 = make("P0");
  // The first player has already taken pad A, so this one is paired with B.
  PlayerInput* p1 = make("P1");
  EXPECT_EQ(p0->playerIndex(), 0);
  EXPECT_EQ(p1->playerIndex(), 1);
  EXPECT_EQ(p0->devices(), std::vector<InputDevice*>{a});  // first scheme that fits: "Pad"
  EXPECT_EQ(p1->devices(), std::vector<InputDevice*>{b});
  EXPECT_EQ(p0->currentControlScheme(), "Pad");
  EXPECT_EQ(p0->currentActionMap()->name(), "UI");
  EXPECT_EQ(PlayerInput::all().size(), 2u);
  // Deactivating a player frees its index. The next player takes 0 again, while P1 keeps 1.
  p0->gameObject()->SetActive(false);
  PlayerInput* p2 = make("P2");
  EXPECT_EQ(p2->playerIndex(), 0);
  EXPECT_EQ(PlayerInput::GetPlayerByIndex(1), p1);
  // an instantiated template gets its own copy of the actions
  GameObject* clone = tw->Instantiate(*p1->gameObject());
  auto* p3 = clone->GetComponent<PlayerInput>();
  ASSERT_TRUE(p3 && p3->actions());
  EXPECT_NE(p3->actions(), p1->actions());
  // An unknown map name is logged and the current map stays as it was.
  p3->SwitchCurrentActionMap("NoSuchMap");
  EXPECT_TRUE(Log::Contains("no action map 'NoSuchMap'"));
  EXPECT_EQ(p3->currentActionMap()->name(), "UI");
}

}  // namespace

namespace {

TEST_F(Devices, DataAuthoredComponentsReadTheirFields) {
  Gamepad* pad = input->AddGamepad();
  // The root has to be set before activation, since the action path in the JSON below is relative
  // to it.
  AssetDatabase::Of(tw.world()).SetRoot(std::string(BRAWLER_SOURCE_DIR) + "/assets");
  GameObject* go = tw.Create("Player Template");
  go->SetActive(false);
  // Adding a component by its name returns a base pointer, so a cast is needed to reach the
  // fields.
  auto* p = dynamic_cast<PlayerInput*>(go->AddComponent("PlayerInput"));
  ASSERT_TRUE(p);
  EXPECT_EQ(Serialization::FromJson(*p, R"({"actions":"input/PlayerControls.json","defaultActionMap":"UI"})"), 0u);
  auto* button = dynamic_cast<OnScreenButton*>(go->AddComponent("OnScreenButton"));
  ASSERT_TRUE(button);
  EXPECT_EQ(Serialization::FromJson(*button, R"({"controlPath":"<Gamepad>/start"})"), 0u);
  // Both components have their fields by now, so activation can load the actions, pair the free
  // gamepad and bring up the virtual one.
  go->SetActive(true);
  ASSERT_TRUE(p->actions());
  EXPECT_EQ(p->currentActionMap()->name(), "UI");
  EXPECT_EQ(p->devices().front(), pad);
  button->OnPointerDown();
  tw.Step();
  EXPECT_TRUE(system->virtualGamepad()->GetControl("start")->IsPressed());
}

}  // namespace
