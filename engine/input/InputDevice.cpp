/*
 * Keeps device state as floats in numbered slots and gives named controls that read and write
 * them. A control is a view on slots: a stick's halves and axes share the stick's two slots, so
 * writing one changes what the others read. Reads go from InputControl through `source` to
 * InputDevice::state; writes go by control name through WriteControl. The device kinds at the end
 * build their controls in their constructors from the Add functions, which hand out the slots.
 */
#include "engine/input/InputDevice.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/input/ControlPath.h"

namespace Engine {

// ---- controls ----------------------------------------------------------------------------

float InputControl::ReadFloat(bool previous) const {
  const InputDevice& d = *device;
  switch (source) {
    case Source::Direct: return d.state(slots[0], previous);
    // Each half shows only its own direction as a positive number. With y at -0.7, "up" reads 0
    // and "down" reads 0.7.
    case Source::HalfPositive: return std::max(0.f, d.state(slots[0], previous));
    case Source::HalfNegative: return std::max(0.f, -d.state(slots[0], previous));
    case Source::Stick:
    // ReadFloat and ReadVector2 call each other, but never in a circle: sticks and d-pads are read
    // there directly, and only the other sources come back here.
    case Source::Dpad: return ReadVector2(previous).magnitude();
    case Source::AnyOf: {
      // The strongest of the listed slots counts, regardless of sign; an empty list reads 0.
      float m = 0;
      for (int s : anyOf) m = std::max(m, std::fabs(d.state(s, previous)));
      return m;
    }
  }
  return 0;
}

Vector2 InputControl::ReadVector2(bool previous) const {
  const InputDevice& d = *device;
  switch (source) {
    case Source::Stick: return {d.state(slots[0], previous), d.state(slots[1], previous)};
    case Source::Dpad:
      // slots: up, down, left, right
      return {d.state(slots[3], previous) - d.state(slots[2], previous),
              d.state(slots[0], previous) - d.state(slots[1], previous)};
    // Controls without two components put their value in x.
    default: return {ReadFloat(previous), 0};
  }
}

// The sign is dropped, so an axis at -0.8 counts as pushed by 0.8 and passes a press point of 0.5.
float InputControl::Magnitude(bool previous) const {
  if (type == ControlType::Vector2) return ReadVector2(previous).magnitude();
  return std::fabs(ReadFloat(previous));
}

std::string InputControl::path() const { return "<" + device->layout() + ">/" + name; }

// ---- device ------------------------------------------------------------------------------

InputDevice::InputDevice(std::string name, std::vector<std::string> layouts, InputDeviceDescription description)
    : name_(std::move(name)), layouts_(std::move(layouts)), description_(std::move(description)) {
  // Must come before the next line, which takes the first layout. That first entry also names the
  // device's layout in its description when none was given.
  if (layouts_.empty()) layouts_.push_back("Device");
  if (description_.layout.empty()) description_.layout = layouts_.front();
}

InputDevice::~InputDevice() = default;

// All listed layouts count, so a mouse answers to "Mouse" and to "Pointer".
bool InputDevice::IsLayout(std::string_view layout) const {
  return std::any_of(layouts_.begin(), layouts_.end(), [&](const std::string& l) { return EqualsIgnoreCase(l, layout); });
}

// Names are compared whole, ignoring case: "leftStick/up" is one control's name, not a walk from
// parent to child. Null when the device has no such control.
InputControl* InputDevice::GetControl(std::string_view path) const {
  for (auto& c : controls_)
    if (EqualsIgnoreCase(c->name, path)) return c.get();
  return nullptr;
}

float InputDevice::state(int slot, bool previous) const {
  // Unused slots are -1 and read as 0 instead of indexing outside the vectors.
  if (slot < 0 || slot >= static_cast<int>(state_.size())) return 0;
  return previous ? previous_[slot] : state_[slot];
}

// Writes through to the slot behind the control, with no further range check: a control with one
// of the writable sources must have got its slots from AddSlot. False when the name is unknown or
// the control has no slot of its own to write.
bool InputDevice::WriteControl(std::string_view path, float value) {
  InputControl* c = GetControl(path);
  if (!c) return false;
  switch (c->source) {
    case InputControl::Source::Direct: state_[c->slots[0]] = value; return true;
    case InputControl::Source::HalfPositive: state_[c->slots[0]] = std::max(0.f, value); return true;
    // Stored with the sign turned, to match ReadFloat: writing 0.7 to "leftStick/down" sets y to
    // -0.7. Writing 0 centers the whole axis, which releases "up" as well.
    case InputControl::Source::HalfNegative: state_[c->slots[0]] = -std::max(0.f, value); return true;
    // A single number sets x and clears y.
    case InputControl::Source::Stick: return WriteControl(path, Vector2{value, 0});
    case InputControl::Source::Dpad: return WriteControl(path, Vector2{value, 0});
    case InputControl::Source::AnyOf: return false;
  }
  return false;
}

bool InputDevice::WriteControl(std::string_view path, Vector2 v) {
  InputControl* c = GetControl(path);
  if (!c) return false;
  if (c->source == InputControl::Source::Stick) {
    state_[c->slots[0]] = v.x;
    state_[c->slots[1]] = v.y;
    return true;
  }
  if (c->source == InputControl::Source::Dpad) {
    // Each direction becomes fully on or off past half way: (0.6, -0.3) presses only right, and
    // exactly 0.5 presses nothing. Opposite directions can't both end up on, as one component
    // decides both.
    state_[c->slots[0]] = v.y > 0.5f ? 1.f : 0.f;
    state_[c->slots[1]] = v.y < -0.5f ? 1.f : 0.f;
    state_[c->slots[2]] = v.x < -0.5f ? 1.f : 0.f;
    state_[c->slots[3]] = v.x > 0.5f ? 1.f : 0.f;
    return true;
  }
  // Other controls take x alone. Sticks and d-pads were handled above, so the float overload
  // cannot call back here.
  return WriteControl(path, v.x);
}

// Clears current values only. Last update's values stay, so a button that was held still reads as
// pressed with `previous`.
void InputDevice::ResetState() {
  std::fill(state_.begin(), state_.end(), 0.f);
}

// Both vectors grow together, so one index is valid for current and previous values. Slots are
// never removed, and numbers stored in controls stay good.
int InputDevice::AddSlot() {
  state_.push_back(0);
  previous_.push_back(0);
  return static_cast<int>(state_.size()) - 1;
}

InputControl* InputDevice::AddControl(std::unique_ptr<InputControl> c) {
  c->device = this;
  // Missing texts fall back in order: the display name comes from the control's name, then the
  // short one from the display name, so this line must run first.
  if (c->displayName.empty()) c->displayName = HumanizeControlName(c->name);
  if (c->shortDisplayName.empty()) c->shortDisplayName = c->displayName;
  // The device owns its controls by pointer, so addresses handed out stay valid as more are added.
  // Duplicate names are not refused; GetControl returns the first.
  controls_.push_back(std::move(c));
  return controls_.back().get();
}

InputControl* InputDevice::AddButton(std::string name, std::string display, std::string shortDisplay) {
  auto c = std::make_unique<InputControl>();
  c->name = std::move(name);
  c->displayName = std::move(display);
  c->shortDisplayName = std::move(shortDisplay);
  c->type = ControlType::Button;
  c->slots[0] = AddSlot();
  return AddControl(std::move(c));
}

InputControl* InputDevice::AddAxis(std::string name, std::string display, std::string shortDisplay) {
  InputControl* c = AddButton(std::move(name), std::move(display), std::move(shortDisplay));
  // An axis is stored just like a button, in one slot read directly; only the type differs.
  c->type = ControlType::Axis;
  return c;
}

// Creates one vector control and six parts over just two slots. The names are copied rather than
// moved because the parts below are built from them.
InputControl* InputDevice::AddStick(std::string name, std::string display, std::string shortDisplay) {
  const int sx = AddSlot(), sy = AddSlot();
  auto v = std::make_unique<InputControl>();
  v->name = name;
  v->displayName = display;
  v->shortDisplayName = shortDisplay;
  v->type = ControlType::Vector2;
  v->source = InputControl::Source::Stick;
  v->slots[0] = sx;
  v->slots[1] = sy;
  InputControl* head = AddControl(std::move(v));
  // Builds a child such as "leftStick/up", shown as "Left Stick Up" or "LS Up", on a slot that
  // already exists.
  auto part = [&](const char* sub, const char* subDisplay, InputControl::Source src, int slot, ControlType t) {
    auto c = std::make_unique<InputControl>();
    c->name = name + "/" + sub;
    c->displayName = display + " " + subDisplay;
    c->shortDisplayName = shortDisplay + " " + subDisplay;
    c->type = t;
    c->source = src;
    c->slots[0] = slot;
    AddControl(std::move(c));
  };
  part("x", "X", InputControl::Source::Direct, sx, ControlType::Axis);
  part("y", "Y", InputControl::Source::Direct, sy, ControlType::Axis);
  // Up and down read the same slot from opposite sides, as do left and right, so at most one of
  // each pair is above 0.
  part("up", "Up", InputControl::Source::HalfPositive, sy, ControlType::Button);
  part("down", "Down", InputControl::Source::HalfNegative, sy, ControlType::Button);
  part("left", "Left", InputControl::Source::HalfNegative, sx, ControlType::Button);
  part("right", "Right", InputControl::Source::HalfPositive, sx, ControlType::Button);
  return head;
}

// The reverse of a stick: four buttons each own a slot, and the vector is computed from them. The
// order up, down, left, right is the one ReadVector2 and WriteControl index by.
InputControl* InputDevice::AddDpad(std::string name, std::string display, std::string shortDisplay) {
  int s[4];
  const char* subs[4] = {"up", "down", "left", "right"};
  const char* subDisplay[4] = {"Up", "Down", "Left", "Right"};
  for (int i = 0; i < 4; ++i) {
    auto c = std::make_unique<InputControl>();
    c->name = name + "/" + subs[i];
    c->displayName = display + " " + subDisplay[i];
    c->shortDisplayName = shortDisplay + " " + subDisplay[i];
    s[i] = c->slots[0] = AddSlot();
    AddControl(std::move(c));
  }
  auto v = std::make_unique<InputControl>();
  // The texts can be moved now, since the loop above was the last to need them.
  v->name = std::move(name);
  v->displayName = std::move(display);
  v->shortDisplayName = std::move(shortDisplay);
  v->type = ControlType::Vector2;
  v->source = InputControl::Source::Dpad;
  for (int i = 0; i < 4; ++i) v->slots[i] = s[i];
  return AddControl(std::move(v));
}

// ---- kinds -------------------------------------------------------------------------------

const std::vector<std::string>& Keyboard::KeyNames() {
  // Built on the first call and shared by all keyboards afterwards.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    // Makes one-character names, "a" to "z" and then "0" to "9".
    for (char c = 'a'; c <= 'z'; ++c) n.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
    for (int i = 1; i <= 12; ++i) n.push_back(fmt::format("f{}", i));
    for (const char* k : {"space", "enter", "tab", "backquote", "quote", "semicolon", "comma", "period", "slash",
                          "backslash", "leftBracket", "rightBracket", "minus", "equals", "leftArrow", "rightArrow",
                          "upArrow", "downArrow", "escape", "backspace", "leftShift", "rightShift", "leftCtrl",
                          "rightCtrl", "leftAlt", "rightAlt", "delete", "home", "end", "pageUp", "pageDown", "insert",
                          "numpadEnter", "numpad0", "numpad1", "numpad2", "numpad3", "numpad4", "numpad5", "numpad6",
                          "numpad7", "numpad8", "numpad9"})
      n.emplace_back(k);
    return n;
  }();
  return names;
}

