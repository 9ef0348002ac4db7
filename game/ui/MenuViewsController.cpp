/*
 * Switches between the menu views found among its children and drives the header they share.
 * PopulateMenuViewsList must have found views, through Awake or Init, before HandleViews has any
 * effect. A switch sets current_ and then calls HandleViews; the activations run the views' own
 * enable and disable hooks, and these call back into the header methods.
 */
#include "game/ui/MenuViewsController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/FeedbackPlayer.h"
#include "game/ui/MenuView.h"
#include "game/ui/UIMenuManager.h"

ENGINE_REGISTER_CLASS(UI::MenuViewsController, "UI.MenuViewsController");
ENGINE_REGISTER_MESSAGE(UI::MenuViewsController, SetStartCurrentView);
ENGINE_REGISTER_MESSAGE(UI::MenuViewsController, HandleViews);
ENGINE_REGISTER_MESSAGE(UI::MenuViewsController, Init);
ENGINE_REGISTER_MESSAGE(UI::MenuViewsController, SetHeaderText);
ENGINE_REGISTER_MESSAGE(UI::MenuViewsController, ExitGame);

namespace UI {

void MenuViewsController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("menuViewHeader", menuViewHeader);
  v.Field("menuHeaderContentContainer", menuHeaderContentContainer);
  v.Field("startMenuView", startMenuView);
  v.Field("headerAnimation", headerAnimation);
  v.Field("updateString", updateString);
  v.Field("onMenuStart", onMenuStart);
  v.Field("initOnAwake", initOnAwake);
}

void MenuViewsController::Awake() {
  if (initOnAwake) PopulateMenuViewsList();
}

void MenuViewsController::OnEnable() { onMenuStart.Invoke(); }

// Forgets the current view, so after the controller is enabled again a view must be set before
// HandleViews can show one.
void MenuViewsController::OnDisable() { current_.Reset(); }

MenuView* MenuViewsController::CurrentMenuView() const { return current_.Get(); }

// Only records the view; nothing changes on screen until HandleViews runs. SetCurrentView does
// both steps.
void MenuViewsController::SetCurrentMenuView(MenuView* view) { current_ = Engine::Ref<MenuView>(view); }

void MenuViewsController::Init() { PopulateMenuViewsList(); }

void MenuViewsController::PopulateMenuViewsList() {
  auto found = GetComponentsInChildren<MenuView>(true);
  // Finding nothing leaves the earlier list and flag as they were, so a repeated Init cannot empty
  // a filled list.
  if (found.empty()) return;
  menuViews.clear();
  for (MenuView* view : found) menuViews.emplace_back(view);
  menuViewsCollected = true;
}

void MenuViewsController::SetCurrentView(MenuView* view) {
  current_ = Engine::Ref<MenuView>(view);
  HandleViews();
}

void MenuViewsController::SetStartCurrentView() {
  // An unset startMenuView empties current_, and HandleViews then switches every listed view off.
  current_ = startMenuView;
  HandleViews();
}

// Switches the others off first and the current view on last. The order matters for the shared
// header: the old view's OnDisable clears it, and only then does the new view's OnEnable fill it.
// With no current view all listed views end up inactive.
void MenuViewsController::HandleViews() {
  if (!menuViewsCollected) return;
  MenuView* current = current_.Get();
  // A copy: hooks of the views run while the list is walked.
  auto views = menuViews;
  for (auto& ref : views)
    if (MenuView* view = ref.Get(); view && view != current) view->gameObject()->SetActive(false);
  if (current) current->gameObject()->SetActive(true);
}

void MenuViewsController::SetHeaderActive(bool setActive) {
  // The container is switched on before the animation plays. Both are optional, and a missing
  // container does not stop the animation.
  if (auto* container = menuHeaderContentContainer.Get()) container->gameObject()->SetActive(setActive);
  FeedbackPlayer* anim = headerAnimation.Get();
  if (!anim) return;
  if (setActive) anim->PlayFeedbacks();
  else if (anim->IsPlaying()) anim->StopFeedbacks();
}

void MenuViewsController::SetHeaderText(const std::string& text) {
  if (auto* header = menuViewHeader.Get()) header->SetText(text);
}

// Unlike HandleViews, this also switches the current view off before turning it on, so that its
// OnDisable and OnEnable hooks run again.
Engine::Routine MenuViewsController::RefreshCurrentView(Engine::Ref<MenuView> menuView) {
  // Ends at once if another view has become current or no views were collected. The check is made
  // before the wait and not repeated after it.
  if (current_.Get() != menuView.Get() || !menuViewsCollected) co_return;
  co_await Engine::NextFrame{};
  // Copied after the wait, so it holds the list as it is now. Nothing is awaited from here on, so
  // switching off and on happens within one frame.
  auto views = menuViews;
  for (auto& ref : views)
    if (MenuView* view = ref.Get()) view->gameObject()->SetActive(false);
  if (MenuView* view = menuView.Get()) view->gameObject()->SetActive(true);
}

void MenuViewsController::ExitGame() {
  // Without a UIMenuManager instance the request does nothing.
  if (UIMenuManager* manager = UIMenuManager::Instance()) manager->ExitGame();
}

}  // namespace UI
