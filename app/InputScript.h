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
// Phases wait on the game: they run one after another from frame 0, beside the steps. A phase
// plays its steps (their `frame` and `until` counted from the phase's start) and, with a `cycle`,
// plays them again every `cycle` frames; it ends on the frame the log says its `untilLog` text or
// after `frames` frames, lets go every control its steps set, and the next phase starts on the
// next frame. A phase reads the log from the line that ended the phase before, so two lines said
// together can end two phases in turn. A phase with no steps just waits.
// A phase with a `fight` reacts to the game each frame: while an enemy lives, each device's hero
// walks the d-pad to the nearest one, turns to face it and strikes with the `attack` control
// every `every` frames (held `hold`) once within `reach` along x and `depth` across; the phase's
// steps play only while no enemy lives (to walk on to the next group).
//   {"untilLog": "section 2 completed", "fight": {"attack": "buttonSouth", "reach": 1.2},
//    "steps": [{"frame": 0, "control": "dpad/right", "hold": 20, "every": 60}]}
//   "phases": [{"untilLog": "section 0 completed", "cycle": 150, "steps": [...]},
//              {"untilLog": "section 1 (", "steps": [{"frame": 0, "control": "dpad/right", "value": 1}]},
//              {"frames": 60}]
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
  /// A phase's fight: each device's hero goes for the nearest living enemy and strikes it.
  struct Fight {
    std::string attack;     // the control that strikes; none: the phase does not fight
    float reach = 1.2f;     // along x, the distance it strikes from
    float depth = 0.3f;     // across the stage (z), how far off the enemy's line it still strikes
    long long every = 8;    // frames between strikes
    long long hold = 3;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("attack", attack);
      v.Field("reach", reach);
      v.Field("depth", depth);
      v.Field("every", every);
      v.Field("hold", hold);
    }
  };
  struct Phase {
    std::string untilLog;
    long long frames = -1;
    long long cycle = 0;
    std::vector<Step> steps;
    Fight fight;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("untilLog", untilLog);
      v.Field("frames", frames);
      v.Field("cycle", cycle);
      v.Field("steps", steps);
      v.Field("fight", fight);
    }
  };
  std::vector<std::string> devices;
  std::vector<Step> steps;
  std::vector<Phase> phases;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("devices", devices);
    v.Field("steps", steps);
    v.Field("phases", phases);
  }

  /// Reads `path`; false with `error` set when it cannot be read or is not a script.
  [[nodiscard]] static bool Load(const std::string& path, InputScript& out, std::string& error);
  /// Plugs the devices into `world`'s scripted backend and queues every step, to run until
  /// `lastFrame` (a repeating step with no `until` stops there); false with `error` set when a
  /// step names a control its device does not have.
  [[nodiscard]] bool Install(Engine::World& world, long long lastFrame, std::string& error) const;
};
