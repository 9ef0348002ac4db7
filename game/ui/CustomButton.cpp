/*
 * Turns selection, hover, click and submit events into the button's highlight and its scene
 * events. Selecting from code goes through Select, which announces the button and then hands over
 * to the base class; OnSelect and OnDeselect switch the selector, label and events together
 * through EffectOnSelect. Left clicks and submits both end in Press, the one place that raises
 * onClick.
 */
#include "game/ui/CustomButton.h"

#include "engine/tween/Tweens.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/LabelStyle.h"

void CustomButton::VisitFields(Engine::FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("selector", selector);
  v.Field("onSelect", onSelect);
  v.Field("onDeselect", onDeselect);
  v.Field("onDisable", onDisable);
  v.Field("header", header);
  v.Field("basicWeight", basicWeight);
  v.Field("onSelectWeight", onSelectWeight);
  v.Field("basicFontSize", basicFontSize);
  v.Field("onSelectFontSize", onSelectFontSize);
  v.Field("onClick", onClick);
}

namespace {
struct SelectActionEvent {
  Engine::Multicast<CustomButton*> event;
};
}  // namespace

CustomButton::SelectAction& CustomButton::OnSelectAction(Engine::World& world) {
  // Kept in the world's own services under a private wrapper type, so listeners in one world are
  // not called for buttons of another.
  return world.services().State<SelectActionEvent>().event;
}

void CustomButton::Select() {
  OnSelectAction(*world()).Invoke(this);
  Selectable::Select();
}

void CustomButton::EffectOnSelect(bool selected) {
  if (auto* s = selector.Get()) s->gameObject()->SetActive(selected);
  FormatText(selected);
  EventsOnSelect(selected);
}

void CustomButton::EventsOnSelect(bool selected) {
  if (selected) onSelect.Invoke();
  else onDeselect.Invoke();
}

void CustomButton::FormatText(bool selected) {
  if (Engine::Text* label = header.Get())
    UI::FormatLabel(*label, selected, basicWeight, onSelectWeight, basicFontSize, onSelectFontSize, true);
}

void CustomButton::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void CustomButton::OnPointerClick(Engine::PointerEventData& eventData) {
  if (eventData.button == Engine::PointerEventData::InputButton::Left) Press();
}


void CustomButton::OnSubmit(Engine::BaseEventData&) {
  Press();
  // Checked again because an onClick listener may have disabled the button or made it
  // non-interactable; the pressed look is then skipped.
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  DoStateTransition(Engine::SelectionState::Pressed, true);
  // Back to the current state after the fade time, on real time; dies with the button.
  Engine::Ref<CustomButton> self(this);
  Engine::Tweens::Sequence(*world())
      .AppendInterval(colors.fadeDuration)
      .AppendCallback([self] {
        // The state is read when the timer fires, so a button deselected meanwhile goes to its
        // present state, not the one it had on submit.
        if (CustomButton* b = self.Get(); b && b->IsActiveAndEnabled()) b->DoStateTransition(b->currentSelectionState(), false);
      })
      .SetUnscaled()
      .SetTarget(this);
}

void CustomButton::OnPointerEnter(Engine::PointerEventData& eventData) {
  if (!IsInteractable()) return;
  Selectable::OnPointerEnter(eventData);
  OnSelectAction(*world()).Invoke(this);
  // Hover raises onSelect directly rather than through EffectOnSelect, so this line switches no
  // selector and restyles no label.
  onSelect.Invoke();
}

void CustomButton::OnSelect(Engine::BaseEventData& eventData) {
  Selectable::OnSelect(eventData);
  EffectOnSelect(true);
}

void CustomButton::OnDeselect(Engine::BaseEventData& eventData) {
  Selectable::OnDeselect(eventData);
  EffectOnSelect(false);
}

void CustomButton::OnDisable() {
  onDisable.Invoke();
  Selectable::OnDisable();
}
