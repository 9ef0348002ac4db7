#pragma once
// One hero button of the menu's character selection: the hero's portrait and the markers of
// the players whose cursor is on it.
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Image;
class Material;
class Sprite;
class Text;
class World;
}  // namespace Engine

namespace Core::Character {
class CharacterSelectSO;
}

namespace UI {

class UIPlayerSelection;

class UICharacterSelectButton : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UICharacterSelectButton)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::Image> characterPortrait;
  bool interactable = true;
  /// Player markers; at least four are needed for any to be drawn.
  std::vector<Engine::Ref<Engine::Text>> selectionIndicators;
  std::shared_ptr<Core::Character::CharacterSelectSO> Character;
  std::vector<Engine::Ref<UIPlayerSelection>> assignedPlayers;

  bool Interactable() const { return interactable; }
  void Interactable(bool value) { interactable = value; }
  bool IsButtonFilledWithCharacter() const { return Character != nullptr; }

  /// Every registered button of `world`, in registration order.
  static std::vector<UICharacterSelectButton*> SelectButtons(Engine::World& world);
  /// The registered buttons ordered by their objects' names (the cursor's order).
  static std::vector<UICharacterSelectButton*> SortedByName(Engine::World& world);

  /// The set-up step of the screen's manager.
  void Register();
  void SubscribeNewPlayerToButton(UIPlayerSelection* player);
  void UnSubscribePlayer(UIPlayerSelection* player);
  void ResetIndicators();
  bool IsAssigned(const UIPlayerSelection* player) const;
  int AssignedCount() const;

  void SetPortraitActive(bool setActive);
  void SetSprite(std::shared_ptr<Engine::Sprite> sprite);
  void SetPortraitColor(Engine::Color color);
  static void ChangeTextColor(Engine::Text* text, const std::shared_ptr<Engine::Material>& material);

 protected:
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
