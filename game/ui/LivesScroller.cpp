/*
 * Runs two menu rows that turn sideways moves into steps. In LivesScroller a step goes through
 * ChangeValue, which wraps the index, and then SetContent, which writes the label, passes the
 * count to the mutator switches and raises onChangedContent. contentSelected is its editing flag:
 * submit toggles it, deselecting or disabling clears it, and the arrows are switched along with
 * it. ResolutionScroller keeps no value of its own and forwards its steps to an options button.
 */
#include "game/ui/LivesScroller.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/OptionsButton.h"
#include "game/core/settings/SettingsID.h"
#include "game/ui/MutatorServices.h"

ENGINE_REGISTER_CLASS(UI::LivesScroller, "UI.LivesScroller");
ENGINE_REGISTER_CLASS(UI::ResolutionScroller, "UI.ResolutionScroller");
ENGINE_REGISTER_MESSAGE(UI::LivesScroller, FormatContentText);
ENGINE_REGISTER_MESSAGE(UI::LivesScroller, ChangeValue);
// With an index the row moves there; without one it shows its current value again.
static Engine::detail::MessageRegistrar livesScrollerMessages([] {
  // SetContent is overloaded, so the lambda chooses by the argument's kind. A float is cut towards
  // zero: 2.7 selects index 2.
  Engine::Messages::RegisterCall<UI::LivesScroller>("SetContent", [](UI::LivesScroller& s, const Engine::MessageArg& a) {
    if (a.kind == Engine::MessageArg::Kind::Int) s.SetContent(a.intValue);
    else if (a.kind == Engine::MessageArg::Kind::Float) s.SetContent(static_cast<int>(a.floatValue));
    else s.SetContent();
  });
});

namespace UI {

void LivesScroller::VisitFields(Engine::FieldVisitor& v) {
  CustomSelectable::VisitFields(v);
  v.Field("content", content);
  v.Field("defaultContentIndex", defaultContentIndex);
  v.Field("textField", textField);
  v.Field("onStart", onStart);
  v.Field("onChangedContent", onChangedContent);
  v.Field("onDisable", onDisable);
  v.Field("leftArrow", leftArrow);
  v.Field("rightArrow", rightArrow);
  v.Field("currentIndex", currentIndex);
}

void LivesScroller::Start() {
  CustomSelectable::Start();
  // Applies the serialized currentIndex, so a row with a valid index sets the number of lives as
  // soon as it starts, before any input. onChangedContent is therefore raised ahead of onStart.
  SetContent();
  SetArrows(contentSelected);
  onStart.Invoke();
}

void LivesScroller::SetArrows(bool enable) {
  if (auto* l = leftArrow.Get()) l->SetActive(enable);
  if (auto* r = rightArrow.Get()) r->SetActive(enable);
}

void LivesScroller::ChangeValue(int moveValue) {
  const int count = static_cast<int>(content.size());
  if (count == 0) return;
  // % keeps the sign of the dividend, so count is added before the second modulo. With 5 counts, a
  // step of -1 from index 0 gives -1, then 4; a step of +1 from index 4 gives 5, then 0.
  currentIndex = ((currentIndex + moveValue) % count + count) % count;
  SetContent();
}

void LivesScroller::SetContent(int index) {
  // The same index again changes nothing and raises no event. An index outside the list is stored
  // but neither shown nor applied; the next ChangeValue wraps it back into range.
  if (index == currentIndex) return;
  currentIndex = index;
  SetContent();
}

// Doubles as a refresh: with a valid index it sets the lives and raises onChangedContent even when
// the index has not moved.
void LivesScroller::SetContent() {
  if (content.empty() || currentIndex < 0 || currentIndex >= static_cast<int>(content.size())) return;
  SetText(currentIndex);
  SetLives(content[static_cast<size_t>(currentIndex)]);
  onChangedContent.Invoke();
}

void LivesScroller::SetText(int index) {
  if (Engine::Text* t = textField.Get(); t && index >= 0 && index < static_cast<int>(content.size()))
    t->SetText(std::to_string(content[static_cast<size_t>(index)]));
}

void LivesScroller::SetLives(int lives) {
  // Without a registered IMutatorSwitches the count goes nowhere, though the label and the event
  // still follow the index.
  if (auto* mutators = world()->services().Get<IMutatorSwitches>()) mutators->SetNumberOfLives(lives);
}

void LivesScroller::FormatContentText(bool isSelected) {
  if (Engine::Text* t = textField.Get()) FormatLabel(*t, isSelected);
}

void LivesScroller::OnSubmit(Engine::BaseEventData&) {
  contentSelected = !contentSelected;
  SetArrows(contentSelected);
}

void LivesScroller::OnMove(Engine::AxisEventData& eventData) {
  const bool sideways = eventData.moveDir == Engine::MoveDirection::Left || eventData.moveDir == Engine::MoveDirection::Right;
  // Up and down go to Selectable even while editing, and sideways moves do so outside editing.
  // Only a move that steps the value is marked as used.
  if (!contentSelected || !IsActiveAndEnabled() || !IsInteractable() || !sideways) {
    Selectable::OnMove(eventData);
    return;
  }
  eventData.Use();
  ChangeValue(eventData.moveDir == Engine::MoveDirection::Right ? 1 : -1);
}

void LivesScroller::OnDeselect(Engine::BaseEventData& eventData) {
  contentSelected = false;
  SetArrows(false);
  CustomSelectable::OnDeselect(eventData);
}

void LivesScroller::OnDisable() {
  // Editing ends before the event is raised, so listeners find contentSelected false, and a row
  // enabled again starts outside editing.
  contentSelected = false;
  SetArrows(false);
  onDisable.Invoke();
  CustomSelectable::OnDisable();
}

void ResolutionScroller::VisitFields(Engine::FieldVisitor& v) {
  CustomSelectable::VisitFields(v);
  v.Field("button", button);
  v.Field("provider", providerName);
}

void ResolutionScroller::Awake() {
  CustomSelectable::Awake();
  // A provider assigned beforehand is kept; the name is looked up only when there is none.
  if (!provider) provider = Core::SettingsProviderNamed(*world(), providerName);
}

void ResolutionScroller::ChangeValue(int moveValue) {
  Engine::OptionsButton* b = button.Get();
  if (!b) return;
  // Only the exact value 1 goes forward. Any other, 0 and 2 included, goes back by one option.
  if (moveValue == 1) b->Next();
  else b->Prev();
}

void ResolutionScroller::OnMove(Engine::AxisEventData& eventData) {
  const bool sideways = eventData.moveDir == Engine::MoveDirection::Left || eventData.moveDir == Engine::MoveDirection::Right;
  // There is no editing state here: while the row is active and interactable, left and right step
  // the option and do not reach Selectable.
  if (!IsActiveAndEnabled() || !IsInteractable() || !sideways) {
    Selectable::OnMove(eventData);
    return;
  }
  eventData.Use();
  ChangeValue(eventData.moveDir == Engine::MoveDirection::Right ? 1 : -1);
}

void ResolutionScroller::OnPointerClickAction(Engine::PointerEventData&) {
  if (Engine::OptionsButton* b = button.Get()) b->Next();
}

}  // namespace UI
