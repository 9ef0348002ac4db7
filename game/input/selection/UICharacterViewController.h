#pragma once
// Fills the menu's hero buttons from the screen's roster, in button order, and starts streaming
// the heroes' animator controllers the previews will ask for.
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Transform;
}
namespace Core::Character {
class CharacterSelectSO;
}

namespace UI {

class UICharacterSelectButton;

class UICharacterViewController : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UICharacterViewController)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::Transform> buttonsParent;
  std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>> characters;
  Engine::Color colorWhenButtonIsNotInteractable{0.3f, 0.3f, 0.3f, 1};
  std::vector<Engine::Ref<UICharacterSelectButton>> characterButtons;

  const std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>>& Characters() const { return characters; }
  void Init();
  UICharacterSelectButton* GetFirstActiveCharacterButton() const;
  static void SetNonInteractableButtons(UICharacterSelectButton* button, Engine::Color color);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
