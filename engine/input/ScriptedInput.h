#pragma once
// The scripted backend: tests and headless demos add, remove and reconnect devices and set
// control states, at once or at a given frame, exactly as a player's devices would.
// Writes go through the input system's queue and take effect at the next input update.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputDevice.h"

namespace Engine {

class World;
class InputSystem;

class ScriptedInput final : public InputBackend {
 public:
  /// The scripted backend of `world` (and its input system), added on first use.
  static ScriptedInput& Of(World& world);

  Gamepad* AddGamepad(std::string name = "Scripted Gamepad");
  /// The same physical pad plugged in again after it was removed (and maybe forgotten): it
  /// keeps `identity`, as a real pad keeps its serial.
  Gamepad* PlugGamepadBack(const std::string& identity, std::string name = "Scripted Gamepad");
  Keyboard* AddKeyboard(std::string name = "Scripted Keyboard");
  Mouse* AddMouse(std::string name = "Scripted Mouse");
  Touchscreen* AddTouchscreen(std::string name = "Scripted Touchscreen");
  /// `layout` like "HID::Logitech Logitech RumblePad 2 USB"; empty for a plain joystick.
  Joystick* AddJoystick(std::string name, std::string layout = {}, int buttons = 12);
  /// Unplugs: Removed; the device can come back with Reconnect.
  void Remove(InputDevice* device);
  /// Loses the connection but stays known: Disconnected.
  void Disconnect(InputDevice* device);
  /// The same device comes back: Reconnected.
  void Reconnect(InputDevice* device);

  void Set(InputDevice* device, std::string_view control, float value);
  void Set(InputDevice* device, std::string_view control, Vector2 value);
  void Press(InputDevice* device, std::string_view control) { Set(device, control, 1.f); }
  void Release(InputDevice* device, std::string_view control) { Set(device, control, 0.f); }
  void Touch(Touchscreen* screen, TouchState touch);

  /// Runs `step` at the input update of frame `frame` (the world's frame count).
  void At(unsigned long long frame, std::function<void(ScriptedInput&)> step);
  /// Runs `step` `frames` frames from now (0: the next frame).
  void After(unsigned long long frames, std::function<void(ScriptedInput&)> step);

  void Update(InputSystem& system) override;

 private:
  explicit ScriptedInput(World& world, InputSystem& system) : world_(world), system_(system) {}
  template <class T>
  T* Add(std::unique_ptr<T> d);
  World& world_;
  InputSystem& system_;
  struct Step {
    unsigned long long frame;
    std::function<void(ScriptedInput&)> fn;
  };
  std::vector<Step> steps_;
  int nextIdentity_ = 1;
};

}  // namespace Engine
