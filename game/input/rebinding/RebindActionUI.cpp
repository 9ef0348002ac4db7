/*
 * Shows one action binding as an icon and lets the player replace it. StartInteractiveRebind finds
 * the binding and starts a routine that switches the player maps off, remembers the old path and
 * starts a listening operation; that operation ends in OnRebindCanceled or OnRebindCompleted.
 * Completion runs the duplicate, icon and prohibited checks, then keeps the new control or puts
 * the old path back. Both endings must schedule the return of input before they dispose of the
 * operation, because the waiting routine takes its copy from the row. Rows of a world share a
 * registry entry holding the row list and the latest operation.
 */
#include "game/input/rebinding/RebindActionUI.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"
#include "engine/input/RebindingOperation.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/Text.h"
#include "game/core/porting/GameServices.h"
#include "game/input/InputManager.h"
#include "game/input/rebinding/DeviceBindingsHandler.h"
#include "game/input/rebinding/StoredBindings.h"
#include "game/ui/ControllerIconsHandler.h"

namespace UI {

ENGINE_REGISTER_CLASS(RebindActionUI, "RebindActionUI");
ENGINE_REGISTER_MESSAGE(RebindActionUI, StartInteractiveRebind);
ENGINE_REGISTER_MESSAGE(RebindActionUI, ResetToDefault);
ENGINE_REGISTER_MESSAGE(RebindActionUI, UpdateBindingDisplay);

namespace {
// The rows of one world and the operation in progress of any of them.
struct RebindRows {
  // The row owns its operation and this merely observes it, so the entry does not keep a dropped
  // operation alive.
  std::weak_ptr<Engine::RebindingOperation> active;
  std::vector<Engine::Ref<RebindActionUI>> rows;
};
RebindRows* RowsOf(const Engine::Component* near) {
  Engine::ServiceRegistry* r = Engine::ServiceRegistry::Of(near);
  return r ? &r->State<RebindRows>() : nullptr;
}
bool Listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
void ForEachPlayerMap(Engine::World& world, bool enable) {
  InputManager* im = world.services().Get<InputManager>();
  if (!im) return;
  // The current map is looked up on each call, so enabling acts on the map a player has at that
  // moment, which need not be the one disabled earlier.
  for (const Engine::Ref<Engine::PlayerInput>& ref : im->playerInputs)
    if (Engine::PlayerInput* p = ref.Get())
      if (Engine::InputActionMap* map = p->currentActionMap()) enable ? map->Enable() : map->Disable();
}
}  // namespace

// The runtime state is not visited, so a stored row carries no operation, old path or subscription
// flags.
void RebindActionUI::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("m_DeviceBindinsHandler", m_DeviceBindinsHandler);
  v.Field("m_Action", m_Action);
  v.Field("m_BindingIdPC", m_BindingIdPC);
  v.Field("m_BindingIdPad", m_BindingIdPad);
  v.Field("m_DisplayStringOptions", m_DisplayStringOptions);
  v.Field("m_ActionLabel", m_ActionLabel);
  v.Field("m_BindingText", m_BindingText);
  v.Field("m_RebindOverlay", m_RebindOverlay);
  v.Field("m_RebindText", m_RebindText);
  v.Field("m_OverrideActionLabel", m_OverrideActionLabel);
  v.Field("m_OverridePlatform", m_OverridePlatform);
  v.Field("m_Platform", m_Platform);
  v.Field("m_actionLabelString", m_actionLabelString);
  v.Field("m_UpdateBindingUIEvent", m_UpdateBindingUIEvent);
  v.Field("m_RebindStartEvent", m_RebindStartEvent);
  v.Field("m_RebindStopEvent", m_RebindStopEvent);
}

std::shared_ptr<Engine::RebindingOperation> RebindActionUI::ActiveRebind(const Engine::Component* near) {
  RebindRows* rows = RowsOf(near);
  return rows ? rows->active.lock() : nullptr;
}

// Refs whose row is gone are skipped. The result holds plain pointers, so use it at once and do
// not keep it across frames.
std::vector<RebindActionUI*> RebindActionUI::s_RebindActionUIs(const Engine::Component* near) {
  std::vector<RebindActionUI*> out;
  if (RebindRows* rows = RowsOf(near))
    for (auto& r : rows->rows)
      if (RebindActionUI* row = r.Get()) out.push_back(row);
  return out;
}

DeviceBindingsHandler* RebindActionUI::page() const { return m_DeviceBindinsHandler.Get(); }

