/*
 * Lets a menu view present itself when its object is enabled and undo that when it is disabled.
 * SetAsCurrentMenuView does not toggle the object itself: it names this view to the controller,
 * whose HandleViews activates it and deactivates the others, which leads back to OnEnable and
 * OnDisable here. The time of the last change is kept in the InputManager, so the views of a world
 * share one guard.
 */
#include "game/ui/MenuView.h"

#include "engine/core/ClassRegistry.h"
#include "engine/localization/LocalizedTextBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerSelect.h"
#include "game/ui/MenuViewsController.h"

ENGINE_REGISTER_CLASS(UI::MenuView, "UI.MenuView");
ENGINE_REGISTER_MESSAGE(UI::MenuView, SetAsCurrentMenuView);
ENGINE_REGISTER_MESSAGE(UI::MenuView, RefreshCurrentView);

namespace UI {

void MenuView::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("menuViewsController", menuViewsController);
  v.Field("setHeaderActive", setHeaderActive);
  v.Field("headerText", headerText);
  v.Field("headerLocalization", headerLocalization);
  v.Field("onActive", onActive);
  v.Field("onDisable", onDisable);
  v.Field("onMobile", onMobile);
  v.Field("onSwitch", onSwitch);
  v.Field("onPC", onPC);
  v.Field("onConsoles", onConsoles);
  v.Field("resetUsersToLastActive", resetUsersToLastActive);
  v.Field("elementsToDisable", elementsToDisable);
}

void MenuView::OnEnable() {
  MenuViewsController* controller = menuViewsController.Get();
  if (setHeaderActive && controller) {
    controller->SetHeaderActive(true);
    controller->SetHeaderText(headerText);
  }
  // Refreshed after headerText is written, so a binder on the same label has the last word.
  if (auto* binder = headerLocalization.Get()) {
    binder->SetEnabled(true);
    binder->RefreshString();
  }
  for (auto& e : elementsToDisable)
    if (Engine::GameObject* go = e.Get()) go->SetActive(false);
  onActive.Invoke();
  // Raised on every platform, as nothing here tests for one.
  onMobile.Invoke();
}

void MenuView::OnDisable() {
  MenuViewsController* controller = menuViewsController.Get();
  if (setHeaderActive && controller) {
    // HandleViews deactivates the other views before it activates the current one, so this
    // clearing comes before the next view fills the header.
    controller->SetHeaderActive(false);
    controller->SetHeaderText("");
  }
  if (auto* binder = headerLocalization.Get()) binder->SetEnabled(false);
  // No earlier state is remembered: each listed object ends up active, even one that was inactive
  // when the view opened.
  for (auto& e : elementsToDisable)
    if (Engine::GameObject* go = e.Get()) go->SetActive(true);
  onDisable.Invoke();
}

void MenuView::SetAsCurrentMenuView() {
  InputManager* input = world()->services().Get<InputManager>();
  // Real time, so the guard also holds while the game is paused.
  const float now = Engine::Time::realtimeSinceStartup();
  // After a change at 10.0 s, a call at 10.4 s is dropped and one at 10.6 s goes through. Without
  // an InputManager there is no guard.
  if (input && now - input->LastViewChange < ViewChangeGuard) return;
  // Placed after the guard, so a refused change leaves the users as they are.
  if (resetUsersToLastActive) PlayerSelect::ResetSlotsAndConnectLastActive(*world());
  MenuViewsController* controller = menuViewsController.Get();
  if (!controller) return;
  controller->SetCurrentMenuView(this);
  controller->HandleViews();
  // Stamped only when the change was passed on, so refused calls do not prolong the wait.
  if (input) input->LastViewChange = now;
}

void MenuView::RefreshCurrentView() {
  // Hosted on this view: switching the view out during the wait ends the refresh.
  if (MenuViewsController* controller = menuViewsController.Get())
    StartRoutine(controller->RefreshCurrentView(Engine::Ref<MenuView>(this)));
}

}  // namespace UI
