/*
 * Holds a map's actions and bindings, registers the map with the input system while it is in use,
 * and turns binding paths into the device controls its actions read. Update is the per-frame
 * entry: it resolves whatever is stale, then evaluates the enabled actions. `resolved_` runs
 * parallel to `bindings_`, and actions refer to bindings by index, so the order of bindings must
 * not change once added.
 */
#include "engine/input/InputActionMap.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"

namespace Engine {

// Empty entries count here, unlike in MatchesMask: an empty `group` matches a binding with no
// groups and also "A;;B".
bool InputBinding::HasGroup(std::string_view group) const {
  std::string_view g = groups;
  while (true) {
    const size_t semi = g.find(';');
    if (EqualsIgnoreCase(g.substr(0, semi), group)) return true;
    if (semi == std::string_view::npos) return false;
    g.remove_prefix(semi + 1);
  }
}

bool InputBinding::MatchesMask(const std::optional<std::string>& mask) const {
  if (!mask) return true;
  bool anyGroup = false;
  std::string_view g = groups;
  while (true) {
    const size_t semi = g.find(';');
    std::string_view part = g.substr(0, semi);
    // Empty entries are skipped, so ";" counts as no groups. Under mask "Gamepad", ";Gamepad" and
    // ";" pass and ";Keyboard" does not.
    if (!part.empty()) {
      anyGroup = true;
      if (EqualsIgnoreCase(part, *mask)) return true;
    }
    if (semi == std::string_view::npos) break;
    g.remove_prefix(semi + 1);
  }
  return !anyGroup;
}

InputActionMap::InputActionMap(InputActionAsset* asset, std::string name, std::string id)
    : asset_(asset), name_(std::move(name)), id_(std::move(id)) {}

// Unregisters directly, since Disable would keep the registration while standalone actions are
// counted and the system would hold a pointer to a dead map.
InputActionMap::~InputActionMap() {
  enabled_ = false;
  Unregister();
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId) const {
  for (auto& a : actions_)
    if (EqualsIgnoreCase(a->name(), nameOrId) || a->id() == nameOrId) return a.get();
  return nullptr;
}

InputAction* InputActionMap::AddAction(std::string name, std::string id, InputActionType type) {
  actions_.push_back(std::make_unique<InputAction>(this, std::move(name), std::move(id), type));
  dirty_ = true;
  return actions_.back().get();
}

int InputActionMap::AddBinding(InputBinding b) {
  const int index = static_cast<int>(bindings_.size());
  InputAction* a = FindAction(b.action);
  if (!a) Log::Warning("Input: binding '{}' in map '{}' names no action '{}'", b.path, name_, b.action);
  // A binding whose action is unknown is still stored, which keeps indexes and composite runs
  // intact. The move comes after the lookup and the warning, which read `b`.
  bindings_.push_back(std::move(b));
  if (a) a->bindingIndices_.push_back(index);
  dirty_ = true;
  return index;
}

void InputActionMap::Register() {
  if (system_) return;
  system_ = InputSystem::Current();
  if (!system_) {
    Log::Warning("Input: map '{}' enabled without a world; it receives no input", name_);
    return;
  }
  system_->maps_.push_back(this);
  // Resolved controls depend on the system's devices, so joining a system makes them stale.
  dirty_ = true;
}

void InputActionMap::Unregister() {
  if (!system_) return;
  std::erase(system_->maps_, this);
  system_ = nullptr;
}

void InputActionMap::Enable() {
  if (enabled_) return;
  enabled_ = true;
  Register();
  for (auto& a : actions_)
    if (!a->enabled()) a->ResetForEnable();
}

void InputActionMap::Disable() {
  if (!enabled_) return;
  enabled_ = false;
  // Standalone actions keep running when their map is disabled, and the map stays registered for
  // as long as one is counted.
  for (auto& a : actions_)
    if (!a->standalone_ && a->enabled()) a->Disable();
  if (standaloneActions_ == 0) Unregister();
}

// Reads the `device` of each held control, so it must run while the device's controls still exist.
// The dirty flag gets `resolved_` rebuilt before the next evaluation.
void InputActionMap::ForgetDevice(InputDevice* device) {
  dirty_ = true;
  for (auto& a : actions_)
    if (a->control_ && a->control_->device == device) a->control_ = nullptr;
}

void InputActionMap::EnsureResolved() {
  const unsigned long long version = system_ ? system_->devicesVersion() : 0;
  if (!dirty_ && resolvedDevicesVersion_ == version && resolved_.size() == bindings_.size()) return;
  dirty_ = false;
  resolvedDevicesVersion_ = version;
  // Starts from blank entries, so no control pointer from an earlier resolve survives.
  resolved_.assign(bindings_.size(), {});

  std::vector<InputDevice*> devices;
  if (asset_ && asset_->devices()) {
    // Only devices the system still has: a listed one may have been forgotten since.
    if (system_)
      for (InputDevice* d : *asset_->devices())
        if (std::find(system_->devices().begin(), system_->devices().end(), d) != system_->devices().end())
          devices.push_back(d);
  } else if (system_) {
    devices = system_->devices();
  }
  const std::optional<std::string> noMask;
  const std::optional<std::string>& mask = asset_ ? asset_->bindingMask() : noMask;

  for (size_t i = 0; i < bindings_.size(); ++i) {
    const InputBinding& b = bindings_[i];
    Resolved& r = resolved_[i];
    r.processors = ParseNamedParamsList(b.effectiveProcessors());
    r.interactions = ParseNamedParamsList(b.effectiveInteractions());
    if (b.isComposite) {
      auto parsed = ParseNamedParamsList(b.effectivePath());
      r.composite = parsed.empty() ? NamedParams{} : parsed.front();
      continue;  // active when one of its parts is
    }
    r.active = b.MatchesMask(mask);
    if (b.isPartOfComposite) {
      static const char* parts[] = {"up", "down", "left", "right"};
      // Part names outside these four keep slot -1.
      for (int k = 0; k < 4; ++k)
        if (EqualsIgnoreCase(b.name, parts[k])) r.partSlot = k;
    }
    if (!r.active) continue;
    auto path = ControlPath::Parse(b.effectivePath());
    if (!path) continue;  // unbound or not a control path
    for (InputDevice* d : devices)
      for (InputControl* c : path->Resolve(*d)) r.controls.push_back(c);
  }
  // A composite takes part when any of its parts passes the mask.
  for (size_t i = 0; i < bindings_.size(); ++i) {
    if (!bindings_[i].isComposite) continue;
    // A composite owns the unbroken run of parts right behind it. With a head at 0, parts at 1 to
    // 4 and another head at 5, the scan for the first stops at 5.
    for (size_t j = i + 1; j < bindings_.size() && bindings_[j].isPartOfComposite; ++j)
      if (resolved_[j].active) resolved_[i].active = true;
  }
  for (auto& a : actions_) {
    if (!a->control_) continue;
    bool still = false;
    // An action keeps its current control only if one of its bindings still resolves to it. The
    // old pointer is compared, never followed, so it may already be dangling.
    for (int bi : a->bindingIndices_)
      for (InputControl* c : resolved_[bi].controls) still |= c == a->control_;
    if (!still) a->control_ = nullptr;
  }
}

void InputActionMap::Update(double now, unsigned long long updateCount) {
  EnsureResolved();
  // Evaluating can run callbacks that change the map, so the size and `system_` are read again on
  // every round.
  for (size_t i = 0; i < actions_.size(); ++i) {
    InputAction* a = actions_[i].get();
    if (!system_) return;  // unregistered by a callback
    if (a->enabled()) a->Evaluate(now, updateCount);
  }
}

}  // namespace Engine