Keyboard::Keyboard(std::string name, InputDeviceDescription d) : InputDevice(std::move(name), {"Keyboard"}, std::move(d)) {
  std::vector<int> keys;
  for (auto& k : KeyNames()) {
    InputControl* c = AddButton(k, ControlDisplayName(k, false), ControlDisplayName(k, true));
    // Each key's slot is collected as it is made, so "anyKey" can only be added after the loop. It
    // reads those slots and has none itself, which is why writing to it returns false.
    keys.push_back(c->slots[0]);
  }
  auto any = std::make_unique<InputControl>();
  any->name = "anyKey";
  any->displayName = any->shortDisplayName = "Any Key";
  any->source = InputControl::Source::AnyOf;
  any->anyOf = keys;
  any->synthetic = true;
  AddControl(std::move(any));
}

Mouse::Mouse(std::string name, InputDeviceDescription d) : InputDevice(std::move(name), {"Mouse", "Pointer"}, std::move(d)) {
  AddButton("leftButton", "Left Button", "LMB");
  AddButton("rightButton", "Right Button", "RMB");
  AddButton("middleButton", "Middle Button", "MMB");
  // Position and scroll are built as sticks, so they also get parts, such as "scroll/up", that can
  // be used like buttons.
  AddStick("position", "Position", "Pos");
  AddStick("scroll", "Scroll", "Scroll");
}

