/*
 * Drives input from code: it creates devices, queues control states and runs steps scheduled by
 * frame number. Device and state calls are forwarded to the input system, while scheduled steps
 * wait in steps_ until Update finds them due. The backend keeps references to its world and input
 * system, so both must outlive its use.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/scene/World.h"

namespace Engine {

ScriptedInput& ScriptedInput::Of(World& world) {
  InputSystem& input = InputSystem::Of(world);
  if (auto* s = input.GetBackend<ScriptedInput>()) return *s;
  // The constructor is private, so make_unique could not call it. The backend is handed to the
  // input system, and later calls find it there.
  return *static_cast<ScriptedInput*>(input.AddBackend(std::unique_ptr<ScriptedInput>(new ScriptedInput(world, input))));
}

template <class T>
T* ScriptedInput::Add(std::unique_ptr<T> d) {
  // The counter gives added devices distinct identities, "scripted:1", "scripted:2" and so on.
  // PlugGamepadBack passes an identity in and leaves the counter alone.
  return static_cast<T*>(system_.AddDevice(std::move(d), "scripted:" + std::to_string(nextIdentity_++)));
}

namespace {
InputDeviceDescription Scripted(const std::string& product) { return {product, "Scripted", "Scripted", {}}; }
}  // namespace

Gamepad* ScriptedInput::AddGamepad(std::string name) {
  auto d = std::make_unique<Gamepad>(name, Scripted(name));
  return Add(std::move(d));
}
Gamepad* ScriptedInput::PlugGamepadBack(const std::string& identity, std::string name) {
  return static_cast<Gamepad*>(system_.AddDevice(std::make_unique<Gamepad>(name, Scripted(name)), identity));
}
Keyboard* ScriptedInput::AddKeyboard(std::string name) { return Add(std::make_unique<Keyboard>(name, Scripted(name))); }
Mouse* ScriptedInput::AddMouse(std::string name) { return Add(std::make_unique<Mouse>(name, Scripted(name))); }
Touchscreen* ScriptedInput::AddTouchscreen(std::string name) {
  return Add(std::make_unique<Touchscreen>(name, Scripted(name)));
}
Joystick* ScriptedInput::AddJoystick(std::string name, std::string layout, int buttons) {
  return Add(std::make_unique<Joystick>(name, Scripted(name), std::move(layout), buttons));
}

void ScriptedInput::Remove(InputDevice* d) { system_.RemoveDevice(d); }
void ScriptedInput::Disconnect(InputDevice* d) { system_.SetDeviceConnected(d, false); }
void ScriptedInput::Reconnect(InputDevice* d) { system_.ReconnectDevice(d); }

void ScriptedInput::Set(InputDevice* d, std::string_view control, float value) {
  system_.QueueStateEvent(d, control, value);
}
void ScriptedInput::Set(InputDevice* d, std::string_view control, Vector2 value) {
  system_.QueueStateEvent(d, control, value);
}
void ScriptedInput::Touch(Touchscreen* s, TouchState t) { system_.QueueStateEvent(s, t); }

void ScriptedInput::At(unsigned long long frame, std::function<void(ScriptedInput&)> step) {
  steps_.push_back({frame, std::move(step)});
}

void ScriptedInput::After(unsigned long long frames, std::function<void(ScriptedInput&)> step) {
  // At frame count 10, After(0) is due at frame 11 and After(3) at frame 14.
  At(world_.time().frameCount + 1 + frames, std::move(step));
}

void ScriptedInput::Update(InputSystem&) {
  const unsigned long long frame = world_.time().frameCount;
  // steps may schedule more steps: take the due ones out first
  std::vector<Step> due;
  for (auto it = steps_.begin(); it != steps_.end();) {
    // A step whose frame has already passed still runs, at the next update.
    if (it->frame <= frame) {
      due.push_back(std::move(*it));
      it = steps_.erase(it);
    } else {
      ++it;
    }
  }
  // Due steps run in the order they were added, not sorted by frame. A step scheduled from here
  // goes into steps_ and waits for the next Update, even if its frame is already due.
  for (auto& s : due) s.fn(*this);
}

}  // namespace Engine