Engine::InputActionAsset* RebindActionUI::asset() const {
  if (DeviceBindingsHandler* p = page()) return p->actions();
  // A row without a page edits the world's shared asset, as the page would.
  auto shared = world() ? StoredBindings::SharedAsset(*world(), "input/PlayerControls.json") : nullptr;
  // The returned pointer carries no ownership once the local handle goes, so callers rely on
  // another holder keeping the asset alive.
  return shared.get();
}

Engine::InputAction* RebindActionUI::actionReference() const {
  Engine::InputActionAsset* a = m_Action.empty() ? nullptr : asset();
  return a ? a->FindAction(m_Action) : nullptr;
}

void RebindActionUI::SetActionReference(std::string action) {
  m_Action = std::move(action);
  RefreshActionLabel();
}

void RebindActionUI::SetActionLabel(Engine::Text* label) {
  m_ActionLabel = Engine::Ref<Engine::Text>(label);
  RefreshActionLabel();
}

void RebindActionUI::RefreshActionLabel() {
  Engine::Text* label = m_ActionLabel.Get();
  if (!label) return;
  // With the override on, the stored text is shown whatever the action is. Otherwise the action's
  // name is shown, or nothing without an action, and the stored text is cleared, so switching the
  // override on later starts from an empty label.
  if (m_OverrideActionLabel) {
    label->SetText(m_actionLabelString);
    return;
  }
  Engine::InputAction* action = actionReference();
  label->SetText(action ? action->name() : std::string{});
  m_actionLabelString.clear();
}

Core::ControllerType RebindActionUI::ControllerKind() const {
  // A row with the platform override keeps its own kind whichever controller is in use, which also
  // fixes the binding it shows and rebinds.
  return m_OverridePlatform ? m_Platform : Core::ControllerTypeSource::CurrentControllerType(this);
}

const std::string& RebindActionUI::binding() const {
  // Every kind other than the keyboard shares the pad identifier.
  return ControllerKind() == Core::ControllerType::Keyboard ? m_BindingIdPC : m_BindingIdPad;
}

bool RebindActionUI::ResolveActionAndBinding(Engine::InputAction*& action, int& bindingIndex) const {
  bindingIndex = -1;
  action = actionReference();
  const std::string& id = binding();
  // A row without an action or identifier fails quietly, while an identifier the action does not
  // know is logged below. In both cases the index stays negative.
  if (!action || id.empty()) return false;
  bindingIndex = action->GetBindingIndexById(id);
  if (bindingIndex < 0) {
    Engine::Log::ErrorOn(this, "Cannot find binding with ID '{}' on '{}'", id,
                         action->actionMap()->name() + "/" + action->name());
    return false;
  }
  return true;
}

// Drawing, CheckIcon and CheckProhibited all go through this name, so sprite names and prohibited
// lists must use the same spelling: a list entry has to read "Right Trigger", not
// "rightTriggerButton".
std::string RebindActionUI::IconName(const Engine::InputAction& action, int bindingIndex) {
  std::string name = action.GetBindingDisplayString(bindingIndex, false);
  if (name == "rightTriggerButton") return "Right Trigger";
  if (name == "leftTriggerButton") return "Left Trigger";
  return name;
}

std::string RebindActionUI::UpdateBindingDisplay(Engine::InputAction* inputActionRef, const std::string& id) {
  const int index = inputActionRef ? inputActionRef->GetBindingIndexById(id) : -1;
  const std::string name = index >= 0 ? IconName(*inputActionRef, index) : std::string{};
  // Returns before the text is touched, so a caller that wants the question marks on screen has to
  // write them itself.
  if (name.empty()) return "??";
  std::string text = "<sprite name=\"" + name + "\">";
  if (Engine::Text* t = m_BindingText.Get()) t->SetText(text);
  return text;
}

void RebindActionUI::UpdateBindingDisplay() {
  const std::string text = UpdateBindingDisplay(actionReference(), binding());
  if (Engine::Text* t = m_BindingText.Get()) t->SetText(text);
  // Layout and path go out empty, so listeners have just the row and the text to work with.
  m_UpdateBindingUIEvent.Invoke(this, text, {}, {});
}

// ---- lifetime ----------------------------------------------------------------------------------

