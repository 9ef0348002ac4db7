#pragma once
// A named group of actions with their bindings ("Gameplay", "UI", "Global"). Enabling a map
// makes the input system evaluate its actions every frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"

namespace Engine {

class InputActionAsset;
class InputSystem;

class InputActionMap {
 public:
  InputActionMap(InputActionAsset* asset, std::string name, std::string id);
  InputActionMap(const InputActionMap&) = delete;
  ~InputActionMap();

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionAsset* asset() const { return asset_; }
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }
  /// By name (case-insensitive) or id; none when absent.
  InputAction* FindAction(std::string_view nameOrId) const;

  bool enabled() const { return enabled_; }
  void Enable();
  void Disable();

  /// Raised for every phase change of any action of the map, after the action's own event.
  InputAction::Event actionTriggered;

  // ---- building (loaders) --------------------------------------------------------------------
  InputAction* AddAction(std::string name, std::string id, InputActionType type);
  /// Appends a binding; it joins the action it names. Returns its map index.
  int AddBinding(InputBinding b);

 private:
  friend class InputAction;
  friend class InputActionAsset;
  friend class InputSystem;
  struct Resolved {
    std::vector<InputControl*> controls;
    std::vector<NamedParams> processors;
    std::vector<NamedParams> interactions;
    NamedParams composite;
    bool active = false;  // passes the binding mask (composites: any part does)
    int partSlot = -1;    // composite parts: 0 up, 1 down, 2 left, 3 right
  };
  /// Re-resolves when bindings, devices, mask or device list changed.
  void EnsureResolved();
  void Update(double now, unsigned long long updateCount);
  void MarkDirty() { dirty_ = true; }
  /// Drops references to a device that went away.
  void ForgetDevice(InputDevice* device);
  void Register();
  void Unregister();
  InputBinding& MutableBinding(int mapIndex) {
    dirty_ = true;
    return bindings_[mapIndex];
  }

  InputActionAsset* asset_;
  std::string name_, id_;
  std::vector<std::unique_ptr<InputAction>> actions_;
  std::vector<InputBinding> bindings_;
  std::vector<Resolved> resolved_;
  bool enabled_ = false;
  bool dirty_ = true;
  int standaloneActions_ = 0;
  unsigned long long resolvedDevicesVersion_ = 0;
  InputSystem* system_ = nullptr;  // set while registered
};

}  // namespace Engine
