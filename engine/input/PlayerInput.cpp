/*
 * Gives one player a private clone of an action asset and limits that clone to the player's
 * devices and control scheme. Awake makes the clone; OnEnable then registers the player with the
 * input system, picks devices and turns on a map. Later pairing changes edit devices_ or scheme_
 * and push both into the clone through ApplyPairing. A map runs only while the component is
 * enabled and active_ is set, and currentMap_ is looked up in the clone, so it must be dropped
 * along with it.
 */
#include "engine/input/PlayerInput.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(PlayerInput, "PlayerInput");

// Members left out of this list start at their defaults, so the copy has index -1, no devices and
// none of the source's callback subscribers. Its own clone is made in Awake.
PlayerInput::PlayerInput(const PlayerInput& o)
    : Component(o),
      actionsTemplate(o.actionsTemplate),
      actionsPath(o.actionsPath),
      defaultControlScheme(o.defaultControlScheme),
      defaultActionMap(o.defaultActionMap) {}

const std::vector<PlayerInput*>& PlayerInput::all() {
  static const std::vector<PlayerInput*> none;
  InputSystem* s = InputSystem::Current();
  return s ? s->players() : none;
}

PlayerInput* PlayerInput::GetPlayerByIndex(int index) {
  for (PlayerInput* p : all())
    if (p->playerIndex() == index) return p;
  return nullptr;
}

void PlayerInput::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("actions", actionsPath);
  v.Field("defaultControlScheme", defaultControlScheme);
  v.Field("defaultActionMap", defaultActionMap);
}

void PlayerInput::Awake() {
  if (!actionsTemplate && !actionsPath.empty() && world()) actionsTemplate = InputActionAsset::Load(*world(), actionsPath);
  // The clone is made once. SetActions resets actions_ before calling Awake again, which is what
  // lets a new one be built here.
  if (actionsTemplate && !actions_) {
    actions_ = actionsTemplate->Clone();
    actions_->actionTriggered.Add(Callback<const CallbackContext&>(this, &PlayerInput::Relay, "PlayerInput.Relay"));
  }
}

void PlayerInput::SetActions(std::shared_ptr<const InputActionAsset> asset) {
  // The name is saved because currentMap_ was found in the asset that is reset below, and the
  // pointer must not outlive it.
  const std::string mapName = currentMap_ ? currentMap_->name() : std::string{};
  if (actions_) actions_->Disable();
  currentMap_ = nullptr;
  actions_.reset();
  actionsTemplate = std::move(asset);
  Awake();
  if (!actions_) return;
  // Devices already paired carry over to the new asset; only a player without any picks again.
  if (system_ && devices_.empty()) AutoPair(*system_);
  ApplyPairing();
  if (!mapName.empty()) SwitchCurrentActionMap(mapName);
  else if (!defaultActionMap.empty() && system_) SwitchCurrentActionMap(defaultActionMap);
}

void PlayerInput::OnEnable() {
  if (!world()) return;
  system_ = &InputSystem::Of(*world());
  // lowest free index
  int index = 0;
  // With indices 0 and 2 in use, the loop stops at 1, so a gap left by a departed player is filled
  // first.
  while (std::any_of(system_->players_.begin(), system_->players_.end(),
                     [&](PlayerInput* p) { return p->playerIndex_ == index; }))
    ++index;
  playerIndex_ = index;
  system_->players_.push_back(this);
  if (devices_.empty()) AutoPair(*system_);
  ApplyPairing();
  // A player that comes back resumes the map it had; the default map is for one that has none yet.
  if (!currentMap_ && actions_ && !defaultActionMap.empty()) SwitchCurrentActionMap(defaultActionMap);
  else if (currentMap_ && active_) currentMap_->Enable();
}

void PlayerInput::OnDisable() {
  if (actions_) actions_->Disable();
  if (system_) std::erase(system_->players_, this);
  // Devices go back to the pool; the current map is kept for when the object comes back.
  devices_.clear();
  lost_.clear();
  playerIndex_ = -1;
  system_ = nullptr;
}

void PlayerInput::OnDestroy() {
  if (actions_) actions_->Disable();
}

