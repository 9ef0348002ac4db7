#pragma once
// The option row: a selectable with a selector bar that slides in, an arrow and a label that is
// restyled when selected (bold italic upper case unless the language is Asian). Hovering selects
// the row. Value rows (the scrollers) step their value with left and right.
#include <string>

#include "engine/scene/Ref.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class RectTransform;
}

namespace UI {

class CustomSelectable : public Engine::Selectable, public Engine::IPointerClickHandler {
 public:
  ENGINE_CLONEABLE(CustomSelectable)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::RectTransform> selector;
  Engine::Ref<Engine::RectTransform> arrow;
  float startXPosition = 0, endXPosition = 0;
  float slideDuration = 0.2f;
  Engine::Ref<Engine::Text> textHeader;
  Engine::FontWeight basicWeight = Engine::FontWeight::Regular;
  Engine::FontWeight onSelectWeight = Engine::FontWeight::Bold;
  int basicFontSize = 32, onSelectFontSize = 36;
  Core::SceneEvent onSelect, onDeselect;
  Engine::UiEvent<std::string> onHeaderTextChange;
  std::string textValue;
  bool selected = false;
  bool useFormat = true;

  void Select() override;
  virtual void OnPointerClick(Engine::PointerEventData& eventData) override;
  virtual void SelectOperations();
  virtual void OnPointerClickAction(Engine::PointerEventData&) {}
  void EffectOnSelect(bool isSelected);
  void MoveSelector(bool active);
  void ChangeText(const std::string& value, bool isSelected);
  void FormatText(bool isSelected);
  bool CanChangeFontStyle() const;

  void OnSelect(Engine::BaseEventData& eventData) override;
  void OnDeselect(Engine::BaseEventData& eventData) override;
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnPointerExit(Engine::PointerEventData&) override {}

 protected:
  void Start() override;
  void OnDisable() override;
  /// The label style rules applied to `label` (the value text of the lives row uses them too).
  void FormatLabel(Engine::Text& label, bool isSelected) const;

 private:
  Engine::TweenHandle slide_;
};

}  // namespace UI
