#pragma once
// `--input-script FILE`: scripted gamepads and keyboards for replayable runs and bug reports, one
// player per device. The file names the devices to plug in and the control values to set, by
// frame; a step may repeat (`every` frames, up to `until`) and may be a tap (let go after `hold`
// frames). A value of 0 lets a control go.
//   {"devices": ["gamepad", "keyboard"],
//    "steps": [{"frame": 60, "device": -1, "control": "dpad/right", "value": 1},
//              {"frame": 60, "device": 0, "control": "buttonSouth", "every": 12, "hold": 3},
//              {"frame": 90, "device": 1, "control": "rightArrow", "hold": 30}]}
// A device of -1 is every device of the file; controls are the devices' own names (a gamepad's
// buttonSouth, dpad/left, leftStick/x; a keyboard's a, space, rightArrow).
#include <string>
#include <vector>

#include "engine/serialization/FieldVisitor.h"

namespace Engine {
class World;
}

struct InputScript {
  struct Step {
    long long frame = 0;
    int device = -1;
    std::string control;
    float value = 1;
    long long every = 0;
    long long until = -1;
    long long hold = 0;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("frame", frame);
      v.Field("device", device);
      v.Field("control", control);
      v.Field("value", value);
      v.Field("every", every);
      v.Field("until", until);
      v.Field("hold", hold);
    }
  };
  std::vector<std::string> devices;
  std::vector<Step> steps;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("devices", devices);
    v.Field("steps", steps);
  }

  /// Reads `path`; false with `error` set when it cannot be read or is not a script.
  [[nodiscard]] static bool Load(const std::string& path, InputScript& out, std::string& error);
  /// Plugs the devices into `world`'s scripted backend and queues every step, to run until
  /// `lastFrame` (a repeating step with no `until` stops there); false with `error` set when a
  /// step names a control its device does not have.
  [[nodiscard]] bool Install(Engine::World& world, long long lastFrame, std::string& error) const;
};
