#pragma once
// Companions placed beside an ordinary engine button. GameButton forwards selection and hover
// to events; MenuButton slides a selector bar, shows an arrow, restyles the label, keeps the
// inner button's interactable flag across enable and disable, and hands the selection to a
// backup widget when it stops being interactable.
#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Text.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class Button;
class Material;
class RectTransform;
class Selectable;
}  // namespace Engine

class GameButton : public Engine::Component, public Engine::IPointerEnterHandler, public Engine::ISelectHandler {
 public:
  void VisitFields(Engine::FieldVisitor& v) override;

  Core::SceneEvent onSelect, onDeselect, onDisable;
  Engine::Multicast<GameButton*> onSelectAction;
  /// The button it accompanies; found on the same object on first hover when not set.
  Engine::Ref<Engine::Selectable> selectable;

  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnSelect(Engine::BaseEventData& eventData) override;

 protected:
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
  Engine::Selectable* Accompanied();
};

class MenuButton : public GameButton, public Engine::IPointerDownHandler, public Engine::IDeselectHandler {
 public:
  ENGINE_CLONEABLE(MenuButton)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::Button> basicButton;
  bool interactiveOnEnable = true;
  bool interactiveOnDisable = true;
  Engine::Ref<Engine::RectTransform> selector;
  Engine::Ref<Engine::RectTransform> arrow;
  Engine::Ref<Engine::Text> textMesh;
  float startXPosition = 0, endXPosition = 0;
  float slideDuration = 0.2f;
  Engine::FontWeight basicWeight = Engine::FontWeight::Regular;
  Engine::FontWeight onSelectWeight = Engine::FontWeight::Bold;
  int basicFontSize = 36, onSelectFontSize = 40;
  /// Optional label materials, given by shader name; none leaves the label's material alone.
  std::shared_ptr<Engine::Material> onSelectTextMaterial, textBaseMaterial;
  Core::SceneEvent onInteractable;
  bool isSelected = false;
  bool useItalic = true;
  Engine::Ref<Engine::Selectable> backup;

  /// The inner button exists and is interactable.
  bool Interactable() const;
  /// Sets the inner button's flag; true raises onInteractable, false hands a selection of this
  /// button (or none) to `backup`.
  void Interactable(bool value);
  /// Both enable and disable flags and the inner button at once; no events, no backup.
  void SetInteractable(bool interactable);

  void EffectOnSelect(bool selected);
  void MoveSelector(bool active);
  virtual void FormatText(bool selected);
  void SelectAnimation(bool select);
  void SelectNoEvent();
  void Select();

  void OnPointerDown(Engine::PointerEventData&) override {}
  virtual void OnDeselect(Engine::BaseEventData& eventData) override;
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnSelect(Engine::BaseEventData& eventData) override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Look(bool selected);
  Engine::TweenHandle slide_;
};
