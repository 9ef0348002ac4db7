#pragma once
// A set of action maps and control schemes, loaded from JSON. Each player-input object owns
// its own copy (Clone). Binding overrides live in the asset and save/load as JSON text:
// {"bindings":[{"action":"Map/Action","id":"<binding id>","path":"...","interactions":"","processors":""}]}.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlScheme.h"

namespace Engine {

class InputDevice;
class World;

class InputActionAsset {
 public:
  InputActionAsset() = default;
  InputActionAsset(const InputActionAsset&) = delete;
  ~InputActionAsset();

  /// Parses the asset's JSON; none (with one error naming `source`) when it is malformed.
  [[nodiscard]] static std::unique_ptr<InputActionAsset> FromJson(std::string_view text,
                                                                  std::string_view source = "input actions");
  [[nodiscard]] static std::unique_ptr<InputActionAsset> LoadFromFile(const std::string& path);
  /// The shared asset at `assetPath` under the world's assets folder ("input/PlayerControls.json"),
  /// loaded once per world; none with an error when the path is unsafe or the file is bad.
  [[nodiscard]] static std::shared_ptr<const InputActionAsset> Load(World& world, std::string_view assetPath);
  std::string ToJson() const;
  /// A copy with the same ids and overrides, disabled.
  [[nodiscard]] std::unique_ptr<InputActionAsset> Clone() const;

  std::string name;
  const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
  std::vector<InputControlScheme> controlSchemes;

  InputActionMap* FindActionMap(std::string_view nameOrId) const;
  /// "Map/Action", or an action name searched in every map in order.
  InputAction* FindAction(std::string_view path) const;
  const InputControlScheme* FindControlScheme(std::string_view name) const;
  InputActionMap* AddActionMap(std::string name, std::string id);

  void Enable();
  void Disable();

  /// Only bindings in this group (plus ungrouped ones) are used; none = all bindings.
  void SetBindingMask(std::optional<std::string> group);
  const std::optional<std::string>& bindingMask() const { return bindingMask_; }
  /// Only these devices feed the actions; none = every device of the input system.
  void SetDevices(std::optional<std::vector<InputDevice*>> devices);
  const std::optional<std::vector<InputDevice*>>& devices() const { return devices_; }

  // ---- overrides ------------------------------------------------------------------------------
  std::string SaveBindingOverridesAsJson() const;
  /// Removes every override, then applies the text's records. Records naming an unknown binding
  /// id are skipped with a warning; malformed text leaves the defaults, logs one warning (unless
  /// `warnIfMalformed` is false) and returns false.
  bool LoadBindingOverridesFromJson(std::string_view json, bool removeExisting = true, bool warnIfMalformed = true);
  /// True when `json` is empty or binding-override text this loader reads.
  [[nodiscard]] static bool IsBindingOverridesJson(std::string_view json);
  void RemoveAllBindingOverrides();
  /// Removes the overrides of bindings in `group` (a part of a composite by its own groups).
  void RemoveBindingOverridesInGroup(std::string_view group);

  /// Raised for every phase change of any action of the asset.
  InputAction::Event actionTriggered;

 private:
  friend class InputActionMap;
  void MarkAllDirty();
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::optional<std::string> bindingMask_;
  std::optional<std::vector<InputDevice*>> devices_;
};

}  // namespace Engine
