// The input manager on both platforms: which devices make players, who owns a device, and
// what a lost device does in the menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

// The managers start with no devices plugged in, so every device a test adds arrives as a
// newcomer.
struct DesktopInput : InputRun {
  void SetUp() override { Start(Porting::PlatformKind::PC); }
};
struct PhoneInput : InputRun {
  void SetUp() override { Start(Porting::PlatformKind::Phone); }
};

}  // namespace

TEST_F(DesktopInput, EachPadAndTheUsedKeyboardMakeOnePlayerAndAFifthDeviceJoinsNobody) {
  int joined = 0;
  // The listener is in place before the first device is added, so `joined` covers every player
  // made in this test.
  im->OnControllerJoined.Add(Engine::Callback<Engine::PlayerInput*>::Lambda(this, [&](Engine::PlayerInput*) { ++joined; }));
  auto* pad1 = scripted().AddGamepad("Pad 1");
  auto* pad2 = scripted().AddGamepad("Pad 2");
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  EXPECT_EQ(LiveInputs(), 2) << "a keyboard joins at its first key press, not when plugged in";
  for (auto* pad : {pad1, pad2}) {
    Engine::PlayerInput* p = InputOf(pad);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->devices().size(), 1u);
    EXPECT_EQ(p->currentControlScheme(), "Pad");
    EXPECT_EQ(Map(p), "UI");
  }
  EXPECT_NE(InputOf(pad1), InputOf(pad2));

  // The key press is what makes the keyboard's player. Until now the device was known but had no
  // player object.
  Tap(keys, "space");
  Engine::PlayerInput* kb = InputOf(keys);
  ASSERT_TRUE(kb);
  EXPECT_EQ(kb->currentControlScheme(), "Keyboard");
  EXPECT_EQ(kb->devices().size(), 1u);

  // Two pads and the keyboard already make three players, so pad 3 takes the fourth place and pad
  // 4 gets none. Both the live inputs and the joined count stop at 4.
  auto* pad3 = scripted().AddGamepad("Pad 3");
  auto* pad4 = scripted().AddGamepad("Pad 4");
  tw.Step(1);
  EXPECT_TRUE(InputOf(pad3));
  EXPECT_FALSE(InputOf(pad4)) << "four players at most";
  EXPECT_EQ(LiveInputs(), 4);
  EXPECT_EQ(joined, 4);
}

TEST_F(PhoneInput, OneObjectSteeredByEveryPadAndTheTouchScreenKeyboardsNever) {
  int joined = 0;
  im->OnControllerJoined.Add(Engine::Callback<Engine::PlayerInput*>::Lambda(this, [&](Engine::PlayerInput*) { ++joined; }));
  // The order of plugging matters: the touch screen comes first and makes the object, and the pad
  // is then paired with it as its second device.
  auto* touch = scripted().AddTouchscreen();
  auto* pad = scripted().AddGamepad();
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  // The same press makes a player on the desktop. Here it must change nothing.
  Tap(keys, "space");
  ASSERT_EQ(LiveInputs(), 1);
  Engine::PlayerInput* p = im->playerInputs.front().Get();
  EXPECT_EQ(p->currentControlScheme(), "Any");
  ASSERT_EQ(p->devices().size(), 2u);
  EXPECT_EQ(p->devices()[0], touch) << "paired first with the device that made it";
  EXPECT_EQ(p->devices()[1], pad);
  EXPECT_FALSE(InputOf(keys));
  EXPECT_EQ(joined, 1);

  // Losing one of two devices only shortens the object's device list. Losing the last one in the
  // menu removes the object, as a later test shows.
  scripted().Remove(pad);
  tw.Step(1);
  ASSERT_EQ(LiveInputs(), 1) << "the touch screen keeps the player";
  EXPECT_EQ(im->playerInputs.front()->devices(), std::vector<Engine::InputDevice*>{touch});
}

TEST_F(DesktopInput, MenuJoinPacksTheSlotsWhenAPlayerLeavesAndALostPadFreesItsSlot) {
  std::vector<Engine::Gamepad*> pads;
  for (int i = 0; i < 3; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
  tw.Step(1);
  Tap(pads[0], "start");
  EXPECT_FALSE(InputOf(pads[0])->GetComponent<UI::PlayerSelect>()->Slot()) << "outside the character selection";

  auto* menu = tw.Create("Selection")->AddComponent<MenuSelectionStandIn>();
  for (auto* pad : pads) Tap(pad, "start");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(State(i), SelectState::Awaiting);
    EXPECT_EQ(Slot(i)->Card().Input.Get(), InputOf(pads[i]));
  }

  // A second start press leaves the selection. The slots go from pads 0, 1, 2 to pads 0, 2 and an
  // empty third slot.
  Tap(pads[1], "start");  // the second player leaves
  EXPECT_EQ(Slot(1)->Card().Input.Get(), InputOf(pads[2])) << "the third player moves up";
  EXPECT_FALSE(Slot(2)->Card().Input.Get());
  EXPECT_GE(menu->refreshes, 2);

  // Pad 0 held slot 0, so its loss moves the player of pad 2 down from slot 1 to slot 0, and slot
  // 1 becomes Dead.
  scripted().Remove(pads[0]);
  tw.Step(2);
  EXPECT_EQ(LiveInputs(), 2) << "hard removal in the menu: the object is gone";
  EXPECT_EQ(Slot(0)->Card().Input.Get(), InputOf(pads[2])) << "and the slots are packed again";
  EXPECT_EQ(State(1), SelectState::Dead);
  EXPECT_FALSE(Slot(1)->Card().Input.Get());
}

