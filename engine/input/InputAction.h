#pragma once
// An action: a named input the game reacts to, fed by its bindings. Phases: started, performed,
// canceled, each raised as a callback with the value, the control and its device.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/input/InputBinding.h"
#include "engine/input/Processors.h"
#include "engine/math/Vector2.h"

namespace Engine {

class InputActionMap;
class InputControl;
class InputDevice;
class RebindingOperation;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

class InputAction;

/// What a callback receives. Transient: valid during the callback only.
struct CallbackContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  InputControl* control = nullptr;  // the control that drove the action (none on disable)
  double time = 0;                  // unscaled seconds
  double startTime = 0;
  InputValue value;
  std::string interaction;  // "Press", "Hold", "Tap" or empty

  bool started() const { return phase == InputActionPhase::Started; }
  bool performed() const { return phase == InputActionPhase::Performed; }
  bool canceled() const { return phase == InputActionPhase::Canceled; }
  InputDevice* device() const;
  template <class T> T ReadValue() const;
  bool ReadValueAsButton() const { return value.Magnitude() >= kDefaultPressPoint; }
  double duration() const { return time - startTime; }
};
template <> inline float CallbackContext::ReadValue<float>() const { return value.isVector ? value.v.magnitude() : value.x; }
template <> inline Vector2 CallbackContext::ReadValue<Vector2>() const { return value.isVector ? value.v : Vector2{value.x, 0}; }

class InputAction {
 public:
  using Event = Multicast<const CallbackContext&>;

  InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type);
  InputAction(const InputAction&) = delete;
  ~InputAction();

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionType type() const { return type_; }
  InputActionMap* actionMap() const { return map_; }
  std::string expectedControlType;
  std::string processors;
  std::string interactions;
  bool initialStateCheck = false;

  Event started, performed, canceled;

  // ---- state -------------------------------------------------------------------------------
  bool enabled() const { return phase_ != InputActionPhase::Disabled; }
  InputActionPhase phase() const { return phase_; }
  /// Enables the action on its own (its map need not be enabled).
  void Enable();
  void Disable();
  template <class T> T ReadValue() const;
  InputValue ReadValueRaw() const { return value_; }
  InputControl* activeControl() const { return control_; }
  bool IsPressed() const { return value_.Magnitude() >= kDefaultPressPoint; }
  bool WasPressedThisFrame() const;
  bool WasReleasedThisFrame() const;
  bool WasPerformedThisFrame() const;
  bool triggered() const { return WasPerformedThisFrame(); }
  /// The controls the enabled bindings currently resolve to.
  std::vector<InputControl*> controls() const;

  // ---- bindings -----------------------------------------------------------------------------
  int bindingCount() const { return static_cast<int>(bindingIndices_.size()); }
  /// Binding `index` of this action (counting composites and their parts).
  const InputBinding& binding(int index) const;
  /// Index in this action of the first binding in `group` and/or with `path`, or -1.
  int GetBindingIndex(std::string_view group = {}, std::string_view path = {}) const;
  /// Index of the binding with this id, or -1.
  int GetBindingIndexById(std::string_view id) const;
  /// Index of the (non-composite) binding whose controls include `control`, or -1.
  int GetBindingIndexForControl(const InputControl& control) const;
  void ApplyBindingOverride(int index, std::string path);
  void ApplyBindingOverride(int index, std::string path, std::string interactions, std::string processors);
  void RemoveBindingOverride(int index);
  void RemoveAllBindingOverrides();
  /// "Button South" / "A"; a composite gives its parts joined with '/'. Empty for a bad index.
  std::string GetBindingDisplayString(int index, bool shortNames = false) const;
  /// A rebinding of binding `index` (not started; configure it and call Start).
  std::unique_ptr<RebindingOperation> PerformInteractiveRebinding(int index = -1);

 private:
  friend class InputActionMap;
  struct Sample {
    InputValue value;
    float actuation = 0;
    InputControl* control = nullptr;
    int bindingIndex = -1;  // map binding index that drove it
  };
  /// The bindings' strongest value now, or as it was before this update's events (`previous`).
  Sample SampleBindings(bool previous = false) const;
  void Evaluate(double now, unsigned long long updateCount);
  void Fire(InputActionPhase phase, double now);
  /// Fresh state at enable; a control already held is ignored until let go (unless the
  /// action checks the initial state).
  void ResetForEnable();

  InputActionMap* map_;
  std::string name_, id_;
  InputActionType type_;
  std::vector<int> bindingIndices_;  // into the map's bindings, in order
  std::vector<NamedParams> parsedProcessors_, parsedInteractions_;

  InputActionPhase phase_ = InputActionPhase::Disabled;
  InputValue value_;
  InputControl* control_ = nullptr;
  double startTime_ = 0;
  bool suppressed_ = false;
  bool tapExpired_ = false;
  bool standalone_ = false;  // enabled by itself rather than through its map
  bool wasPressed_ = false;
  unsigned long long pressedUpdate_ = ~0ull, releasedUpdate_ = ~0ull, performedUpdate_ = ~0ull;
};

template <> inline float InputAction::ReadValue<float>() const { return value_.isVector ? value_.v.magnitude() : value_.x; }
template <> inline Vector2 InputAction::ReadValue<Vector2>() const { return value_.isVector ? value_.v : Vector2{value_.x, 0}; }
template <> inline bool InputAction::ReadValue<bool>() const { return IsPressed(); }

}  // namespace Engine
