#pragma once
// The modifier page's lives row (a list of counts: submit enters and leaves editing, left and
// right step only while editing, a click always steps) and the resolution row (it drives the
// settings' options button).
#include <string>
#include <vector>

#include "engine/ui/EventData.h"
#include "game/ui/CustomSelectable.h"

namespace Engine {
class GameObject;
class OptionsButton;
class SettingsProvider;
}  // namespace Engine

namespace UI {

class LivesScroller : public CustomSelectable, public Engine::ISubmitHandler {
 public:
  ENGINE_CLONEABLE(LivesScroller)
  void VisitFields(Engine::FieldVisitor& v) override;

  std::vector<int> content;
  /// Not used by code.
  int defaultContentIndex = 2;
  Engine::Ref<Engine::Text> textField;
  Core::SceneEvent onStart, onChangedContent, onDisable;
  Engine::Ref<Engine::GameObject> leftArrow, rightArrow;
  bool contentSelected = false;
  int currentIndex = 0;

  void ChangeValue(int moveValue);
  void SetContent(int index);
  void SetContent();
  void SetText(int index);
  void SetLives(int lives);
  void SetArrows(bool enable);
  void FormatContentText(bool isSelected);

  void OnSubmit(Engine::BaseEventData& eventData) override;
  using CustomSelectable::OnMove;
  void OnMove(Engine::AxisEventData& eventData) override;
  void OnPointerClickAction(Engine::PointerEventData&) override { ChangeValue(+1); }
  void OnDeselect(Engine::BaseEventData& eventData) override;

 protected:
  void Start() override;
  void OnDisable() override;
};

class ResolutionScroller : public CustomSelectable {
 public:
  ENGINE_CLONEABLE(ResolutionScroller)
  void VisitFields(Engine::FieldVisitor& v) override;
  /// The provider `providerName` names, taken when the row wakes (none for an unknown name).
  Engine::SettingsProvider* provider = nullptr;
  /// Scene data names the provider: "GameSettings" (or none) is the game's settings.
  std::string providerName;
  Engine::Ref<Engine::OptionsButton> button;

 protected:
  void Awake() override;

 public:

  void ChangeValue(int moveValue);
  using CustomSelectable::OnMove;
  void OnMove(Engine::AxisEventData& eventData) override;
  void OnPointerClickAction(Engine::PointerEventData&) override;
};

}  // namespace UI
