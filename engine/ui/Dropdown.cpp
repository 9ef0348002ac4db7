/*
 * Keeps an index into a list of text options and mirrors the chosen text in the caption. Moves,
 * clicks and submits all go through Step, then SetValue, which stores the index by
 * SetValueWithoutNotify and raises the event.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Text.h"

namespace Engine {

ENGINE_REGISTER_CLASS(Dropdown, "Engine.Dropdown");

void Dropdown::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("captionText", captionText);
  v.Field("options", options);
  v.Field("value", value_);
  v.Field("onValueChanged", onValueChanged);
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::SetValue(int v) {
  const int before = value_;
  SetValueWithoutNotify(v);
  // The comparison uses the clamped value: with 3 options and value 2, SetValue(9) ends at 2 again
  // and raises nothing.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

// A non-empty list needs value_ to be a valid index here, so code that shortens options must
// adjust the value first.
void Dropdown::RefreshShownValue() {
  if (Text* t = captionText.Get()) t->SetText(options.empty() ? std::string() : options[static_cast<size_t>(value_)]);
}

void Dropdown::Step(int by) {
  if (options.empty() || !IsActiveAndEnabled() || !IsInteractable()) return;
  const int n = static_cast<int>(options.size());
  // The second remainder handles negatives: from 0 by -1 with 3 options, -1 becomes 2.
  SetValue(((value_ + by) % n + n) % n);
}

void Dropdown::OnMove(AxisEventData& eventData) {
  if (eventData.moveDir == MoveDirection::Left || eventData.moveDir == MoveDirection::Right) {
    // Left and right are consumed even when Step does nothing.
    eventData.Use();
    Step(eventData.moveDir == MoveDirection::Right ? 1 : -1);
    return;
  }
  Selectable::OnMove(eventData);
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerEventData::InputButton::Left) Step(1);
}

void Dropdown::OnSubmit(BaseEventData&) { Step(1); }

}  // namespace Engine
