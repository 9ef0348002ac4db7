// The SDL backend with SDL's virtual joysticks: hot-plug, state and removal, as a real pad would.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/platform/SdlInputBackend.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

// Attaches a virtual SDL joystick and follows it through the backend: the device appears, its
// button and axis reach the Gamepad controls, and detaching removes it. SDL calls change the
// joystick, and the following Step lets the backend pass the change on. The keyboard and mouse
// exist before the pad arrives.
TEST(SdlInputBackend, VirtualPadArrivesDrivesStateAndLeaves) {
  Log::Clear();
  std::vector<std::string> changes;  // outlives the world
  TestWorld tw;
  SdlInputBackend* backend = SdlInputBackend::Install(tw.world());
  if (!backend) GTEST_SKIP() << "SDL joystick subsystem unavailable";
  InputSystem& input = InputSystem::Of(tw.world());
  input.onDeviceChange.Add(Callback<InputDevice*, InputDeviceChange>::Lambda(
      &changes, [&](InputDevice* d, InputDeviceChange c) {
        changes.push_back((c == InputDeviceChange::Added ? "added " : c == InputDeviceChange::Removed ? "removed " : "other ") +
                          d->name());
      }));
  EXPECT_TRUE(input.GetDevice<Keyboard>());
  EXPECT_TRUE(input.GetDevice<Mouse>());
  EXPECT_TRUE(Log::Contains("Input: device added: Keyboard"));

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  tw.Step();
  Gamepad* pad = input.GetDevice<Gamepad>();
  ASSERT_TRUE(pad);
  // One entry, for the pad: keyboard and mouse are not reported to this listener.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(pad->description().product.empty());
  EXPECT_TRUE(Log::Contains("Input: device added: " + pad->description().product + " (" + pad->name() + ")"));

  // Attaching returns a device index, which SDL turns into an instance id here. The lookup by id
  // finds joysticks that are already open, so a result also shows that the backend opened the pad.
  SDL_Joystick* js = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_TRUE(js);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
  // SDL's y axis grows downwards, so -32767 has to come out as +1 in the engine.
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
  tw.Step(2);
  EXPECT_TRUE(pad->GetControl("buttonSouth")->IsPressed());
  EXPECT_NEAR(pad->GetControl("leftStick")->ReadVector2().y, 1.f, 1e-3f);
  pad->SetMotorSpeeds(0.5f, 0.5f);  // a virtual pad cannot rumble; nothing breaks
  pad->ResetHaptics();

  // Copied before the detach, because pad must not be read once the device is removed.
  const std::string name = pad->name();
  const std::string product = pad->description().product;
  SDL_JoystickDetachVirtual(index);
  tw.Step();
  EXPECT_EQ(changes.back(), "removed " + name);
  EXPECT_TRUE(Log::Contains("Input: device removed: " + product));
  EXPECT_EQ(input.GetDevice<Gamepad>(), nullptr);
}