void RebindActionUI::Start() {
  if (ControllerIconsHandler* icons = ControllerIconsHandler::Of(this)) {
    icons->AddTextForRefreshing(m_BindingText.Get());
    // Remembers which text was registered, so OnDestroy takes out that same one even if
    // m_BindingText has been pointed elsewhere since.
    state_.registeredText = m_BindingText;
  }
  if (auto* change = Core::ControllerTypeSource::OnCurrentControllerTypeChange(this)) {
    // This subscription runs from Start to OnDestroy, unlike the redraw one, which follows
    // enabling. OnDestroy builds the same target, method and label to remove it, so change both
    // places together.
    change->AddListener(Engine::Callback<Core::ControllerType>(this, &RebindActionUI::CancelOnTypeChange, "CancelOngoing"));
    state_.subscribedAtStart = true;
  }
}

void RebindActionUI::OnDestroy() {
  if (ControllerIconsHandler* icons = ControllerIconsHandler::Of(this); icons && state_.registeredText.Get())
    icons->RemoveTextForRefreshing(state_.registeredText.Get());
  // A row destroyed before Start has nothing to unsubscribe.
  if (!state_.subscribedAtStart) return;
  if (auto* change = Core::ControllerTypeSource::OnCurrentControllerTypeChange(this))
    change->RemoveListener(Engine::Callback<Core::ControllerType>(this, &RebindActionUI::CancelOnTypeChange, "CancelOngoing"));
}

void RebindActionUI::JoinRows() {
  // The flag makes a second call harmless: without it the row would be listed twice and redrawn
  // twice per controller change.
  if (state_.joined) return;
  state_.joined = true;
  if (auto* change = Core::ControllerTypeSource::OnCurrentControllerTypeChange(this))
    change->AddListener(Engine::Callback<Core::ControllerType>(this, &RebindActionUI::RedrawOnTypeChange, "UpdateBindingDisplay"));
  if (RebindRows* rows = RowsOf(this)) rows->rows.emplace_back(this);
}

void RebindActionUI::OnEnable() { JoinRows(); }

void RebindActionUI::OnDisable() {
  if (state_.joined) {
    state_.joined = false;
    if (auto* change = Core::ControllerTypeSource::OnCurrentControllerTypeChange(this))
      change->RemoveListener(Engine::Callback<Core::ControllerType>(this, &RebindActionUI::RedrawOnTypeChange, "UpdateBindingDisplay"));
    // Entries whose row no longer exists are swept out along with this one.
    if (RebindRows* rows = RowsOf(this))
      std::erase_if(rows->rows, [&](const Engine::Ref<RebindActionUI>& r) { return !r.Get() || r.Get() == this; });
  }
  ListenForDevices(false);
  // Closed while listening: the players get their input back as after a cancel.
  if (state_._rebindOperation && !state_._rebindOperation->finished()) StartReenable();
  // Comes after StartReenable, which copies the operation from the row. Disposing also ends the
  // wait of that routine.
  DisposeOperation();
}

// ---- reset and rebind ----------------------------------------------------------------------------

void RebindActionUI::ResetToDefault() {
  Engine::InputAction* action = nullptr;
  int index = -1;
  if (!ResolveActionAndBinding(action, index)) return;
  const Engine::InputBinding& b = action->binding(index);
  // Both paths are copied before the override is removed, because b refers to the live binding and
  // its override is gone afterwards. Example: this action defaults to Space but is set to E, and
  // another action was overridden to Space. This one returns to Space and the other receives E.
  const std::string defaultPath = b.path;
  const std::optional<std::string> overridePath = b.overridePath;
  action->RemoveBindingOverride(index);
  // An earlier swap gave another action our default control: it gets its own back.
  if (overridePath)
    for (const auto& other : action->actionMap()->actions()) {
      // The action's own bindings are left out, so its other bindings keep their overrides.
      if (other.get() == action) continue;
      for (int i = 0; i < other->bindingCount(); ++i)
        if (other->binding(i).overridePath == defaultPath) other->ApplyBindingOverride(i, *overridePath);
    }
  UpdateBindingDisplay();
}

void RebindActionUI::StartInteractiveRebind() {
  Engine::InputAction* action = nullptr;
  int index = -1;
  if (!ResolveActionAndBinding(action, index)) return;
  const bool composite = action->binding(index).isComposite;
  // The parts of a composite follow it in the list, so listening starts at the next index. With
  // the composite at 0 and parts at 1 to 4, this asks for 1 and OnRebindCompleted chains 2, 3 and
  // 4. A composite that is the last binding is treated as a plain one.
  if (composite && index + 1 < action->bindingCount()) StartRoutine(PerformInteractiveRebind(action, index + 1, true));
  else StartRoutine(PerformInteractiveRebind(action, index, false));
}

