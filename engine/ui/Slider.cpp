/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle
 * rectangle. Every setter goes through Clamp and UpdateVisuals; SetValue adds the change event on
 * top, and a directional move along the slider's axis ends in SetValue. VisitFields hands over the
 * stored value directly, without clamping, so OnEnable clamps and redraws it without raising the
 * event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_ENUM_NAMES(Slider::Direction, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3})
ENGINE_REGISTER_CLASS(Slider, "Engine.Slider");

void Slider::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("fillRect", fillRect);
  v.Field("handleRect", handleRect);
  v.Field("direction", direction);
  v.Field("minValue", minValue);
  v.Field("maxValue", maxValue);
  v.Field("wholeNumbers", wholeNumbers);
  v.Field("moveStep", moveStep);
  v.Field("value", value_);
  v.Field("onValueChanged", onValueChanged);
}

float Slider::Clamp(float v) const {
  // Sorting the bounds allows an inverted range, since std::clamp requires its low bound not to
  // exceed the high one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. An inverted one works: from 10 to 0, value 7 gives -3 /
  // -10 = 0.3.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float before = value_;
  SetValueWithoutNotify(v);
  // The comparison uses the clamped result, so setting 5 on a 0..1 slider already at 1 raises
  // nothing.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  if (RectTransform* fill = fillRect.Get()) {
    // Only the anchors on the sliding axis change. At t = 0.3 a reversed fill spans 0.7 to 1, a
    // normal one 0 to 0.3.
    Vector2 lo = fill->anchorMin, hi = fill->anchorMax;
    (axis == 0 ? lo.x : lo.y) = reversed ? 1 - t : 0;
    (axis == 0 ? hi.x : hi.y) = reversed ? 1 : t;
    fill->anchorMin = lo, fill->anchorMax = hi;
  }
  if (RectTransform* handle = handleRect.Get()) {
    const float at = reversed ? 1 - t : t;
    Vector2 lo = handle->anchorMin, hi = handle->anchorMax;
    (axis == 0 ? lo.x : lo.y) = at;
    (axis == 0 ? hi.x : hi.y) = at;
    handle->anchorMin = lo, handle->anchorMax = hi;
  }
}

void Slider::OnMove(AxisEventData& eventData) {
  if (!IsActiveAndEnabled() || !IsInteractable()) {
    Selectable::OnMove(eventData);
    return;
  }
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  // A moveStep of 0.1 would round to 0 and leave a whole-number slider stuck, hence the minimum of
  // 1.
  const float step = wholeNumbers ? std::max(1.f, std::round(moveStep)) : moveStep;
  int sign = 0;
  if (horizontal && eventData.moveDir == MoveDirection::Right) sign = 1;
  if (horizontal && eventData.moveDir == MoveDirection::Left) sign = -1;
  if (!horizontal && eventData.moveDir == MoveDirection::Up) sign = 1;
  if (!horizontal && eventData.moveDir == MoveDirection::Down) sign = -1;
  // Moves across the slider's axis fall through to ordinary navigation.
  if (sign == 0) {
    Selectable::OnMove(eventData);
    return;
  }
  if (reversed) sign = -sign;
  // The move is consumed even when the value is already at its end, so the selection does not
  // leave the slider along its own axis.
  eventData.Use();
  // A positive sign means towards maxValue, which is downwards in number when the range is
  // inverted.
  SetValue(value_ + sign * step * (maxValue >= minValue ? 1.f : -1.f));
}

}  // namespace Engine
