#pragma once
// The texts of one menu panel: the hero's name, the player-number text of a joined panel and
// the join sentence of an empty one, split around the button icon the layout puts between them.
#include <string>
#include <vector>

#include "engine/localization/LocalizedString.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
class Text;
struct Locale;
}  // namespace Engine

namespace UI {

class UIPlayerInfoContainer : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UIPlayerInfoContainer)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::Text> characterNameTextField;
  Engine::Ref<Engine::Text> playerTextField;
  Engine::Ref<Engine::GameObject> joinLabel;
  /// The join sentence's parts before and after the button icon.
  std::vector<Engine::Ref<Engine::Text>> joinTextFields;
  /// One argument: the player number.
  Engine::LocalizedString playerTextLocalization;
  /// 0: the join sentence (button, action); 1: the button text; 2: the action word.
  std::vector<Engine::LocalizedString> joinTextLocalization;
  bool setJoinTextOnAwake = false;
  bool playerSet = false;

  void SetCharacterNameField(const std::string& text);
  void SetJoinTextField(const std::string& text, int playerIndex);
  void EnablePlayerTextField(bool enable);
  /// The localised button text, fetched now.
  std::string ButtonString() const;
  void UpdatePlayerText(const std::string& value);
  void UpdateFullJoinText(const std::string& value);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::string Resolve(const Engine::LocalizedString& s) const;
  void RefreshJoinText();
  void RefreshPlayerText();
  void OnLocaleChanged(const Engine::Locale& locale);
  bool listening_ = false;
};

}  // namespace UI
