#pragma once
// A control scheme: a binding group and the devices it needs. A scheme needs every required
// device; optional ones may be missing; a scheme of only optional devices needs one of them.
#include <string>
#include <vector>

namespace Engine {

class InputDevice;

struct InputControlScheme {
  struct DeviceRequirement {
    std::string devicePath;  // "<Gamepad>"
    bool isOptional = false;
    bool isOR = false;
  };
  std::string name;
  std::string bindingGroup;
  std::vector<DeviceRequirement> devices;

  bool SupportsDevice(const InputDevice& device) const;
  /// Picks one device per requirement from `available`, in order; `ok` tells whether the
  /// scheme is satisfied.
  std::vector<InputDevice*> PickDevicesFrom(const std::vector<InputDevice*>& available, bool& ok) const;
};

}  // namespace Engine
