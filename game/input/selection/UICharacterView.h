#pragma once
// The visual side of one menu panel: slides in and out with its feedbacks, shows the hero's
// name, a background picture and the join or player texts, and holds the preview's spawn point.
#include <functional>
#include <memory>
#include <string>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Image;
class Sprite;
class Transform;
}  // namespace Engine

namespace UI {

class FeedbackPlayer;
class UIPlayerInfoContainer;

class UICharacterView : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UICharacterView)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<UIPlayerInfoContainer> playerInfoContainer;
  Engine::Ref<Engine::Image> characterBackground;
  Engine::Ref<Engine::Image> animatedCharacter;
  Engine::Ref<Engine::Transform> spawnPoint;
  Engine::Ref<FeedbackPlayer> showFrame;
  Engine::Ref<FeedbackPlayer> hideFrame;

  Engine::Transform* GetSpawnPoint() const;
  void SetCharacterName(const std::string& newCharacterName);
  void SetBackground(std::shared_ptr<Engine::Sprite> newBackground, Engine::Vector2 offset);
  void SetAnimatedCharacter(std::shared_ptr<Engine::Sprite> newAnimation);
  /// Slides the view in (running `onComplete` when the show feedback ends) or out (never runs it).
  void ShowPanel(bool show, std::function<void()> onComplete);
  void SetPlayerText(const std::string& player, int playerIndex);
  static void ActionOnComplete(const std::function<void()>& onComplete);

 protected:
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void RemoveShowListeners();
};

}  // namespace UI
