#include "InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/input/InputDevice.h"
#include "engine/input/ScriptedInput.h"

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the input script " + path;
    return std::nullopt;
  }
  const auto& keys = Engine::Keyboard::KeyNames();
  InputScript script;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    long long frame = -1;
    std::string verb, key, rest;
    words >> frame >> verb >> key;
    const bool bad = !words || frame < 0 || (verb != "press" && verb != "release") ||
                     std::find(keys.begin(), keys.end(), key) == keys.end() || (words >> rest);
    if (bad) {
      error = "input script " + path + " line " + std::to_string(n) + ": expected 'FRAME press|release KEY', not '" +
              line + "'";
      return std::nullopt;
    }
    script.events_[frame].push_back({verb == "press", key});
  }
  return script;
}

void InputScript::Attach(Engine::World& world) {
  keyboard_ = Engine::ScriptedInput::Of(world).AddKeyboard("Scripted Keyboard");
}

void InputScript::Play(Engine::World& world, long long frame) {
  auto it = events_.find(frame);
  if (it == events_.end() || !keyboard_) return;
  auto& input = Engine::ScriptedInput::Of(world);
  for (const Event& e : it->second) {
    if (e.press) input.Press(keyboard_, e.key);
    else input.Release(keyboard_, e.key);
  }
}
