#pragma once
// Value rows: ContentScroller steps through a list of entries (an editor event and a localised
// label each) with left and right or a click, wrapping both ways; LanguageScroller fills the list
// with the available languages, switches the interface's language on each step (skipping those
// outside the region) and keeps the choice in the "language" setting until saved or cancelled.
#include <string>
#include <vector>

#include "engine/localization/LocalizedString.h"
#include "engine/routines/Routine.h"
#include "game/ui/CustomSelectable.h"

namespace Engine {
class SettingsProvider;
}

namespace UI {

class ContentScroller : public CustomSelectable {
 public:
  struct Content {
    Core::SceneEvent contentEvent;
    Engine::LocalizedString localizedString;
    Core::SceneEvent& ContentEvent() { return contentEvent; }
    const Engine::LocalizedString& LocalizedString() const { return localizedString; }
    void VisitFields(Engine::FieldVisitor& v);
  };
  ENGINE_CLONEABLE(ContentScroller)
  void VisitFields(Engine::FieldVisitor& v) override;

  std::vector<Content> content;
  Engine::Ref<Engine::Text> textField;
  Core::SceneEvent onStart;
  Core::SceneEvent onChangedContent;
  /// Not used by code.
  std::vector<int> blockOnSwitchIndexes;
  int currentIndex = 0;

  virtual void InitContentScroller();
  virtual void ChangeValue(int moveValue);
  /// Shows entry `index`; the current index does nothing.
  void SetContent(int index);
  virtual void SetContent();
  virtual void SetStringEvent();
  virtual void SetStringEvent(int index);
  void OnPointerClickAction(Engine::PointerEventData&) override { ChangeValue(+1); }
  using CustomSelectable::OnMove;
  void OnMove(Engine::AxisEventData& eventData) override;

 protected:
  void Start() override;
};

class LanguageScroller : public ContentScroller {
 public:
  ENGINE_CLONEABLE(LanguageScroller)
  static constexpr const char* LANGUAGE_TABLE_NAME_CONST = "Languages";
  /// The provider `settingsName` names, taken at first use; the game's when the name is unknown.
  Engine::SettingsProvider* settings = nullptr;
  /// Scene data names the settings: "GameSettings" (or none) is the game's.
  std::string settingsName;

  void VisitFields(Engine::FieldVisitor& v) override;

  void SaveSettings();
  void CancelChanges();
  void ResetToDefault();
  void InitContentScroller() override;
  void ChangeValue(int moveValue) override;
  void SetContent() override;
  bool listRoutineRunning() const { return listRunning_; }

 protected:
  void OnEnable() override;

 private:
  Engine::SettingsProvider& Settings();
  int StoredLanguage();
  Engine::Routine BuildList();
  bool listRunning_ = false;
};

}  // namespace UI
