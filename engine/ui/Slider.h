#pragma once
// A selectable value between `minValue` and `maxValue`: moves along its direction step it by
// `moveStep` (a whole number when `wholeNumbers`), the fill and handle follow the value.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  ENGINE_CLONEABLE(Slider)
  void VisitFields(FieldVisitor& v) override;

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  /// One move's change; whole-number sliders step at least 1.
  float moveStep = 0.1f;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  /// Clamped (and rounded for whole numbers); raises `onValueChanged` when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// 0..1 along the range.
  float normalizedValue() const;

  void OnMove(AxisEventData& eventData) override;

 protected:
  void OnEnable() override;

 private:
  float Clamp(float v) const;
  void UpdateVisuals();
  float value_ = 0;
};

}  // namespace Engine
