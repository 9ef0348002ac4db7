#pragma once
// A selectable that raises `onClick` when clicked with the primary pointer button or submitted.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  ENGINE_CLONEABLE(Button)
  void VisitFields(FieldVisitor& v) override;

  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  /// Raises `onClick` and shows the pressed colour for the fade duration (unscaled time).
  void OnSubmit(BaseEventData& eventData) override;

 private:
  void Press();
};

/// A selectable that flips `isOn` when clicked or submitted; `graphic` shows while on.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  ENGINE_CLONEABLE(Toggle)
  void VisitFields(FieldVisitor& v) override;

  Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Sets the value; raises `onValueChanged` when it changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 protected:
  void OnEnable() override;

 private:
  void Apply();
  bool isOn_ = false;
};

}  // namespace Engine
