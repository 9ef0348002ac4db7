/*
 * Keeps a row's highlight in step with selection: selector, arrow, label style and events change
 * together. Code, the event system and the pointer all meet in SelectOperations, where the
 * selected flag lets just the first call through; deselecting or disabling clears the flag for the
 * next selection. Text passes through ChangeText, which also applies the style.
 */
#include "game/ui/CustomSelectable.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "game/core/settings/LanguagesHelper.h"
#include "game/ui/LabelStyle.h"

ENGINE_REGISTER_CLASS(UI::CustomSelectable, "UI.CustomSelectable");

namespace UI {

void CustomSelectable::VisitFields(Engine::FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("selector", selector);
  v.Field("arrow", arrow);
  v.Field("startXPosition", startXPosition);
  v.Field("endXPosition", endXPosition);
  v.Field("slideDuration", slideDuration);
  v.Field("textHeader", textHeader);
  v.Field("basicWeight", basicWeight);
  v.Field("onSelectWeight", onSelectWeight);
  v.Field("basicFontSize", basicFontSize);
  v.Field("onSelectFontSize", onSelectFontSize);
  v.Field("onSelect", onSelect);
  v.Field("onDeselect", onDeselect);
  v.Field("onHeaderTextChange", onHeaderTextChange);
  v.Field("useFormat", useFormat);
}

void CustomSelectable::Start() {
  selected = false;
  if (Engine::Text* label = textHeader.Get()) {
    textValue = label->text();
    label->fontSize = static_cast<float>(basicFontSize);
  }
  // Brings the label to its unselected look and tells header listeners the starting text.
  ChangeText(textValue, false);
}

void CustomSelectable::Select() {
  Selectable::Select();
  SelectOperations();
}

void CustomSelectable::SelectOperations() {
  // One selection can arrive more than once, as from OnPointerEnter, which calls Select and then
  // this; the guard keeps onSelect to one call per selection.
  if (selected) return;
  // Covers a selection that comes before Start has read the label; ChangeText below would
  // otherwise blank it.
  if (textValue.empty())
    if (Engine::Text* label = textHeader.Get()) textValue = label->text();
  selected = true;
  EffectOnSelect(true);
  ChangeText(textValue, true);
  onSelect.Invoke();
}

void CustomSelectable::OnSelect(Engine::BaseEventData& eventData) {
  Selectable::OnSelect(eventData);
  SelectOperations();
}

void CustomSelectable::OnDeselect(Engine::BaseEventData& eventData) {
  Selectable::OnDeselect(eventData);
  EffectOnSelect(false);
  ChangeText(textValue, false);
  selected = false;
  onDeselect.Invoke();
}

void CustomSelectable::OnDisable() {
  Selectable::OnDisable();
  // Resets the look as OnDeselect does, but without raising onDeselect.
  EffectOnSelect(false);
  ChangeText(textValue, false);
  selected = false;
}

void CustomSelectable::OnPointerEnter(Engine::PointerEventData& eventData) {
  Selectable::OnPointerEnter(eventData);
  Select();
  SelectOperations();
}

void CustomSelectable::OnPointerClick(Engine::PointerEventData& eventData) {
  if (eventData.button == Engine::PointerEventData::InputButton::Left) OnPointerClickAction(eventData);
}

void CustomSelectable::MoveSelector(bool active) {
  Engine::RectTransform* s = selector.Get();
  if (!s || world()->IsTearingDown()) return;
  // A quick select and deselect would otherwise leave two tweens pulling the bar to opposite ends.
  // The new slide starts from wherever the bar is and keeps its y.
  slide_.Kill();
  slide_ = Engine::Tweens::AnchorPos(*s, {active ? endXPosition : startXPosition, s->anchoredPosition.y}, slideDuration)
               .SetUnscaled();  // slides in a paused menu too
}

void CustomSelectable::EffectOnSelect(bool isSelected) {
  if (auto* s = selector.Get()) {
    s->gameObject()->SetActive(isSelected);
    MoveSelector(isSelected);
  }
  if (auto* a = arrow.Get()) a->gameObject()->SetActive(isSelected);
}

void CustomSelectable::ChangeText(const std::string& value, bool isSelected) {
  // The value is not stored in textValue, so text passed from elsewhere lasts until the next
  // selection change writes textValue back.
  if (Engine::Text* label = textHeader.Get()) label->SetText(value);
  FormatText(isSelected);
  onHeaderTextChange.Invoke(value);
}

bool CustomSelectable::CanChangeFontStyle() const { return useFormat && !LanguagesHelper::IsCurrentLocalAsian(); }

void CustomSelectable::FormatLabel(Engine::Text& label, bool isSelected) const {
  UI::FormatLabel(label, isSelected, basicWeight, onSelectWeight, basicFontSize, onSelectFontSize, useFormat);
}

void CustomSelectable::FormatText(bool isSelected) {
  if (Engine::Text* label = textHeader.Get()) FormatLabel(*label, isSelected);
}

}  // namespace UI
