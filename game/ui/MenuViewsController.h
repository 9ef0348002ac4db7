#pragma once
// The views of one menu canvas (title screen, main list, options, ...): exactly one is active.
// Views are switched by editor events bound to buttons (MenuView::SetAsCurrentMenuView) and by
// the operations below; no view knows its neighbours.
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiEvent.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class RectTransform;
class Text;
}  // namespace Engine

namespace UI {

class FeedbackPlayer;
class MenuView;

class MenuViewsController : public Engine::Component {
 public:
  ENGINE_CLONEABLE(MenuViewsController)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::Text> menuViewHeader;
  Engine::Ref<Engine::RectTransform> menuHeaderContentContainer;
  Engine::Ref<MenuView> startMenuView;
  Engine::Ref<FeedbackPlayer> headerAnimation;
  /// Not used by code.
  Engine::UiEvent<std::string> updateString;
  Core::SceneEvent onMenuStart;
  bool initOnAwake = false;
  /// Every view under this controller, inactive ones included; empty until collected.
  std::vector<Engine::Ref<MenuView>> menuViews;
  bool menuViewsCollected = false;

  MenuView* CurrentMenuView() const;
  void SetCurrentMenuView(MenuView* view);

  void SetCurrentView(MenuView* view);
  void SetStartCurrentView();
  void HandleViews();
  void Init();
  void SetHeaderActive(bool setActive);
  void SetHeaderText(const std::string& text);
  /// Runs the view's disable and enable hooks again one frame from now, while it is current.
  Engine::Routine RefreshCurrentView(Engine::Ref<MenuView> menuView);
  void ExitGame();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void PopulateMenuViewsList();
  Engine::Ref<MenuView> current_;
};

}  // namespace UI