Gamepad::Gamepad(std::string name, InputDeviceDescription d, std::vector<std::string> layouts)
    : InputDevice(std::move(name), std::move(layouts), std::move(d)) {
  for (const char* b : {"buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder",
                        "start", "select", "leftStickPress", "rightStickPress"})
    AddButton(b, ControlDisplayName(b, false), ControlDisplayName(b, true));
  // Triggers are axes and not buttons, but Magnitude lets both be tested with IsPressed.
  AddAxis("leftTrigger", "Left Trigger", "LT");
  AddAxis("rightTrigger", "Right Trigger", "RT");
  AddStick("leftStick", "Left Stick", "LS");
  AddStick("rightStick", "Right Stick", "RS");
  AddDpad("dpad", "D-Pad", "D-Pad");
}

void Gamepad::SetMotorSpeeds(float lowFrequency, float highFrequency) {
  // Out-of-range speeds are clamped, so 1.5 becomes 1. The values are stored before the hook runs,
  // and also when no hook is set.
  low_ = std::clamp(lowFrequency, 0.f, 1.f);
  high_ = std::clamp(highFrequency, 0.f, 1.f);
  if (motorHook) motorHook(low_, high_);
}

VirtualGamepad::VirtualGamepad() : Gamepad("OnScreenGamepad", InputDeviceDescription{{}, {}, "Virtual", "Gamepad"}) {}