void RebindActionUI::CancelOngoing() {
  // The tidying up is left to OnRebindCanceled, which the operation calls back.
  if (state_._rebindOperation) state_._rebindOperation->Cancel();
}

Engine::Routine RebindActionUI::PerformInteractiveRebind(Engine::InputAction* action, int bindingIndex,
                                                         bool allCompositeParts) {
  // The rest runs a frame later, so when a composite moves to its next part, OnRebindCompleted has
  // returned before the new operation is made.
  co_await Engine::NextFrame();
  // The page's asset (and so the action) lives as long as the world's shared copy.
  CancelOngoing();
  // Clears whatever the cancel left behind; does nothing when the row holds no operation.
  DisposeOperation();
  ForEachPlayerMap(*world(), false);
  // Both end handlers enable the action again.
  action->Disable();
  // Read before listening starts, while the binding still has its old control. A rejected rebind
  // returns to this path and a swap hands it to the other action.
  state_.previousPath = action->binding(bindingIndex).effectivePath();
  ListenForDevices(true);

  std::shared_ptr<Engine::RebindingOperation> op = action->PerformInteractiveRebinding(bindingIndex);
  // The callbacks hold a Ref instead of this, because the operation is shared and can outlive the
  // row; they do nothing once the row is gone.
  Engine::Ref<RebindActionUI> self(this);
  // Mouse controls are not accepted as the new binding, and Escape cancels, so it cannot be chosen
  // here either.
  op->WithControlsExcluding("<Mouse>")
      .WithCancelingThrough("<Keyboard>/escape")
      .OnCancel([self](Engine::RebindingOperation&) {
        if (RebindActionUI* row = self.Get()) row->OnRebindCanceled();
      })
      .OnComplete([self, action, bindingIndex, allCompositeParts](Engine::RebindingOperation&) {
        if (RebindActionUI* row = self.Get()) row->OnRebindCompleted(action, bindingIndex, allCompositeParts);
      });
  state_._rebindOperation = op;
  // A later rebind from another row replaces this entry, which is why DisposeOperation compares
  // before clearing it.
  if (RebindRows* rows = RowsOf(this)) rows->active = op;

  // The overlay comes first. The waiting text replaces the icon just when there is no overlay, no
  // rebind text and no start listener, so that the player still gets a sign; the redraw after a
  // cancel or an accepted control removes it.
  if (Engine::GameObject* overlay = m_RebindOverlay.Get()) overlay->SetActive(true);
  else if (!m_RebindText.Get() && m_RebindStartEvent.ListenerCount() == 0)
    if (Engine::Text* t = m_BindingText.Get()) t->SetText("<Waiting...>");
  m_RebindStartEvent.Invoke(this, op.get());
  // Comes last, because the end handlers read the stored operation and start listeners should see
  // it before it listens.
  op->Start();
}

void RebindActionUI::ListenForDevices(bool on) {
  // Asking for the state already in force does nothing, so the end handlers and OnDisable can each
  // switch listening off without checking first.
  if (on == state_.listeningDevices || !world()) return;
  auto& input = Engine::InputSystem::Of(*world());
  if (on) input.onDeviceChange.Add(Engine::Callback<Engine::InputDevice*, Engine::InputDeviceChange>(
        this, &RebindActionUI::OnDeviceChange, "RebindActionUI.OnDeviceChange"));
  else input.onDeviceChange.RemoveTarget(this);
  state_.listeningDevices = on;
}

void RebindActionUI::OnDeviceChange(Engine::InputDevice*, Engine::InputDeviceChange change) {
  // Losing any device cancels, not just the one being rebound; other changes, such as a device
  // being added, are ignored.
  if (change == Engine::InputDeviceChange::Removed || change == Engine::InputDeviceChange::Disconnected) CancelOngoing();
}

// Static, with the world passed in, so that it touches no row: the row may be destroyed while this
// waits.
Engine::Routine RebindActionUI::ReenableInput(std::shared_ptr<Engine::RebindingOperation> op, Engine::World* world) {
  // A disposed operation never completes or cancels: it ends the wait as well.
  while (op && !op->finished()) co_await Engine::NextFrame();
  // The maps come back a quarter of a second after the operation ends, measured in real time.
  co_await Engine::WaitForSecondsRealtime(0.25);
  ForEachPlayerMap(*world, true);
}

