#pragma once
// One addressable control of a device ("buttonSouth", "leftStick", "leftStick/up", "dpad").
// Controls read the device's state; derived controls (stick halves, d-pad vector, any key)
// compute their value from other state slots. Owned by the device; do not keep across removal.
#include <string>
#include <vector>

#include "engine/math/Vector2.h"

namespace Engine {

class InputDevice;

enum class ControlType { Button, Axis, Vector2 };

class InputControl {
 public:
  enum class Source { Direct, HalfPositive, HalfNegative, Stick, Dpad, AnyOf };

  std::string name;              // path below the device, e.g. "leftStick/up"
  std::string displayName;       // long form, "Left Stick Up"
  std::string shortDisplayName;  // short form, "LS Up"
  ControlType type = ControlType::Button;
  Source source = Source::Direct;
  int slots[4] = {-1, -1, -1, -1};  // state slots read by `source`
  std::vector<int> anyOf;           // for AnyOf
  bool synthetic = false;           // stands for other controls (any key): never picked by rebinding
  InputDevice* device = nullptr;

  /// Value as a float (vector controls give their length); `previous` reads last update's state.
  float ReadFloat(bool previous = false) const;
  Vector2 ReadVector2(bool previous = false) const;
  /// How far the control is pushed: |value| for axes and buttons, length for vectors.
  float Magnitude(bool previous = false) const;
  bool IsPressed(float pressPoint = 0.5f, bool previous = false) const { return Magnitude(previous) >= pressPoint; }
  bool IsTopLevel() const { return name.find('/') == std::string::npos; }
  /// "<Layout>/name" with the device's own layout.
  std::string path() const;
};

}  // namespace Engine
