#include "InputScript.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/input/InputDevice.h"
#include "engine/input/ScriptedInput.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"
#include "engine/scene/World.h"

namespace {
using Devices = std::vector<Engine::InputDevice*>;

void SetOn(Engine::ScriptedInput& in, const Devices& plugged, const InputScript::Step& s, float value) {
  for (size_t i = 0; i < plugged.size(); ++i)
    if (s.device < 0 || static_cast<size_t>(s.device) == i) in.Set(plugged[i], s.control, value);
}

// Plays the phases one after another, looking at the log once a frame.
struct PhaseRunner {
  std::vector<InputScript::Phase> phases;
  Devices plugged;
  Engine::World* world = nullptr;
  size_t phase = 0;
  unsigned long long start = 0;  // the frame the phase began on
  size_t seen = 0;          // log entries looked at so far
  std::string lastSeen;     // the text of the last of them, to find the place again after trimming
  std::vector<std::pair<unsigned long long, const InputScript::Step*>> releases;

  // Whether the log said `text` since the last look; the lines after it are left for the next
  // phase. The log keeps a bounded count of lines and drops the older half when full, so the
  // place reached is found again by its text.
  bool Said(const std::string& text) {
    const auto& entries = Engine::Log::Entries();
    size_t from = seen;
    if (from > entries.size() || (from > 0 && entries[from - 1].text != lastSeen)) {
      from = 0;
      for (size_t i = std::min(seen, entries.size()); i > 0; --i)
        if (entries[i - 1].text == lastSeen) {
          from = i;
          break;
        }
    }
    size_t i = from;
    while (i < entries.size() && entries[i].text.find(text) == std::string::npos) ++i;
    SeenUpTo(std::min(i + 1, entries.size()));
    return i < entries.size();
  }
  void SeenUpTo(size_t count) {
    const auto& entries = Engine::Log::Entries();
    seen = count;
    lastSeen = count > 0 ? entries[count - 1].text : std::string();
  }

  // False once the last phase has ended.
  bool Tick(Engine::ScriptedInput& in) {
    const unsigned long long frame = world->time().frameCount;
    if (frame < start) return true;
    const InputScript::Phase& p = phases[phase];
    const long long t = static_cast<long long>(frame - start);
    const bool said = !p.untilLog.empty() && Said(p.untilLog);
    if (said || (p.frames >= 0 && t >= p.frames)) {
      if (!said) SeenUpTo(Engine::Log::Entries().size());
      for (const InputScript::Step& s : p.steps) SetOn(in, plugged, s, 0);
      releases.clear();
      start = frame + 1;
      return ++phase < phases.size();
    }
    for (auto it = releases.begin(); it != releases.end();)
      if (it->first <= frame) {
        SetOn(in, plugged, *it->second, 0);
        it = releases.erase(it);
      } else {
        ++it;
      }
    const long long at = p.cycle > 0 ? t % p.cycle : t;
    for (const InputScript::Step& s : p.steps) {
      const bool due = at == s.frame || (s.every > 0 && at > s.frame && (at - s.frame) % s.every == 0 &&
                                         (s.until < 0 || at <= s.until));
      if (!due) continue;
      SetOn(in, plugged, s, s.value);
      if (s.hold > 0) releases.emplace_back(frame + static_cast<unsigned long long>(s.hold), &s);
    }
    return true;
  }
};

void Run(const std::shared_ptr<PhaseRunner>& runner, Engine::ScriptedInput& in) {
  if (runner->Tick(in)) in.After(0, [runner](Engine::ScriptedInput& next) { Run(runner, next); });
}
}  // namespace

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
  InputScript script;
  const size_t errors = Engine::Serialization::ReadFile(
      path, path, [&](Engine::FieldVisitor& v) { Engine::Visit(v, script); });
  for (const std::string& d : script.devices)
    if (d != "gamepad" && d != "keyboard") {
      error = "--input-script " + path + ": a device is \"gamepad\" or \"keyboard\", not \"" + d + "\"";
      return false;
    }
  auto badStep = [&](const Step& s) {
    return s.device < -1 || s.device >= static_cast<int>(script.devices.size()) || s.control.empty() || s.frame < 0 ||
           s.every < 0 || s.hold < 0;
  };
  bool bad = std::any_of(script.steps.begin(), script.steps.end(), badStep);
  for (const Phase& p : script.phases) bad = bad || std::any_of(p.steps.begin(), p.steps.end(), badStep);
  if (bad) {
    error = "--input-script " + path + ": a step names a device of the file, a control and frames from 0";
    return false;
  }
  for (const Phase& p : script.phases)
    if ((p.untilLog.empty() && p.frames < 0) || p.cycle < 0) {
      error = "--input-script " + path + ": a phase ends on an \"untilLog\" text or after \"frames\", and its "
              "\"cycle\" is 0 or more frames";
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
  std::vector<const Step*> all;
  for (const Step& s : steps) all.push_back(&s);
  for (const Phase& p : phases)
    for (const Step& s : p.steps) all.push_back(&s);
  for (const Step* s : all)
    for (size_t i = 0; i < plugged->size(); ++i)
      if ((s->device < 0 || static_cast<size_t>(s->device) == i) && !(*plugged)[i]->GetControl(s->control)) {
        error = "--input-script: a " + devices[i] + " has no control \"" + s->control + "\" (step at frame " +
                std::to_string(s->frame) + ")";
        return false;
      }
  if (!phases.empty()) {
    auto runner = std::make_shared<PhaseRunner>();
    runner->phases = phases;
    runner->plugged = *plugged;
    runner->world = &world;
    runner->start = world.time().frameCount;
    runner->SeenUpTo(Engine::Log::Entries().size());
    input.At(0, [runner](Engine::ScriptedInput& in) { Run(runner, in); });
  }
  for (const Step& s : steps) {
    const long long end = s.every > 0 ? (s.until >= 0 ? std::min(s.until, lastFrame) : lastFrame) : s.frame;
    for (long long f = s.frame; f <= end; f += s.every > 0 ? s.every : end + 1) {
      auto set = [plugged, s](float value) {
        return [plugged, s, value](Engine::ScriptedInput& in) { SetOn(in, *plugged, s, value); };
      };
      input.At(static_cast<unsigned long long>(f), set(s.value));
      if (s.hold > 0) input.At(static_cast<unsigned long long>(f + s.hold), set(0));
    }
  }
  return true;
}
