#pragma once
// One view of a menu canvas: switches itself in through its controller, sets the shared header,
// and hides other objects while it is active. A view change is refused within 0.52 s (real
// time) of the last one, so one press never runs through two views.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class GameObject;
class LocalizedTextBinder;
}  // namespace Engine

namespace UI {

class MenuViewsController;

class MenuView : public Engine::Component {
 public:
  ENGINE_CLONEABLE(MenuView)
  void VisitFields(Engine::FieldVisitor& v) override;
  /// Real seconds after a view change during which another is ignored.
  static constexpr float ViewChangeGuard = 0.52f;

  Engine::Ref<MenuViewsController> menuViewsController;
  bool setHeaderActive = false;
  std::string headerText;
  Engine::Ref<Engine::LocalizedTextBinder> headerLocalization;
  Core::SceneEvent onActive;
  Core::SceneEvent onDisable;
  Core::SceneEvent onMobile;
  /// Never raised.
  Core::SceneEvent onSwitch, onPC, onConsoles;
  bool resetUsersToLastActive = false;
  std::vector<Engine::Ref<Engine::GameObject>> elementsToDisable;

  void SetAsCurrentMenuView();
  void RefreshCurrentView();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