Joystick::Joystick(std::string name, InputDeviceDescription d, std::string layout, int buttons)
    : InputDevice(std::move(name),
                  layout.empty() ? std::vector<std::string>{"Joystick", "HID"}
                                 : std::vector<std::string>{std::move(layout), "Joystick", "HID"},
                  std::move(d)) {
  AddButton("trigger", "Trigger", "Trigger");
  // The count includes the trigger as button 1: 4 gives the trigger and button2 to button4. Any
  // count below 2 still gives button2.
  for (int i = 2; i <= std::max(2, buttons); ++i)
    AddButton(fmt::format("button{}", i), fmt::format("Button {}", i), fmt::format("B{}", i));
  AddStick("stick", "Stick", "Stick");
  AddDpad("hat", "Hat", "Hat");
}

Touchscreen::Touchscreen(std::string name, InputDeviceDescription d)
    : InputDevice(std::move(name), {"Touchscreen", "Pointer"}, std::move(d)) {
  AddButton("primaryTouch/press", "Primary Touch Press", "Touch");
  AddButton("primaryTouch/tap", "Primary Touch Tap", "Tap");
  AddStick("primaryTouch/position", "Primary Touch Position", "Touch Pos");
  AddAxis("primaryTouch/touchId", "Primary Touch Id", "Touch Id");
  // These two have slots of their own apart from the primaryTouch ones, so ApplyTouch has to write
  // both sets.
  AddButton("press", "Press", "Press");
  AddStick("position", "Position", "Pos");
}

void Touchscreen::ApplyTouch(const TouchState& t, double time) {
  // Phases other than these three release the press.
  const bool down = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
  // Remembers the id that later events are checked against and the time a tap is measured from.
  if (t.phase == TouchPhase::Began) {
    primaryId_ = t.touchId;
    startTime_ = time;
  } else if (t.touchId != primaryId_) {
    return;  // only the primary touch drives the controls
  }
  WriteControl("primaryTouch/position", t.position);
  WriteControl("position", t.position);
  WriteControl("primaryTouch/touchId", static_cast<float>(t.touchId));
  WriteControl("primaryTouch/press", down ? 1.f : 0.f);
  WriteControl("press", down ? 1.f : 0.f);
  // A tap is a touch that ended, not one broken off, within kTapTime inclusive. The tiny margin
  // keeps rounding in the subtraction from failing a touch of exactly that length.
  if (t.phase == TouchPhase::Ended && time - startTime_ <= kTapTime + 1e-9) WriteControl("primaryTouch/tap", 1.f);
}

// ApplyTouch only ever raises the tap, so it reads as pressed until this is called or the state is
// reset.
void Touchscreen::ClearTap() { WriteControl("primaryTouch/tap", 0.f); }

}  // namespace Engine