void PlayerInput::AutoPair(InputSystem& system) {
  if (!actions_) return;
  const std::vector<InputDevice*> free = system.UnpairedDevices();
  auto tryScheme = [&](const InputControlScheme& s) {
    bool ok = false;
    auto picked = s.PickDevicesFrom(free, ok);
    if (!ok) return false;
    scheme_ = s.name;
    devices_ = std::move(picked);
    return true;
  };
  // The default scheme is tried first, then the asset's schemes in order. An asset without schemes
  // takes every free device, but if schemes exist and none can be met, devices_ and scheme_ stay
  // as they were.
  if (!defaultControlScheme.empty()) {
    if (auto* s = actions_->FindControlScheme(defaultControlScheme); s && tryScheme(*s)) return;
  }
  for (auto& s : actions_->controlSchemes)
    if (tryScheme(s)) return;
  if (actions_->controlSchemes.empty()) devices_ = free;
}

void PlayerInput::ApplyPairing() {
  if (!actions_) return;
  actions_->SetDevices(devices_);
  const InputControlScheme* s = scheme_.empty() ? nullptr : actions_->FindControlScheme(scheme_);
  // An empty or unknown scheme name clears the mask, so no binding group is imposed.
  actions_->SetBindingMask(s ? std::optional<std::string>(s->bindingGroup) : std::nullopt);
}

void PlayerInput::SwitchCurrentActionMap(std::string_view nameOrId) {
  if (!actions_) {
    Log::Warning("PlayerInput: no actions to switch to map '{}'", nameOrId);
    return;
  }
  InputActionMap* m = actions_->FindActionMap(nameOrId);
  if (!m) {
    Log::Warning("PlayerInput: no action map '{}' in '{}'", nameOrId, actions_->name);
    return;
  }
  if (currentMap_ && currentMap_ != m) currentMap_->Disable();
  currentMap_ = m;
  // The map is selected even while input is off; ActivateInput or OnEnable turns it on later.
  if (active_ && IsActiveAndEnabled()) m->Enable();
}

bool PlayerInput::SwitchCurrentControlScheme(std::string_view scheme, std::vector<InputDevice*> devices) {
  if (!actions_ || !actions_->FindControlScheme(scheme)) {
    Log::Warning("PlayerInput: no control scheme '{}'", scheme);
    return false;
  }
  scheme_ = std::string(scheme);
  // Only live devices can be paired: a forgotten one would dangle.
  InputSystem* sys = world() ? &InputSystem::Of(*world()) : nullptr;
  std::erase_if(devices, [&](InputDevice* d) {
    return !d || (sys && std::find(sys->devices().begin(), sys->devices().end(), d) == sys->devices().end());
  });
  devices_ = std::move(devices);
  // A device paired here no longer counts as lost. Left in lost_, it would be added to devices_ a
  // second time by OnDeviceRegained.
  std::erase_if(lost_, [&](InputDevice* d) { return std::find(devices_.begin(), devices_.end(), d) != devices_.end(); });
  ApplyPairing();
  return true;
}

void PlayerInput::PairDevice(InputDevice* device) {
  if (!device || !device->connected() || std::find(devices_.begin(), devices_.end(), device) != devices_.end()) return;
  devices_.push_back(device);
  ApplyPairing();
}

void PlayerInput::UnpairDevice(InputDevice* device) {
  if (std::erase(devices_, device)) ApplyPairing();
}

void PlayerInput::ActivateInput() {
  active_ = true;
  if (currentMap_ && IsActiveAndEnabled()) currentMap_->Enable();
}

void PlayerInput::DeactivateInput() {
  active_ = false;
  if (actions_) actions_->Disable();
}

void PlayerInput::OnDeviceLost(InputDevice* device) {
  // Players that did not hold the device ignore the event. The device moves to lost_ before the
  // callback runs, so a handler already sees hasMissingRequiredDevices() as true if this was the
  // last one.
  if (!std::erase(devices_, device)) return;
  lost_.push_back(device);
  ApplyPairing();
  onDeviceLost.Invoke(this);
}

void PlayerInput::OnDeviceRegained(InputDevice* device) {
  if (!std::erase(lost_, device)) return;
  devices_.push_back(device);
  ApplyPairing();
  onDeviceRegained.Invoke(this);
}

void PlayerInput::ForgetLostDevices(const std::vector<InputDevice*>& gone) {
  // Only addresses are compared, so the devices in `gone` are not dereferenced here.
  std::erase_if(lost_, [&](InputDevice* d) { return std::find(gone.begin(), gone.end(), d) != gone.end(); });
}

}  // namespace Engine
