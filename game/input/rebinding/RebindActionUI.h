#pragma once
// A row of the controls page: one binding of one action (the keyboard's or the pad's, by the
// controller in use), shown as a button icon. Starting a rebind listens for the next control,
// with the players' input off; the new control is checked (duplicates, icon, prohibited) and
// kept, swapped with a listed action's, or rejected back to the old one.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/events/ControllerTypeSource.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class InputAction;
class InputActionAsset;
class InputDevice;
class RebindingOperation;
class Text;
enum class InputDeviceChange;
}  // namespace Engine

namespace UI {

class DeviceBindingsHandler;
class RebindActionUI;

/// A row event: scene calls plus code listeners with the row and its operation.
struct RebindEvent {
  Core::SceneEvent calls;
  Engine::Multicast<RebindActionUI*, Engine::RebindingOperation*> code;
  void VisitFields(Engine::FieldVisitor& v) { calls.VisitFields(v); }
  size_t ListenerCount() const { return calls.ListenerCount() + code.Count(); }
  void Invoke(RebindActionUI* row, Engine::RebindingOperation* op) const {
    calls.Invoke();
    code.Invoke(row, op);
  }
};

/// Raised after every redraw: the row, the display text, the device layout and control path.
struct UpdateBindingUIEvent {
  Core::SceneEvent calls;
  Engine::Multicast<RebindActionUI*, const std::string&, const std::string&, const std::string&> code;
  void VisitFields(Engine::FieldVisitor& v) { calls.VisitFields(v); }
  void Invoke(RebindActionUI* row, const std::string& text, const std::string& layout, const std::string& path) const {
    calls.Invoke();
    code.Invoke(row, text, layout, path);
  }
};

class RebindActionUI : public Engine::Component {
 public:
  ENGINE_CLONEABLE(RebindActionUI)

  // ---- scene values, in declaration order --------------------------------------------------------
  Engine::Ref<DeviceBindingsHandler> m_DeviceBindinsHandler;
  /// "Map/Action" in the page's asset.
  std::string m_Action;
  std::string m_BindingIdPC;
  std::string m_BindingIdPad;
  /// Kept for the scene; the display always uses long control names.
  int m_DisplayStringOptions = 0;
  Engine::Ref<Engine::Text> m_ActionLabel;
  Engine::Ref<Engine::Text> m_BindingText;
  Engine::Ref<Engine::GameObject> m_RebindOverlay;
  Engine::Ref<Engine::Text> m_RebindText;
  bool m_OverrideActionLabel = false;
  bool m_OverridePlatform = false;
  Core::ControllerType m_Platform = Core::ControllerType::Keyboard;
  std::string m_actionLabelString;
  UpdateBindingUIEvent m_UpdateBindingUIEvent;
  RebindEvent m_RebindStartEvent;
  RebindEvent m_RebindStopEvent;

  /// The operation in progress of any row of this world (the latest started), or none.
  static std::shared_ptr<Engine::RebindingOperation> ActiveRebind(const Engine::Component* near);
  /// The enabled rows of this world.
  static std::vector<RebindActionUI*> s_RebindActionUIs(const Engine::Component* near);

  /// The row's action in the page's asset; none without one.
  Engine::InputAction* actionReference() const;
  void SetActionReference(std::string action);
  void SetActionLabel(Engine::Text* label);
  /// The identifier of the row's binding for the controller in use.
  const std::string& binding() const;
  Engine::RebindingOperation* ongoingRebind() const { return state_._rebindOperation.get(); }

  virtual void UpdateBindingDisplay();
  /// The icon text of `binding` (an identifier) of `inputActionRef`, also written to the binding
  /// text; "??" (text left alone) when the binding has no name.
  virtual std::string UpdateBindingDisplay(Engine::InputAction* inputActionRef, const std::string& binding);
  void ResetToDefault();
  void StartInteractiveRebind();
  /// The row's action and the index of its binding; false (logged when the id is unknown).
  bool ResolveActionAndBinding(Engine::InputAction*& action, int& bindingIndex) const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// A binding's display name as the icon sets name their sprites (long names, triggers spelled out).
  static std::string IconName(const Engine::InputAction& action, int bindingIndex);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
  void CancelOngoing();
  void RedrawOnTypeChange(Core::ControllerType) { UpdateBindingDisplay(); }
  void CancelOnTypeChange(Core::ControllerType) { CancelOngoing(); }
  DeviceBindingsHandler* page() const;
  Engine::InputActionAsset* asset() const;
  Core::ControllerType ControllerKind() const;
  /// Joins the enabled rows and listens for controller changes (the preset row does too).
  void JoinRows();
  /// Clears the bindings of other actions of the map that use `action`'s binding's control.
  void ClearDuplicates(Engine::InputAction& action, int bindingIndex);

 private:
  Engine::Routine PerformInteractiveRebind(Engine::InputAction* action, int bindingIndex, bool allCompositeParts);
  static Engine::Routine ReenableInput(std::shared_ptr<Engine::RebindingOperation> op, Engine::World* world);
  void StartReenable();
  void OnRebindCanceled();
  void OnRebindCompleted(Engine::InputAction* action, int bindingIndex, bool allCompositeParts);
  void OnDeviceChange(Engine::InputDevice* device, Engine::InputDeviceChange change);
  void ListenForDevices(bool on);
  void DisposeOperation();
  Engine::Routine HideOverlayNextFrame();
  void RefreshActionLabel();
  /// The checks after a rebind; true rejects.
  bool CheckDuplicateBindings(Engine::InputAction& action, int bindingIndex, bool allCompositeParts);
  bool CheckIcon(Engine::InputAction& action, int bindingIndex);
  bool CheckProhibited(Engine::InputAction& action, int bindingIndex);
  void SwapBinding(Engine::InputAction& action, int bindingIndex, const std::string& otherActionName,
                   const std::string& duplicatePath);

  /// What a live row holds; a copy of the row starts without it.
  struct Runtime {
    /// The row's operation in progress.
    std::shared_ptr<Engine::RebindingOperation> _rebindOperation;
    std::string previousPath;
    Engine::Ref<Engine::Text> registeredText;
    bool listeningDevices = false;
    bool joined = false;
    bool subscribedAtStart = false;
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
  } state_;
};

}  // namespace UI
