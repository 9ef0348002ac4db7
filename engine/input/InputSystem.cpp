/*
 * Feeds device state to action maps once per frame and keeps the books on which devices exist. An
 * update first saves each connected device's state as the previous one, then lets the backends run
 * and applies the queued events, and only then offers the new presses to any-button callbacks,
 * rebinding operations and action maps, in that order. Owned devices sit in either the connected
 * or the disconnected list, both holding raw pointers. Losing or regaining a device raises the
 * version, tells the players and then the listeners.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/PlayerInput.h"
#include "engine/input/RebindingOperation.h"
#include "engine/scene/World.h"

namespace Engine {

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
  // Assets and operations may outlive the world: cut their links to it.
  for (InputActionMap* m : maps_) m->system_ = nullptr;
  for (RebindingOperation* r : rebinds_) r->system_ = nullptr;
  // Destroys the backends while the other members still exist, before the implicit member
  // destruction starts.
  backends_.clear();
}

InputSystem& InputSystem::Of(World& world) {
  if (auto* s = world.GetSystem<InputSystem>()) return *s;
  return *world.AddSystem<InputSystem>();
}

InputSystem* InputSystem::Current() {
  World* w = World::Current();
  return w ? &Of(*w) : nullptr;
}

void InputSystem::EarlyUpdate(World& world) {
  // Set before anything else because touches and last-use times in this update are stamped with
  // it.
  now_ = world.time().unscaledTime;
  ++updateCount_;
  for (InputDevice* d : devices_) {
    // Must precede the backends and events: a press is found by comparing the two states, so
    // copying later would hide it.
    d->previous_ = d->state_;
    if (auto* t = dynamic_cast<Touchscreen*>(d)) t->ClearTap();
  }
  for (auto& b : backends_) b->Update(*this);
  ApplyEvents();
  // Catches state written directly into a device instead of through an event. A value that changed
  // and returned within the update is not noticed here.
  for (InputDevice* d : devices_)
    if (d->state_ != d->previous_) Touch(d);
  CheckAnyButton();

  // An operation may leave the list during its own update or another's, so the loop walks a copy
  // and checks membership before each call.
  auto rebinds = rebinds_;
  for (RebindingOperation* r : rebinds)
    if (std::find(rebinds_.begin(), rebinds_.end(), r) != rebinds_.end()) r->Update(*this);

  // Callbacks may enable, disable or destroy maps: walk a snapshot and skip the ones gone.
  auto maps = maps_;
  for (InputActionMap* m : maps)
    if (std::find(maps_.begin(), maps_.end(), m) != maps_.end()) m->Update(now_, updateCount_);
}

InputDevice* InputSystem::AddDevice(std::unique_ptr<InputDevice> device, std::string identity) {
  if (!device) return nullptr;
  if (!identity.empty()) {
    for (InputDevice* d : disconnected_) {
      if (d->identity_ != identity) continue;
      // This erases from the list being walked, so the loop has to be left at once. The device
      // keeps its old id, and the one passed in is destroyed on return.
      ReconnectDevice(d);
      return d;
    }
  }
  InputDevice* d = device.get();
  d->deviceId_ = nextDeviceId_++;
  d->identity_ = std::move(identity);
  d->connected_ = true;
  owned_.push_back(std::move(device));
  devices_.push_back(d);
  ++devicesVersion_;
  Notify(d, InputDeviceChange::Added);
  return d;
}

void InputSystem::RemoveDevice(InputDevice* device) {
  auto it = std::find(devices_.begin(), devices_.end(), device);
  // A device that is already disconnected can still be removed; it is then not listed a second
  // time.
  const bool wasDisconnected = std::find(disconnected_.begin(), disconnected_.end(), device) != disconnected_.end();
  if (it == devices_.end() && !wasDisconnected) return;
  if (it != devices_.end()) devices_.erase(it);
  device->connected_ = false;
  device->ResetState();
  // Making both states equal leaves no change between them that could read as a release.
  device->previous_ = device->state_;
  if (device == virtual_) {
    virtual_ = nullptr;
    virtualHolders_ = 0;
  }
  if (!wasDisconnected) disconnected_.push_back(device);
  ++devicesVersion_;
  for (InputActionMap* m : maps_) m->ForgetDevice(device);
  // Walks a copy, since a player's handler may change the player list.
  for (PlayerInput* p : std::vector<PlayerInput*>(players_)) p->OnDeviceLost(device);
  Notify(device, InputDeviceChange::Removed);
  // Devices without identity can never come back.
  if (device->identity_.empty()) {
    std::erase(disconnected_, device);
    for (PlayerInput* p : players_) p->ForgetLostDevices({device});
    // Destruction comes last because the maps, players and listeners above still receive the
    // pointer. Callers must not use it after removing a device without identity.
    std::erase_if(owned_, [&](auto& o) { return o.get() == device; });
  }
}

void InputSystem::SetDeviceConnected(InputDevice* device, bool connected) {
  if (!device) return;
  if (connected) {
    ReconnectDevice(device);
    return;
  }
  if (!device->connected_ || std::find(devices_.begin(), devices_.end(), device) == devices_.end()) return;
  // Unlike removal, this keeps ownership even when the identity is empty, so the same pointer can
  // be reconnected later.
  std::erase(devices_, device);
  device->connected_ = false;
  device->ResetState();
  device->previous_ = device->state_;
  disconnected_.push_back(device);
  ++devicesVersion_;
  for (InputActionMap* m : maps_) m->ForgetDevice(device);
  for (PlayerInput* p : std::vector<PlayerInput*>(players_)) p->OnDeviceLost(device);
  Notify(device, InputDeviceChange::Disconnected);
}

bool InputSystem::ReconnectDevice(InputDevice* device) {
  auto it = std::find(disconnected_.begin(), disconnected_.end(), device);
  if (it == disconnected_.end()) return false;
  disconnected_.erase(it);
  device->connected_ = true;
  devices_.push_back(device);
  ++devicesVersion_;
  for (PlayerInput* p : std::vector<PlayerInput*>(players_)) p->OnDeviceRegained(device);
  Notify(device, InputDeviceChange::Reconnected);
  return true;
}

void InputSystem::ForgetDisconnectedDevices() {
  auto gone = disconnected_;
  disconnected_.clear();
  // Players drop their pointers before the devices are freed. No device change is raised here.
  for (PlayerInput* p : players_) p->ForgetLostDevices(gone);
  std::erase_if(owned_, [&](auto& o) { return std::find(gone.begin(), gone.end(), o.get()) != gone.end(); });
}

InputDevice* InputSystem::GetDeviceById(int id) const {
  for (InputDevice* d : devices_)
    if (d->deviceId() == id) return d;
  return nullptr;
}

void InputSystem::Notify(InputDevice* d, InputDeviceChange c) { onDeviceChange.Invoke(d, c); }

void InputSystem::QueueStateEvent(InputDevice* device, std::string_view control, float value) {
  if (!device) return;
  Event e;
  // Stores the id, not the pointer, so the device may be destroyed before the event is processed.
  e.deviceId = device->deviceId();
  e.control = std::string(control);
  e.value = value;
  events_.push_back(std::move(e));
}

void InputSystem::QueueStateEvent(InputDevice* device, std::string_view control, Vector2 value) {
  if (!device) return;
  Event e;
  e.deviceId = device->deviceId();
  e.control = std::string(control);
  e.isVector = true;
  e.vector = value;
  events_.push_back(std::move(e));
}

void InputSystem::QueueStateEvent(Touchscreen* screen, const TouchState& touch) {
  if (!screen) return;
  Event e;
  e.deviceId = screen->deviceId();
  e.isTouch = true;
  e.touch = touch;
  events_.push_back(std::move(e));
}

void InputSystem::ApplyEvents() {
  // Takes the whole queue so that events put off below can go into the emptied member, ahead of
  // whatever is queued later.
  auto events = std::move(events_);
  events_.clear();
  // A button pressed and let go between two updates would never be seen pressed: its release
  // (and whatever follows on that control) waits for the next update.
  std::vector<std::pair<int, std::string>> pressedNow, held;
  auto isIn = [](const auto& list, int id, const std::string& c) {
    return std::find(list.begin(), list.end(), std::pair<int, std::string>(id, c)) != list.end();
  };
  for (const Event& e : events) {
    InputDevice* d = GetDeviceById(e.deviceId);
    if (!d) continue;  // the device went away before its events were processed
    if (!e.isTouch && !e.isVector) {
      // Once a release is put off, later values for that control must wait too, or they would
      // overtake it. With 1, 0, 1 queued, this update applies the first 1; the next applies 0 and
      // then 1.
      if (isIn(held, e.deviceId, e.control)) {
        events_.push_back(e);
        continue;
      }
      InputControl* c = d->GetControl(e.control);
      if (c && c->type == ControlType::Button) {
        const bool wasDown = c->ReadFloat() >= kDefaultPressPoint;
        const bool down = e.value >= kDefaultPressPoint;
        if (!wasDown && down) pressedNow.emplace_back(e.deviceId, e.control);
        // Only a press from this same batch delays its release; a button already down before the
        // update is let go immediately.
        if (wasDown && !down && isIn(pressedNow, e.deviceId, e.control)) {
          held.emplace_back(e.deviceId, e.control);
          events_.push_back(e);
          continue;
        }
      }
    }
    bool ok = true;
    if (e.isTouch) {
      if (auto* t = dynamic_cast<Touchscreen*>(d)) t->ApplyTouch(e.touch, now_);
    } else if (e.isVector) {
      ok = d->WriteControl(e.control, e.vector);
    } else {
      ok = d->WriteControl(e.control, e.value);
    }
    if (!ok) Log::Warning("Input: device '{}' has no control '{}'", d->name(), e.control);
    Touch(d);
  }
}

void InputSystem::CheckAnyButton() {
  if (anyButton_.empty()) return;
  for (InputDevice* d : devices_) {
    for (auto& c : d->allControls()) {
      if (c->synthetic || c->type != ControlType::Button) continue;
      if (c->IsPressed() && !c->IsPressed(kDefaultPressPoint, true)) {
        // Emptied before the calls, so a callback that registers again waits for a later update.
        auto calls = std::move(anyButton_);
        anyButton_.clear();
        pressesPending_ = true;
        for (auto& fn : calls) fn(c.get());
        pressesPending_ = false;
        // One press uses up all waiting callbacks. Leaving here also avoids touching the device
        // and control lists, which a callback may have changed.
        return;
      }
    }
  }
}

void InputSystem::CallOnceOnAnyButtonPress(std::function<void(InputControl*)> fn) {
  if (fn) anyButton_.push_back(std::move(fn));
}

InputBackend* InputSystem::AddBackend(std::unique_ptr<InputBackend> backend) {
  backends_.push_back(std::move(backend));
  return backends_.back().get();
}

VirtualGamepad* InputSystem::AcquireVirtualGamepad() {
  // The cast holds because no identity is passed, so the new object itself is returned, not a
  // reconnected device.
  if (!virtual_) virtual_ = static_cast<VirtualGamepad*>(AddDevice(std::make_unique<VirtualGamepad>()));
  ++virtualHolders_;
  return virtual_;
}

void InputSystem::ReleaseVirtualGamepad() {
  if (virtualHolders_ <= 0 || !virtual_) return;
  // Two acquires need two releases: the count goes 2, 1, 0, and only at 0 is the pad removed and,
  // having no identity, destroyed.
  if (--virtualHolders_ == 0) RemoveDevice(virtual_);
}

std::vector<InputDevice*> InputSystem::UnpairedDevices() const {
  std::vector<InputDevice*> out;
  for (InputDevice* d : devices_) {
    bool paired = false;
    for (PlayerInput* p : players_)
      if (std::find(p->devices().begin(), p->devices().end(), d) != p->devices().end()) paired = true;
    if (!paired) out.push_back(d);
  }
  return out;
}

}  // namespace Engine
