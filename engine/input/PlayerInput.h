#pragma once
// One local player's input: its own copy of an action asset, the devices paired with it, a
// control scheme and one current action map. All live player-input objects of a world are in
// PlayerInput::all(), each with the lowest free index.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/input/InputActionAsset.h"
#include "engine/scene/Component.h"

namespace Engine {

class InputDevice;
class InputSystem;

class PlayerInput : public Component {
 public:
  PlayerInput() = default;
  /// Copies the template's settings (asset, default scheme and map), not its runtime state.
  PlayerInput(const PlayerInput& o);
  ENGINE_CLONEABLE(PlayerInput)

  /// The asset every instance copies when it wakes. Set on the template before it is cloned.
  std::shared_ptr<const InputActionAsset> actionsTemplate;
  /// Or the asset's path under the assets folder, loaded when the object wakes (data-authored
  /// templates use this: "input/PlayerControls.json").
  std::string actionsPath;
  std::string defaultControlScheme;
  std::string defaultActionMap;

  /// Sets the template and replaces this player's copy at once (the current map is switched
  /// again by name in the new copy).
  void SetActions(std::shared_ptr<const InputActionAsset> asset);
  /// This player's own copy of the actions (none before Awake or without a template).
  InputActionAsset* actions() const { return actions_.get(); }
  int playerIndex() const { return playerIndex_; }
  const std::vector<InputDevice*>& devices() const { return devices_; }
  const std::vector<InputDevice*>& lostDevices() const { return lost_; }
  bool hasMissingRequiredDevices() const { return devices_.empty() && !lost_.empty(); }
  const std::string& currentControlScheme() const { return scheme_; }
  InputActionMap* currentActionMap() const { return currentMap_; }
  bool inputIsActive() const { return active_; }

  /// Disables the current map and enables `nameOrId`; an unknown name logs a warning and keeps it.
  void SwitchCurrentActionMap(std::string_view nameOrId);
  /// Pairs exactly `devices` (in that order) under `scheme`; false (nothing changes) when the
  /// scheme does not exist.
  bool SwitchCurrentControlScheme(std::string_view scheme, std::vector<InputDevice*> devices);
  /// Pairs one more device (keeps the scheme).
  void PairDevice(InputDevice* device);
  void UnpairDevice(InputDevice* device);
  void ActivateInput();
  void DeactivateInput();

  /// Every phase change of any of this player's actions.
  Multicast<const CallbackContext&> onActionTriggered;
  Multicast<PlayerInput*> onDeviceLost;
  Multicast<PlayerInput*> onDeviceRegained;

  /// The live player-input objects of the current world, in join order.
  static const std::vector<PlayerInput*>& all();
  static PlayerInput* GetPlayerByIndex(int index);

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class InputSystem;
  void OnDeviceLost(InputDevice* device);
  void OnDeviceRegained(InputDevice* device);
  void ForgetLostDevices(const std::vector<InputDevice*>& gone);
  void ApplyPairing();
  void AutoPair(InputSystem& system);
  void Relay(const CallbackContext& ctx) { onActionTriggered.Invoke(ctx); }

  std::unique_ptr<InputActionAsset> actions_;
  std::vector<InputDevice*> devices_, lost_;
  std::string scheme_;
  InputActionMap* currentMap_ = nullptr;
  int playerIndex_ = -1;
  bool active_ = true;
  InputSystem* system_ = nullptr;
};

}  // namespace Engine
