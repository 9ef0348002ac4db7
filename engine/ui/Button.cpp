/*
 * Turns left clicks and submit events into a button's onClick or a toggle's change of state,
 * provided the control is active, enabled and interactable. Toggle changes go through
 * SetIsOnWithoutNotify, which stores the value and updates the linked graphic, and SetIsOn adds
 * the notification.
 */
#include "engine/ui/Button.h"

#include "engine/core/ClassRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Graphic.h"

namespace Engine {

ENGINE_REGISTER_CLASS(Button, "Engine.Button");
ENGINE_REGISTER_CLASS(Toggle, "Engine.Toggle");

void Button::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("onClick", onClick);
}

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  Press();
}


void Button::OnSubmit(BaseEventData&) {
  Press();
  // The onClick handlers have just run and may have disabled the button, so the state is checked
  // again.
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  DoStateTransition(SelectionState::Pressed, true);
  // Back to the current state after the fade time, on real time; dies with the button.
  Ref<Button> self(this);
  Tweens::Sequence(*world())
      .AppendInterval(colors.fadeDuration)
      .AppendCallback([self] {
        // The state is read when the callback fires, so a selection change during the fade is
        // respected.
        if (Button* b = self.Get(); b && b->IsActiveAndEnabled()) b->DoStateTransition(b->currentSelectionState(), false);
      })
      .SetUnscaled()
      .SetTarget(this);
}

void Toggle::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("isOn", isOn_);
  v.Field("graphic", graphic);
  v.Field("onValueChanged", onValueChanged);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  // Brings the graphic into line with a value that was loaded through VisitFields, which does not
  // touch it.
  Apply();
}

void Toggle::Apply() {
  if (Graphic* g = graphic.Get())
    if (g->gameObject()) g->SetEnabled(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  Apply();
}

void Toggle::SetIsOn(bool on) {
  // Also stops the recursion when a handler sets the same value again.
  if (isOn_ == on) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

}  // namespace Engine
