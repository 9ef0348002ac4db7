#include "InputScript.h"

#include <algorithm>
#include <memory>

#include "engine/input/InputDevice.h"
#include "engine/input/ScriptedInput.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
  InputScript script;
  const size_t errors = Engine::Serialization::ReadFile(
      path, path, [&](Engine::FieldVisitor& v) { Engine::Visit(v, script); });
  for (const std::string& d : script.devices)
    if (d != "gamepad" && d != "keyboard") {
      error = "--input-script " + path + ": a device is \"gamepad\" or \"keyboard\", not \"" + d + "\"";
      return false;
    }
  for (const Step& s : script.steps)
    if (s.device < -1 || s.device >= static_cast<int>(script.devices.size()) || s.control.empty() || s.frame < 0 ||
        s.every < 0 || s.hold < 0) {
      error = "--input-script " + path + ": a step names a device of the file, a control and frames from 0";
      return false;
    }
  if (errors > 0) {
    error = "--input-script " + path + " could not be read (see the error above)";
    return false;
  }
  out = std::move(script);
  return true;
}

bool InputScript::Install(Engine::World& world, long long lastFrame, std::string& error) const {
  auto& input = Engine::ScriptedInput::Of(world);
  auto plugged = std::make_shared<std::vector<Engine::InputDevice*>>();
  for (const std::string& d : devices)
    plugged->push_back(d == "gamepad" ? static_cast<Engine::InputDevice*>(input.AddGamepad())
                                      : static_cast<Engine::InputDevice*>(input.AddKeyboard()));
  // A misspelt control would be dropped without a word and the run would play something else.
  for (const Step& s : steps)
    for (size_t i = 0; i < plugged->size(); ++i)
      if ((s.device < 0 || static_cast<size_t>(s.device) == i) && !(*plugged)[i]->GetControl(s.control)) {
        error = "--input-script: a " + devices[i] + " has no control \"" + s.control + "\" (step at frame " +
                std::to_string(s.frame) + ")";
        return false;
      }
  for (const Step& s : steps) {
    const long long end = s.every > 0 ? (s.until >= 0 ? std::min(s.until, lastFrame) : lastFrame) : s.frame;
    for (long long f = s.frame; f <= end; f += s.every > 0 ? s.every : end + 1) {
      auto set = [plugged, s](float value) {
        return [plugged, s, value](Engine::ScriptedInput& in) {
          for (size_t i = 0; i < plugged->size(); ++i)
            if (s.device < 0 || static_cast<size_t>(s.device) == i) in.Set((*plugged)[i], s.control, value);
        };
      };
      input.At(static_cast<unsigned long long>(f), set(s.value));
      if (s.hold > 0) input.At(static_cast<unsigned long long>(f + s.hold), set(0));
    }
  }
  return true;
}
