/*
 * Drives a controls row whose presets each write one control path into several bindings at once.
 * Enabling works out the current preset by comparing the first entry's keyboard binding with its
 * options, and Next steps on from there and hands the index to SetPreset. SetPreset resolves an
 * action and binding per entry, overrides it and unbinds other actions on the same control.
 * Drawing joins the icons of the entries into one text.
 */
#include "game/input/rebinding/RebindActionComplex.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/scene/Messages.h"
#include "engine/ui/Text.h"
#include "game/input/rebinding/DeviceBindingsHandler.h"

namespace UI {

ENGINE_REGISTER_CLASS(RebindActionComplex, "RebindActionComplex");
ENGINE_REGISTER_MESSAGE(RebindActionComplex, Next);
ENGINE_REGISTER_MESSAGE(RebindActionComplex, SetPreset);
ENGINE_REGISTER_CLASS(SetImageForPlatforms, "SetImageForPlatforms");
ENGINE_REGISTER_CLASS(SetTextForPlatforms, "SetTextForPlatforms");

void RebindActionComplex::Rebinds::VisitFields(Engine::FieldVisitor& v) {
  v.Field("actionsRef", actionsRef);
  v.Field("bindingPC", bindingPC);
  v.Field("bindingPad", bindingPad);
  v.Field("overrideOptions", overrideOptions);
}

void RebindActionComplex::VisitFields(Engine::FieldVisitor& v) {
  RebindActionUI::VisitFields(v);
  v.Field("bindings", bindings);
  // A loaded value lasts until OnEnable, which works the index out again.
  v.Field("currentPresetIndex", currentPresetIndex);
}

void SetTextForPlatforms::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("PS5", PS5);
  v.Field("PS4", PS4);
  v.Field("Xbox", Xbox);
  v.Field("Switch", Switch);
}

const std::string& RebindActionComplex::EntryBinding(const Rebinds& entry) const {
  return Core::ControllerTypeSource::CurrentControllerType(this) == Core::ControllerType::Keyboard ? entry.bindingPC
                                                                                          : entry.bindingPad;
}

bool RebindActionComplex::Resolve(const Rebinds& entry, Engine::InputAction*& action, int& index) const {
  Engine::InputActionAsset* a = asset();
  action = a && !entry.actionsRef.empty() ? a->FindAction(entry.actionsRef) : nullptr;
  if (!action || action->bindingCount() == 0) return false;
  const std::string& id = EntryBinding(entry);
  // An entry without an id means the action's first binding; an unknown id is logged and fails. On
  // false the action may still be set, so callers must go by the result.
  index = id.empty() ? 0 : action->GetBindingIndexById(id);
  if (index < 0) {
    Engine::Log::ErrorOn(this, "Cannot find binding with ID '{}' on '{}'", id, entry.actionsRef);
    return false;
  }
  return true;
}

void RebindActionComplex::OnEnable() {
  // Replaces the plain row's enabling: the preset is the one the keyboard binding matches.
  currentPresetIndex = 0;
  if (!bindings.empty()) {
    const Rebinds& first = bindings.front();
    Engine::InputActionAsset* a = asset();
    Engine::InputAction* action = a && !first.actionsRef.empty() ? a->FindAction(first.actionsRef) : nullptr;
    const int index = action ? action->GetBindingIndexById(first.bindingPC) : -1;
    // The first matching option wins, and without a match preset 0 stands.
    if (index >= 0)
      for (size_t i = 0; i < first.overrideOptions.size(); ++i)
        if (first.overrideOptions[i] == action->binding(index).effectivePath()) {
          currentPresetIndex = static_cast<int>(i);
          break;
        }
  }
  UpdateBindingDisplay();
}

void RebindActionComplex::Next() {
  const size_t count = bindings.empty() ? 0 : bindings.front().overrideOptions.size();
  if (count == 0) return;
  // Wraps round by the first entry's option count: with 3 presets, 2 leads to (2 + 1) % 3 = 0.
  SetPreset(static_cast<int>((static_cast<size_t>(currentPresetIndex) + 1) % count));
}

void RebindActionComplex::SetPreset(int index) {
  currentPresetIndex = index;
  for (const Rebinds& entry : bindings) {
    Engine::InputAction* action = nullptr;
    int bindingIndex = -1;
    if (!Resolve(entry, action, bindingIndex)) continue;
    // Option lists may differ in length: index 2 leaves an entry with two options as it was.
    if (index < 0 || index >= static_cast<int>(entry.overrideOptions.size())) continue;
    action->ApplyBindingOverride(bindingIndex, entry.overrideOptions[static_cast<size_t>(index)]);
    // Must follow the override, since it reads the control to clear from the binding's new path.
    ClearDuplicates(*action, bindingIndex);
  }
  if (DeviceBindingsHandler* p = page()) p->CheckIfAllBindingsAssigned();
}

void RebindActionComplex::UpdateBindingDisplay() {
  std::string joined;
  Engine::InputActionAsset* a = asset();
  for (const Rebinds& entry : bindings) {
    Engine::InputAction* action = a && !entry.actionsRef.empty() ? a->FindAction(entry.actionsRef) : nullptr;
    joined += UpdateBindingDisplay(action, EntryBinding(entry));
  }
  // The base redraw writes its own single icon to the same text, so the joined text has to be set
  // after it.
  RebindActionUI::UpdateBindingDisplay();
  if (Engine::Text* t = m_BindingText.Get()) t->SetText(joined);
}

}  // namespace UI
