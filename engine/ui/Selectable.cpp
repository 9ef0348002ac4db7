/*
 * Tracks selection and pointer state for an interface control, shows it as a tint on a graphic,
 * and finds the neighbour to move to. Event handlers set one of three flags and then re-evaluate;
 * a fixed priority turns the flags into one state, and DoStateTransition sets or fades the tint.
 * OnEnable and OnDisable keep a list per world, which FindSelectable searches for navigation
 * targets. Moves pass from OnMove through the finder for that direction to Navigate, which asks
 * the event system to select the result.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <limits>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_ENUM_NAMES(Navigation::Mode, {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Automatic", 3}, {"Explicit", 4})
ENGINE_REGISTER_CLASS(Selectable, "Engine.Selectable");

namespace {
// The enabled selectables of one world, kept by weak handles.
struct SelectableList {
  std::vector<Ref<Selectable>> items;
};
}  // namespace

void Navigation::VisitFields(FieldVisitor& v) {
  v.Field("mode", mode);
  v.Field("wrapAround", wrapAround);
  v.Field("selectOnUp", selectOnUp);
  v.Field("selectOnDown", selectOnDown);
  v.Field("selectOnLeft", selectOnLeft);
  v.Field("selectOnRight", selectOnRight);
}

void ColorBlock::VisitFields(FieldVisitor& v) {
  v.Field("normalColor", normalColor);
  v.Field("highlightedColor", highlightedColor);
  v.Field("pressedColor", pressedColor);
  v.Field("selectedColor", selectedColor);
  v.Field("disabledColor", disabledColor);
  v.Field("colorMultiplier", colorMultiplier);
  v.Field("fadeDuration", fadeDuration);
}

void Selectable::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("interactable", interactable_);
  v.Field("navigation", navigation);
  v.Field("colors", colors);
  v.Field("targetGraphic", targetGraphic);
}

std::vector<Selectable*> Selectable::AllSelectables(World& world) {
  std::vector<Selectable*> out;
  auto& list = world.services().State<SelectableList>().items;
  // Handles whose object is gone are dropped here first, so the returned pointers are not null.
  // They are raw pointers for immediate use, not for keeping across frames.
  std::erase_if(list, [](const Ref<Selectable>& r) { return !r.Get(); });
  for (auto& r : list) out.push_back(r.Get());
  return out;
}

void Selectable::OnEnable() {
  auto& list = world()->services().State<SelectableList>().items;
  // The search keeps a selectable from being listed twice.
  if (std::find(list.begin(), list.end(), Ref<Selectable>(this)) == list.end()) list.emplace_back(this);
  // The event system may already hold this object as selected, in which case the flag has to catch
  // up without a select event.
  if (EventSystem* es = EventSystem::Current(this); es && es->currentSelectedGameObject() == gameObject())
    hasSelection_ = true;
  isPointerDown_ = false;
  DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() {
  auto& list = world()->services().State<SelectableList>().items;
  std::erase(list, Ref<Selectable>(this));
  // The flags are cleared too, so a control that is enabled again does not come back hovered or
  // pressed.
  InstantClearState();
}

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // The selection stays where it is; only the look changes.
  if (!on) isPointerDown_ = false;
  // Goes straight to DoStateTransition because EvaluateAndTransitionToSelectionState returns early
  // for a control that is not interactable, and the disabled colour would not appear.
  if (IsActiveAndEnabled()) DoStateTransition(currentSelectionState(), true);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::IsInteractable(gameObject()); }

void Selectable::Select() {
  EventSystem* es = EventSystem::Current(this);
  // A request made while the event system is already changing its selection is dropped.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(gameObject());
}

// The order of the tests is the priority: a selected control under the pointer shows Selected, and
// pressing it shows Pressed. Disabled hides all the flags without clearing them.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::InstantClearState() {
  isPointerInside_ = isPointerDown_ = hasSelection_ = false;
  DoStateTransition(SelectionState::Normal, true);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  Graphic* g = targetGraphic.Get();
  if (!g || world()->IsTearingDown()) return;
  Color c = state == SelectionState::Highlighted ? colors.highlightedColor
            : state == SelectionState::Pressed   ? colors.pressedColor
            : state == SelectionState::Selected  ? colors.selectedColor
            : state == SelectionState::Disabled  ? colors.disabledColor
                                                 : colors.normalColor;
  c = c * colors.colorMultiplier;
  // A running fade is stopped even for an instant change, or it would go on writing the tint over
  // the new colour.
  Tweens::Kill(*world(), g);
  if (instant || colors.fadeDuration <= 0) {
    g->tint = c;
    return;
  }
  // The fade can outlast the graphic, so both callbacks hold a handle and look it up on each use
  // instead of keeping the raw pointer.
  Ref<Graphic> target(g);
  Tweens::To(
      *world(), [target] { return target.Get() ? target->tint : Color::white(); },
      [target](Color v) {
        if (Graphic* t = target.Get()) t->tint = v;
      },
      c, colors.fadeDuration)
      .SetUnscaled()
      .SetTarget(g);
}

Rect Selectable::ScreenRect() const {
  auto* rt = GetComponent<RectTransform>();
  // Without a rect transform the result is an empty rectangle; without a canvas the scale is 1.
  if (!rt) return {};
  Rect r = rt->CanvasRect();
  Canvas* canvas = rt->canvas();
  float s = canvas ? canvas->scaleFactor() : 1.f;
  return Rect(r.x * s, r.y * s, r.width * s, r.height * s);
}

// Picks the best interactable control in a direction by the position of its centre. Candidates
// ahead compete by score; with wrapAround those behind are remembered as a fallback. Returns null
// when nothing fits or the direction has no length.
Selectable* Selectable::FindSelectable(Vector2 dir) const {
  const float len = dir.magnitude();
  if (len <= 0) return nullptr;
  dir = Vector2{dir.x / len, dir.y / len};
  const Rect own = ScreenRect();
  const Vector2 center{own.x + own.width * 0.5f, own.y + own.height * 0.5f};
  // From the point of the own rectangle's edge in that direction, as far as the box allows.
  const Vector2 from{center.x + dir.x * own.width * 0.5f, center.y + dir.y * own.height * 0.5f};
  float best = -std::numeric_limits<float>::infinity();
  float farthest = -std::numeric_limits<float>::infinity();
  Selectable* bestPick = nullptr;
  Selectable* wrapPick = nullptr;
  for (Selectable* s : AllSelectables(*world())) {
    // Mode None also keeps a control from being found by others, not just from moving on.
    if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
    if (!s->gameObject()->activeInHierarchy()) continue;
    const Rect r = s->ScreenRect();
    const Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    const Vector2 to{c.x - from.x, c.y - from.y};
    // Signed distance along the direction: positive is ahead, negative behind.
    const float dot = dir.x * to.x + dir.y * to.y;
    if (navigation.wrapAround && dot < 0) {
      // The one farthest behind us is where going round lands.
      const float behind = -dot;
      if (behind > farthest) farthest = behind, wrapPick = s;
      continue;
    }
    if (dot <= 0) continue;
    const float sq = to.x * to.x + to.y * to.y;
    // Dividing by the squared distance favours targets that are both near and straight ahead. One
    // 100 away straight ahead scores 100 / 10000 = 0.01; one at 100 ahead and 100 aside scores 100
    // / 20000 = 0.005. On a tie the earlier in the list stays, as the comparison is strict.
    const float score = dot / std::max(sq, 1e-4f);
    if (score > best) best = score, bestPick = s;
  }
  // Going round happens only when nothing lies ahead. From the last item of a column, moving down
  // lands on the one farthest up.
  if (!bestPick && navigation.wrapAround) return wrapPick;
  return bestPick;
}

namespace {
// Tells whether a mode searches along the given axis. Explicit gives false here because the
// finders follow its links before they ask.
bool Allows(Navigation::Mode m, bool horizontal) {
  switch (m) {
    case Navigation::Mode::Automatic: return true;
    case Navigation::Mode::Horizontal: return horizontal;
    case Navigation::Mode::Vertical: return !horizontal;
    default: return false;
  }
}
}  // namespace

Selectable* Selectable::FindSelectableOnUp() const {
  // An explicit link is returned without a search and may be null; Navigate checks for that.
  if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.Get();
  return Allows(navigation.mode, false) ? FindSelectable({0, 1}) : nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
  if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.Get();
  return Allows(navigation.mode, false) ? FindSelectable({0, -1}) : nullptr;
}
Selectable* Selectable::FindSelectableOnLeft() const {
  if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.Get();
  return Allows(navigation.mode, true) ? FindSelectable({-1, 0}) : nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
  if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.Get();
  return Allows(navigation.mode, true) ? FindSelectable({1, 0}) : nullptr;
}

// The event is used up only when there is an active target, so a move that leads nowhere stays
// unused.
void Selectable::Navigate(AxisEventData& eventData, Selectable* to) {
  if (to && to->IsActiveAndEnabled()) {
    eventData.Use();
    to->Select();
  }
}

void Selectable::OnMove(AxisEventData& eventData) {
  switch (eventData.moveDir) {
    case MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
    case MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
    case MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
    case MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
  }
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  // The flag is cleared first, so the look falls back to Highlighted if the pointer is still
  // inside, otherwise to Normal, unless the control is pressed.
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  isPointerInside_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // A press also selects, but not on a control that navigation leaves out; that one still shows
  // Pressed.
  if (IsInteractable() && navigation.mode != Navigation::Mode::None) {
    if (EventSystem* es = EventSystem::Current(this)) es->SetSelectedGameObject(gameObject(), eventData);
  }
  // Set even when the control is not interactable; the evaluation then returns early and the look
  // stays.
  isPointerDown_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // After release the state drops to Selected if the press selected the control, otherwise to
  // Highlighted or Normal.
  isPointerDown_ = false;
  EvaluateAndTransitionToSelectionState();
}

}  // namespace Engine
