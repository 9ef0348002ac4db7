/*
 * Gives a menu button its selected and plain looks and relays selection to events. Engine
 * callbacks and direct calls meet in Look, which moves the selector, toggles the arrow, restyles
 * the label and records isSelected. Select and SelectNoEvent also make the button the event
 * system's selection. Separately, Interactable switches the inner button's flag, which OnEnable
 * and OnDisable set from two serialized values.
 */
#include "game/ui/MenuButton.h"

#include "engine/render/Material.h"
#include "engine/core/ClassRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/input/InputManager.h"
#include "game/input/VirtualTouch.h"
#include "game/ui/LabelStyle.h"

ENGINE_REGISTER_CLASS(MenuButton, "MenuButton");
ENGINE_REGISTER_MESSAGE(MenuButton, Select);
ENGINE_REGISTER_MESSAGE(MenuButton, SelectNoEvent);

// ---- GameButton --------------------------------------------------------------------------------
void GameButton::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("onSelect", onSelect);
  v.Field("onDeselect", onDeselect);
  v.Field("onDisable", onDisable);
  v.Field("selectable", selectable);
}

// Stores what it finds, so the search on the object is repeated only while the reference is empty.
// The result is null when the object has no Selectable.
Engine::Selectable* GameButton::Accompanied() {
  if (!selectable.Get()) selectable = Engine::Ref<Engine::Selectable>(GetComponent<Engine::Selectable>());
  return selectable.Get();
}

void GameButton::OnPointerEnter(Engine::PointerEventData&) {
  Engine::Selectable* s = Accompanied();
  if (s && s->IsInteractable()) s->Select();
}

void GameButton::OnSelect(Engine::BaseEventData&) {
  onSelect.Invoke();
  onSelectAction.Invoke(this);
}

void GameButton::OnDisable() { onDisable.Invoke(); }

// ---- MenuButton --------------------------------------------------------------------------------
void MenuButton::VisitFields(Engine::FieldVisitor& v) {
  GameButton::VisitFields(v);
  v.Field("basicButton", basicButton);
  v.Field("interactiveOnEnable", interactiveOnEnable);
  v.Field("interactiveOnDisable", interactiveOnDisable);
  v.Field("selector", selector);
  v.Field("arrow", arrow);
  v.Field("textMesh", textMesh);
  v.Field("startXPosition", startXPosition);
  v.Field("endXPosition", endXPosition);
  v.Field("slideDuration", slideDuration);
  v.Field("basicWeight", basicWeight);
  v.Field("onSelectWeight", onSelectWeight);
  v.Field("basicFontSize", basicFontSize);
  Engine::MaterialByShaderField(v, "onSelectTextMaterial", onSelectTextMaterial);
  Engine::MaterialByShaderField(v, "textBaseMaterial", textBaseMaterial);
  v.Field("onSelectFontSize", onSelectFontSize);
  v.Field("onInteractable", onInteractable);
  v.Field("useItalic", useItalic);
  v.Field("backup", backup);
}

bool MenuButton::Interactable() const {
  Engine::Button* b = basicButton.Get();
  return b && b->interactable();
}

void MenuButton::Interactable(bool value) {
  Engine::Button* b = basicButton.Get();
  if (!b) return;
  b->SetInteractable(value);
  // onInteractable is raised on each call with true, even if the flag was already on.
  if (value) {
    onInteractable.Invoke();
    return;
  }
  Engine::Selectable* fallback = backup.Get();
  Engine::EventSystem* es = Engine::EventSystem::Current(this);
  if (!fallback || !es) return;
  Engine::GameObject* current = es->currentSelectedGameObject();
  // A selection that sits on another object is left alone, so disabling this button does not pull
  // the player away from it.
  if (!current || current == gameObject()) fallback->Select();
}

void MenuButton::SetInteractable(bool interactable) {
  // Both values are stored so that the next enable or disable does not undo the change.
  interactiveOnEnable = interactiveOnDisable = interactable;
  if (Engine::Button* b = basicButton.Get()) b->SetInteractable(interactable);
}

