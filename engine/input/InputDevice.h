#pragma once
// Input devices. The class tells the kind (a device counts as a kind when it is of that class
// or derived from it); the layout chain tells which "<Layout>" parts of control paths match it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputControl.h"

namespace Engine {

/// Where a device came from; `product` empty means a virtual device made by the game.
struct InputDeviceDescription {
  std::string product;
  std::string manufacturer;
  std::string interfaceName;  // "SDL", "Scripted", "Virtual"
  std::string layout;         // the device's most specific layout name
};

class InputDevice {
 public:
  virtual ~InputDevice();
  InputDevice(const InputDevice&) = delete;

  int deviceId() const { return deviceId_; }
  const std::string& name() const { return name_; }
  const std::string& displayName() const { return name_; }
  const InputDeviceDescription& description() const { return description_; }
  /// The most specific layout ("Gamepad", "HID::Logitech Logitech RumblePad 2 USB").
  const std::string& layout() const { return layouts_.front(); }
  /// True when `layout` names this device's layout or one it derives from (case-insensitive).
  bool IsLayout(std::string_view layout) const;
  bool connected() const { return connected_; }
  /// Unscaled time of the last state change; 0 when never used.
  double lastUpdateTime() const { return lastUpdateTime_; }
  /// Identity used to recognise the same device coming back (empty: never reconnected).
  const std::string& identity() const { return identity_; }

  const std::vector<std::unique_ptr<InputControl>>& allControls() const { return controls_; }
  /// The control at `path` below the device ("leftStick/up"), case-insensitive; none if absent.
  InputControl* GetControl(std::string_view path) const;

  // State access for backends and the input system.
  int slotCount() const { return static_cast<int>(state_.size()); }
  float state(int slot, bool previous = false) const;
  /// Writes a control's value (vectors write both axes). Returns false for an unknown control.
  bool WriteControl(std::string_view path, float value);
  bool WriteControl(std::string_view path, Vector2 value);
  void ResetState();

 protected:
  InputDevice(std::string name, std::vector<std::string> layouts, InputDeviceDescription description);
  int AddSlot();
  InputControl* AddButton(std::string name, std::string display, std::string shortDisplay = {});
  InputControl* AddAxis(std::string name, std::string display, std::string shortDisplay = {});
  /// A stick: "name" (vector), "name/x", "name/y", and the half axes up/down/left/right.
  InputControl* AddStick(std::string name, std::string display, std::string shortDisplay);
  /// A d-pad: buttons up/down/left/right and the vector "name".
  InputControl* AddDpad(std::string name, std::string display, std::string shortDisplay);
  InputControl* AddControl(std::unique_ptr<InputControl> c);

 private:
  friend class InputSystem;
  int deviceId_ = 0;
  std::string name_;
  std::vector<std::string> layouts_;
  InputDeviceDescription description_;
  std::string identity_;
  bool connected_ = true;
  double lastUpdateTime_ = 0;
  std::vector<float> state_, previous_;
  std::vector<std::unique_ptr<InputControl>> controls_;
};

class Keyboard : public InputDevice {
 public:
  explicit Keyboard(std::string name = "Keyboard", InputDeviceDescription d = {});
  /// Every key control name, in layout order.
  static const std::vector<std::string>& KeyNames();
};

class Mouse : public InputDevice {
 public:
  explicit Mouse(std::string name = "Mouse", InputDeviceDescription d = {});
};

class Gamepad : public InputDevice {
 public:
  explicit Gamepad(std::string name = "Gamepad", InputDeviceDescription d = {},
                   std::vector<std::string> layouts = {"Gamepad"});
  /// Rumble: motor speeds 0..1 (low-frequency, high-frequency); stays on until changed or reset.
  void SetMotorSpeeds(float lowFrequency, float highFrequency);
  /// Motors off.
  void ResetHaptics() { SetMotorSpeeds(0, 0); }
  float lowFrequencyMotorSpeed() const { return low_; }
  float highFrequencyMotorSpeed() const { return high_; }
  /// Set by a backend that can rumble the real pad.
  std::function<void(float, float)> motorHook;

 private:
  float low_ = 0, high_ = 0;
};

/// The on-screen controls' gamepad: a gamepad with an empty description.
class VirtualGamepad final : public Gamepad {
 public:
  VirtualGamepad();
};

class Joystick : public InputDevice {
 public:
  /// `layout` is the specific layout ("HID::<product>"), or empty for a plain joystick.
  Joystick(std::string name, InputDeviceDescription d, std::string layout, int buttons = 12);
};

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };

/// A touch state event: one finger's id, position (pixels) and phase.
struct TouchState {
  int touchId = 0;
  Vector2 position;
  TouchPhase phase = TouchPhase::None;
};

class Touchscreen : public InputDevice {
 public:
  explicit Touchscreen(std::string name = "Touchscreen", InputDeviceDescription d = {});
  /// A release within this many seconds of the touch's start counts as a tap.
  static constexpr double kTapTime = 0.2;
  /// Applied by the input system when a queued touch event is processed.
  void ApplyTouch(const TouchState& touch, double time);
  /// Called at the start of every input update: a tap lasts one update.
  void ClearTap();
  int primaryTouchId() const { return primaryId_; }

 private:
  int primaryId_ = 0;
  double startTime_ = 0;
};

}  // namespace Engine