void RebindActionUI::StartReenable() {
  // The routine takes its own shared copy, so the operation stays valid for it after the row lets
  // go.
  Engine::Routine routine = ReenableInput(state_._rebindOperation, world());
  // The services object outlives the page, so input comes back even when the page closes.
  Porting::GameServices* services = Porting::GameServices::Instance.Get();
  // Tries the services object, then this row. If neither is active to run a routine, the maps are
  // enabled at once, without the wait.
  if (services && services->gameObject()->activeInHierarchy()) services->StartRoutine(std::move(routine));
  else if (gameObject()->activeInHierarchy()) StartRoutine(std::move(routine));
  else ForEachPlayerMap(*world(), true);
}

// Callers check that the object is active before starting this; the overlay stays up until the
// following frame.
Engine::Routine RebindActionUI::HideOverlayNextFrame() {
  co_await Engine::NextFrame();
  if (Engine::GameObject* overlay = m_RebindOverlay.Get()) overlay->SetActive(false);
}

void RebindActionUI::DisposeOperation() {
  if (!state_._rebindOperation) return;
  // The member is emptied before Dispose runs, so a nested call returns at once instead of
  // disposing twice.
  std::shared_ptr<Engine::RebindingOperation> op = std::move(state_._rebindOperation);
  op->Dispose();
  // The entry would not expire by itself while ReenableInput still holds a copy, so it is reset
  // here, but not if another row's operation has taken its place.
  if (RebindRows* rows = RowsOf(this); rows && rows->active.lock() == op) rows->active.reset();
}

void RebindActionUI::OnRebindCanceled() {
  ListenForDevices(false);
  StartReenable();
  // The action is taken from the operation, so this has to come before the disposal at the end.
  if (Engine::InputAction* action = state_._rebindOperation ? state_._rebindOperation->action() : nullptr) action->Enable();
  m_RebindStopEvent.Invoke(this, state_._rebindOperation.get());
  if (gameObject()->activeInHierarchy()) StartRoutine(HideOverlayNextFrame());
  UpdateBindingDisplay();
  DisposeOperation();
}

void RebindActionUI::OnRebindCompleted(Engine::InputAction* action, int bindingIndex, bool allCompositeParts) {
  ListenForDevices(false);
  StartReenable();
  action->Enable();
  // Queued before the routine for a next composite part, which also waits a frame and then shows
  // the overlay again.
  if (gameObject()->activeInHierarchy()) StartRoutine(HideOverlayNextFrame());
  m_RebindStopEvent.Invoke(this, state_._rebindOperation.get());

  // The checks run left to right and stop at the first that rejects. The duplicate check comes
  // first and may swap with another action on the way.
  if (CheckDuplicateBindings(*action, bindingIndex, allCompositeParts) || CheckIcon(*action, bindingIndex) ||
      CheckProhibited(*action, bindingIndex)) {
    // Puts the old path back as an override. Returning here also ends a composite run: later parts
    // are not asked for, while parts already accepted keep their new controls.
    action->ApplyBindingOverride(bindingIndex, state_.previousPath);
    DisposeOperation();
    return;
  }
  UpdateBindingDisplay();
  DisposeOperation();
  const int next = bindingIndex + 1;
  // Stops at the end of the list or at the first binding that is not a part. With parts at 1 to 4
  // and a separate binding at 5, the run ends after 4.
  if (allCompositeParts && next < action->bindingCount() && action->binding(next).isPartOfComposite)
    StartRoutine(PerformInteractiveRebind(action, next, true));
  if (DeviceBindingsHandler* p = page()) p->CheckIfAllBindingsAssigned();
}

// ---- checks ------------------------------------------------------------------------------------

bool RebindActionUI::CheckDuplicateBindings(Engine::InputAction& action, int bindingIndex, bool allCompositeParts) {
  const Engine::InputBinding& changed = action.binding(bindingIndex);
  const std::string newPath = changed.effectivePath();
  static const std::vector<std::string> none;
  // Without a page both lists are empty, so any other action in the map using the control leads to
  // a rejection.
  const auto& ignore = page() ? page()->ActionDuplicateIgnoreList : none;
  const auto& swappable = page() ? page()->SwappableBindingsList : none;
  for (const Engine::InputBinding& b : action.actionMap()->bindings()) {
    // The action's own bindings are passed over here; for a composite they are compared further
    // down.
    if (b.action == action.name() || Listed(ignore, b.action)) continue;
    if (b.effectivePath() != newPath) continue;
    // Both actions must be on the swappable list; if one is missing, the duplicate is rejected.
    // The first clash found decides.
    if (Listed(swappable, b.action) && Listed(swappable, action.name())) {
      // Leaving straight after the swap matters, because it changes bindings of the map this loop
      // is walking.
      SwapBinding(action, bindingIndex, b.action, newPath);
      return false;
    }
    return true;
  }
  // A part is compared with the bindings before it: part 3 with 0, 1 and 2. Later parts still hold
  // their old controls and are about to be asked for, so they do not count.
  if (allCompositeParts)
    for (int i = 0; i < bindingIndex; ++i)
      if (action.binding(i).effectivePath() == changed.overridePath.value_or("")) {
        Engine::Log::InfoOn(this, "Duplicate binding found: {}", newPath);
        return true;
      }
  return false;
}