// Look(false) also arrives here when the button is disabled during teardown, so no tween is
// started on a world that is going away. The running slide is killed first; otherwise a quick
// change of selection would leave two tweens pulling the bar to opposite ends. Only x is animated,
// y keeps its present value.
void MenuButton::MoveSelector(bool active) {
  Engine::RectTransform* s = selector.Get();
  if (!s || world()->IsTearingDown()) return;
  slide_.Kill();
  const Engine::Vector2 to{active ? endXPosition : startXPosition, s->anchoredPosition.y};
  slide_ = Engine::Tweens::AnchorPos(*s, to, slideDuration).SetUnscaled();  // slides in a paused menu too
}

void MenuButton::EffectOnSelect(bool selected) {
  if (auto* s = selector.Get()) {
    s->gameObject()->SetActive(selected);
    MoveSelector(selected);
  }
  if (auto* a = arrow.Get()) a->gameObject()->SetActive(selected);
}

void MenuButton::FormatText(bool selected) {
  Engine::Text* label = textMesh.Get();
  if (!label) return;
  UI::FormatLabel(*label, selected, basicWeight, onSelectWeight, basicFontSize, onSelectFontSize, useItalic);
  if (auto& m = selected ? onSelectTextMaterial : textBaseMaterial) label->fontMaterial = m;
}

void MenuButton::Look(bool selected) {
  EffectOnSelect(selected);
  FormatText(selected);
  isSelected = selected;
}

void MenuButton::SelectAnimation(bool select) { Look(select); }

void MenuButton::SelectNoEvent() {
  // Without a Selectable on the same object neither the selection nor the look changes.
  if (!GetComponent<Engine::Selectable>()) return;
  if (Engine::EventSystem* es = Engine::EventSystem::Current(this)) es->SetSelectedGameObject(gameObject());
  // Applied directly as well, so the button looks selected even when there is no event system.
  Look(true);
}


void MenuButton::Select() {
  // The phone build's work-around (a touch at the corner wakes the touch layer's selection); on
  // the desktop it would do nothing, so it is not sent.
  if (auto* im = world()->services().Get<UI::InputManager>(); im && im->Phone())
    StartRoutine(UI::VirtualTouch::CreateVirtualTouch({0, 0}));
  // The two events below are raised even if this call returned early for want of a Selectable.
  SelectNoEvent();
  onSelect.Invoke();
  onSelectAction.Invoke(this);
}

void MenuButton::OnSelect(Engine::BaseEventData& eventData) {
  // The look comes first, so listeners of onSelect already find isSelected true; OnDeselect keeps
  // the same order.
  Look(true);
  GameButton::OnSelect(eventData);
}

void MenuButton::OnDeselect(Engine::BaseEventData&) {
  Look(false);
  onDeselect.Invoke();
}

// Hovering selects the button, as in GameButton, and then applies the look itself rather than
// relying on Select to lead to OnSelect. A button that is not interactable ignores the pointer.
void MenuButton::OnPointerEnter(Engine::PointerEventData&) {
  Engine::Selectable* s = Accompanied();
  if (!s || !s->IsInteractable()) return;
  s->Select();
  Look(true);
}

void MenuButton::Start() {
  // Sets the size alone; weight, italics and material follow when Look calls FormatText.
  if (Engine::Text* label = textMesh.Get()) label->fontSize = static_cast<float>(basicFontSize);
}

void MenuButton::OnEnable() {
  // Goes through Interactable, so enabling with interactiveOnEnable set also raises
  // onInteractable.
  if (basicButton.Get()) Interactable(interactiveOnEnable);
}

void MenuButton::OnDisable() {
  // onDisable is raised while isSelected still holds its old value. The plain look follows, so a
  // button enabled again does not come back looking selected. The flag is set last, and with
  // interactiveOnDisable false this can pass the selection to backup.
  GameButton::OnDisable();
  Look(false);
  if (basicButton.Get()) Interactable(interactiveOnDisable);
}