namespace {

/// Devices the input system already knows when the managers start.
struct DevicesAtStart : InputRun {
  // Filled by each test before it calls Start, which is why this fixture has no SetUp of its own.
  // The world is a member of the fixture, so scripted devices can be added before the managers
  // exist.
  std::vector<Engine::InputDevice*> devices;
};

}  // namespace

TEST_F(DevicesAtStart, OnTheDesktopEveryPadKnownAtStartMakesItsOwnPlayerAndTheKeyboardWaits) {
  // A braced list is evaluated from left to right, so the positions here are also the order of
  // plugging, with the keyboard at 1 between the two pads.
  devices = {scripted().AddGamepad("Pad 1"), scripted().AddKeyboard(), scripted().AddGamepad("Pad 2")};
  Start(Porting::PlatformKind::PC);
  // Start has already stepped two frames, so the pads need no further step or press to have their
  // players.
  EXPECT_EQ(LiveInputs(), 2);
  for (auto* pad : {devices[0], devices[2]}) {
    Engine::PlayerInput* p = InputOf(pad);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->devices(), std::vector<Engine::InputDevice*>{pad});
    EXPECT_EQ(p->currentControlScheme(), "Pad");
    EXPECT_EQ(Map(p), "UI");
  }
  EXPECT_FALSE(InputOf(devices[1])) << "the keyboard joins at its first key press";
}

TEST_F(DevicesAtStart, OnThePhoneTheTouchScreenAndThePadKnownAtStartSteerOnePlayer) {
  devices = {scripted().AddTouchscreen(), scripted().AddKeyboard(), scripted().AddGamepad()};
  Start(Porting::PlatformKind::Phone);
  // The size of the list is checked rather than LiveInputs, which skips entries whose object is
  // gone and so would not show an object that was made and then dropped.
  ASSERT_EQ(im->playerInputs.size(), 1u) << "one object made, once";
  Engine::PlayerInput* p = im->playerInputs.front().Get();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->currentControlScheme(), "Any");
  // The keyboard at position 1 is left out, and the other two keep their order.
  EXPECT_EQ(p->devices(), (std::vector<Engine::InputDevice*>{devices[0], devices[2]})) << "in the input system's order";
  EXPECT_EQ(Map(p), "UI");
}

TEST_F(PhoneInput, InTheMenuTheOnlyPadLostIsAHardRemovalThatRaisesControllerLeft) {
  auto* pad = scripted().AddGamepad();
  tw.Step(1);
  tw.Create("Selection")->AddComponent<MenuSelectionStandIn>();
  Tap(pad, "start");
  ASSERT_EQ(State(0), SelectState::Awaiting);
  // The pointer is kept now because InputOf can no longer find the object once the pad is lost.
  // Afterwards it is only compared, never dereferenced.
  Engine::PlayerInput* object = InputOf(pad);
  std::vector<Engine::PlayerInput*> left;
  im->OnControllerLeft.Add(Engine::Callback<Engine::PlayerInput*>::Lambda(this, [&](Engine::PlayerInput* p) { left.push_back(p); }));
  scripted().Remove(pad);
  tw.Step(2);
  // Comparing whole lists checks the number of calls and the object passed in one go.
  EXPECT_EQ(left, std::vector<Engine::PlayerInput*>{object}) << "raised once, with the object that goes";
  EXPECT_EQ(LiveInputs(), 0);
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_FALSE(Slot(0)->Card().Input.Get());
}

TEST_F(DesktopInput, EachObjectMadeForAPadOrTheKeyboardIsAnnouncedOnUIButATestObjectIsNot) {
  std::vector<std::pair<Engine::PlayerInput*, std::string>> announced;
  // The map's name is read inside the callback, so the test proves that "UI" is already set when
  // the object is announced, not just some time later.
  im->OnMapChangedAfterSpawnInput.Add(Engine::Callback<Engine::PlayerInput*>::Lambda(
      this, [&](Engine::PlayerInput* p) { announced.emplace_back(p, Map(p)); }));
  auto* pad = scripted().AddGamepad("Pad 1");
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  Tap(keys, "space");
  Engine::PlayerInput* test = im->TestSpawnInput();
  ASSERT_TRUE(test);
  // The object's name carries its position in playerInputs, so that position is looked up instead
  // of being assumed.
  const auto at = std::find_if(im->playerInputs.begin(), im->playerInputs.end(),
                               [&](const Engine::Ref<Engine::PlayerInput>& r) { return r.Get() == test; });
  EXPECT_EQ(test->gameObject()->name(), "Test input #" + std::to_string(at - im->playerInputs.begin()));
  using Seen = std::vector<std::pair<Engine::PlayerInput*, std::string>>;
  // The pad's object is made in the step after plugging and the keyboard's at its key press, hence
  // this order. A third entry would mean the test object had been announced too.
  EXPECT_EQ(announced, (Seen{{InputOf(pad), "UI"}, {InputOf(keys), "UI"}}));
}

TEST_F(PhoneInput, OnlyTheFirstDeviceMakesAndAnnouncesTheObject) {
  std::vector<Engine::PlayerInput*> announced;
  im->OnMapChangedAfterSpawnInput.Add(
      Engine::Callback<Engine::PlayerInput*>::Lambda(this, [&](Engine::PlayerInput* p) { announced.push_back(p); }));
  // Both pads are plugged in before the same step, so the second must find the object made for the
  // first even though they arrive together.
  auto* pad = scripted().AddGamepad();
  scripted().AddGamepad();
  tw.Step(1);
  ASSERT_TRUE(InputOf(pad));
  EXPECT_EQ(announced, std::vector<Engine::PlayerInput*>{InputOf(pad)}) << "the second pad only joins it";
}