void RebindActionUI::SwapBinding(Engine::InputAction& action, int bindingIndex, const std::string& otherActionName,
                                 const std::string& duplicatePath) {
  Engine::InputAction* other = action.actionMap()->FindAction(otherActionName);
  if (!other) return;
  int otherIndex = -1;
  // Takes the first binding of the other action on the contested control; further ones on it are
  // left alone.
  for (int i = 0; i < other->bindingCount() && otherIndex < 0; ++i)
    if (other->binding(i).effectivePath() == duplicatePath) otherIndex = i;
  if (bindingIndex < 0 || bindingIndex >= action.bindingCount()) {
    Engine::Log::ErrorOn(this, "Binding index '{}' is out of range for action '{}'.", bindingIndex, action.name());
    return;
  }
  if (otherIndex < 0) {
    Engine::Log::ErrorOn(this, "Binding index '{}' is out of range for action '{}'.", otherIndex, other->name());
    return;
  }
  other->RemoveBindingOverride(otherIndex);
  // The other action gets what this one had. If this action moved from Space to E and the other
  // was on E, the other is now on Space.
  other->ApplyBindingOverride(otherIndex, state_.previousPath);
  // The other action's icon belongs to another row, so the redraw is asked of the page.
  if (DeviceBindingsHandler* p = page()) p->UpdateBindingDisplay();
  Engine::Log::InfoOn(this, "Swapped bindings: {} (binding {}) with {} (binding {})", action.name(), bindingIndex,
                      other->name(), otherIndex);
}

bool RebindActionUI::CheckIcon(Engine::InputAction& action, int bindingIndex) {
  // The icon set is the binding text's sprite set, which the controller-icon handler swaps;
  // without one there is nothing to check against.
  const Engine::Text* text = m_BindingText.Get();
  const std::shared_ptr<Engine::SpriteSet> icons = text ? text->ResolvedSpriteAsset() : nullptr;
  if (!icons) return false;
  // Looks up the very name the display would use, so an accepted control has a sprite to show.
  if (icons->Find(IconName(action, bindingIndex))) return false;
  Engine::Log::InfoOn(this, "Icon not found: {}", action.binding(bindingIndex).effectivePath());
  return true;
}

bool RebindActionUI::CheckProhibited(Engine::InputAction& action, int bindingIndex) {
  const std::vector<std::string>* list =
      page() ? page()->GetList(Core::ControllerTypeSource::CurrentControllerType(this)) : nullptr;
  // The list is chosen by the controller in use and compared by display name, not by control path.
  // Without a page or a list nothing is prohibited.
  if (!list || !Listed(*list, IconName(action, bindingIndex))) return false;
  Engine::Log::InfoOn(this, "Binding prohibited: {}", action.binding(bindingIndex).effectivePath());
  return true;
}

void RebindActionUI::ClearDuplicates(Engine::InputAction& action, int bindingIndex) {
  // Copied before other bindings are overridden, as the comparison below needs it throughout.
  const std::string path = action.binding(bindingIndex).effectivePath();
  static const std::vector<std::string> none;
  const auto& ignore = page() ? page()->ActionDuplicateIgnoreList : none;
  for (const auto& other : action.actionMap()->actions()) {
    // Actions on the page's ignore list may share a control, and keep it here as they do in
    // CheckDuplicateBindings.
    if (other.get() == &action || Listed(ignore, other->name())) continue;
    // Each binding of the other action on this control is cleared, not just the first. It is
    // overridden, since removing its override would bring its default path back, which may be this
    // same control.
    for (int i = 0; i < other->bindingCount(); ++i)
      if (other->binding(i).effectivePath() == path) other->ApplyBindingOverride(i, "");
  }
}

}  // namespace UI
