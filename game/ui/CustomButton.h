#pragma once
// A selectable button with a select highlight: a selector object shown while selected, and the
// label restyled (weight, size, bold italic upper case). Every selection of any custom button by
// code, and every pointer hover, is announced on the static OnSelectAction first.
#include "engine/core/Multicast.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class RectTransform;
class World;
}

class CustomButton : public Engine::Selectable, public Engine::IPointerClickHandler, public Engine::ISubmitHandler {
 public:
  using ButtonClickedEvent = Engine::UiEvent<>;
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::RectTransform> selector;
  Core::SceneEvent onSelect, onDeselect, onDisable;
  Engine::Ref<Engine::Text> header;
  Engine::FontWeight basicWeight = Engine::FontWeight::Regular;
  Engine::FontWeight onSelectWeight = Engine::FontWeight::Bold;
  int basicFontSize = 36, onSelectFontSize = 40;
  ButtonClickedEvent onClick;

  /// Raised with the button before every selection by code and on pointer hover; one event
  /// shared by all custom buttons of a world.
  using SelectAction = Engine::Multicast<CustomButton*>;
  static SelectAction& OnSelectAction(Engine::World& world);

  void Select() override;
  void OnPointerClick(Engine::PointerEventData& eventData) override;
  virtual void EffectOnSelect(bool selected);
  virtual void EventsOnSelect(bool selected);
  virtual void Init() {}
  using Engine::Selectable::OnMove;
  /// A left or right step (-1, +1) the subclass acts on.
  virtual void OnMove(float value) = 0;
  void OnSubmit(Engine::BaseEventData& eventData) override;
  virtual void ResetInit() {}
  virtual void FormatText(bool selected);
  /// Raises onClick when active and interactable.
  void Press();

  void OnPointerDown(Engine::PointerEventData&) override {}
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnSelect(Engine::BaseEventData& eventData) override;
  void OnDeselect(Engine::BaseEventData& eventData) override;

 protected:
  void OnDisable() override;
};
