#pragma once
// A compact choice among text options: the caption shows the current one; left and right, a
// click or a submit step through them (with wrap-around). There is no pop-up list.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Text;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  ENGINE_CLONEABLE(Dropdown)
  void VisitFields(FieldVisitor& v) override;

  Ref<Text> captionText;
  std::vector<std::string> options;
  UiEvent<int> onValueChanged;

  int value() const { return value_; }
  /// Clamped to the options; raises `onValueChanged` when it changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& more);
  void RefreshShownValue();

  void OnMove(AxisEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 private:
  void Step(int by);
  int value_ = 0;
};

}  // namespace Engine
