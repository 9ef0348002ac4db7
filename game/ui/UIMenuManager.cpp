/*
 * Chooses the opening view each time the object is enabled, from the mode held by
 * StartMenuManager, and then sets that mode back. The title path raises its view event and waits
 * for one button press, which hides the start screen a frame later. The character path runs as a
 * routine: it ends any key capture, raises its view event, then hands over the difficulty and the
 * scene. What appears on screen is decided by the handlers of these events.
 */
#include "game/ui/UIMenuManager.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/core/scenes/SceneLoader.h"
#include "engine/input/RebindingOperation.h"
#include "game/input/PlayerSelect.h"
#include "game/input/rebinding/RebindActionUI.h"
#include "game/progression/DifficultyManager.h"
#include "game/ui/FeedbackPlayer.h"
#include "game/ui/StartMenuManager.h"

ENGINE_REGISTER_CLASS(UI::UIMenuManager, "UI.UIMenuManager");
ENGINE_REGISTER_MESSAGE(UI::UIMenuManager, StartWithMenu);
ENGINE_REGISTER_MESSAGE(UI::UIMenuManager, ExitGame);
ENGINE_REGISTER_MESSAGE(UI::UIMenuManager, Test);
// The typed pointer picks the overload without arguments, the one a scene event can call by name.
static void (UI::UIMenuManager::*const kStartWithCharacterSelection)() = &UI::UIMenuManager::StartWithCharacterSelection;
static Engine::detail::MessageRegistrar menuManagerMessages([] {
  Engine::Messages::Register<UI::UIMenuManager>("StartWithCharacterSelection", kStartWithCharacterSelection);
});

namespace UI {

void UIMenuManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("pressAnyButtonFeedback", pressAnyButtonFeedback);
  v.Field("onAwake", onAwake);
  v.Field("onStartScreenHide", onStartScreenHide);
  v.Field("onMainMenuView", onMainMenuView);
  v.Field("onCharacterSelectionView", onCharacterSelectionView);
  v.Field("sceneLoader", sceneLoader);
  v.Field("blackScreen", blackScreen);
  v.Field("resetControllers", resetControllers);
  v.Field("startScreenCanvas", startScreenCanvas);
}

void UIMenuManager::HideBlackScreen() {
  if (auto* black = blackScreen.Get()) black->SetEnabled(false);
}

// The black screen is switched off before the singleton's own set-up, so it goes whatever that
// set-up decides about this instance.
void UIMenuManager::Awake() {
  HideBlackScreen();
  Singleton::Awake();
}

void UIMenuManager::OnEnable() {
  HideBlackScreen();
  // None loads the managers' scene for next time; the menu then opens normally.
  StartMenuManager* start = StartMenuManager::Instance();
  // Done before the check for a missing request holder, so the players are disconnected on either
  // path.
  if (resetControllers) PlayerSelect::DisconnectAllPlayers(*world(), true);
  if (!start) {
    StartWithMenu();
    return;
  }
  if (start->InitType() == StartMenuManager::MenuInitType::FromCharacterSelection)
    StartRoutine(StartWithCharacterSelection(start->Scene(), start->GetDifficulty()));
  else
    StartWithMenu();
  // The mode is used up here, so the next enable opens the title screen unless a new request is
  // made. The routine is unaffected, as it was given its own copies of the scene and difficulty.
  start->ResetInitType();
}

void UIMenuManager::OnDisable() {
  initialized = false;
  HideBlackScreen();
  if (auto* feedback = pressAnyButtonFeedback.Get()) feedback->StopFeedbacks();
}

void UIMenuManager::StartWithMenu() {
  onMainMenuView.Invoke();
  // The callback can outlive this component, so it holds a reference that is checked at the press
  // instead of a bare pointer.
  Engine::Ref<UIMenuManager> self(this);
  Engine::InputSystem::Of(*world()).CallOnceOnAnyButtonPress([self](Engine::InputControl* control) {
    if (UIMenuManager* m = self.Get()) m->OnButtonPressed(control);
  });
}

void UIMenuManager::OnButtonPressed(Engine::InputControl*) {
  // The press may come after the menu was disabled or its start screen destroyed, and is then
  // ignored.
  if (!startScreenCanvas.Get() || !IsActiveAndEnabled()) return;
  StartRoutine(HideStartScreenNextFrame());
}

Engine::Routine UIMenuManager::HideStartScreenNextFrame() {
  // The wait lets the event's handlers run in a later frame, not inside the input callback.
  co_await Engine::NextFrame{};
  onStartScreenHide.Invoke();
}

// Both parameters are taken by value because the routine suspends: a reference to the manager's
// scene field could be changed or gone by the time it is read.
Engine::Routine UIMenuManager::StartWithCharacterSelection(Core::SceneField scene, Difficulty difficulty) {
  // A key capture in progress is given up first, and the view opens a little later.
  if (auto rebind = RebindActionUI::ActiveRebind(this)) {
    rebind->Cancel();
    // The pause is two frames plus 0.3 seconds. Without a capture in progress, none of these waits
    // happen.
    co_await Engine::NextFrame{};
    co_await Engine::WaitForSeconds(0.3f);
    co_await Engine::NextFrame{};
  }
  onCharacterSelectionView.Invoke();
  // The stage is played on the difficulty it was started with.
  if (auto* manager = dynamic_cast<DifficultyManager*>(Core::Character::IDifficultyService::Of(this)))
    manager->difficulty = static_cast<int>(difficulty);
  // An empty scene name leaves the loader's list as it was. Otherwise the scene is set after the
  // view event, so it replaces whatever list the event's handlers gave the loader.
  if (!scene.SceneName().empty())
    if (Core::SceneLoader* loader = sceneLoader.Get()) loader->SetScenesToLoad({scene});
  co_return;
}

// Uses the scene and difficulty held at the moment of the call and does not look at the opening
// mode. Without a StartMenuManager nothing happens.
void UIMenuManager::StartWithCharacterSelection() {
  if (StartMenuManager* start = StartMenuManager::Instance())
    StartRoutine(StartWithCharacterSelection(start->Scene(), start->GetDifficulty()));
}

void UIMenuManager::ExitGame() {
  Engine::Log::Info("Quit");
  world()->RequestQuit();
}

void UIMenuManager::Test() {
  Engine::EventSystem* es = Engine::EventSystem::Current(this);
  if (!es) return;
  if (Engine::GameObject* selected = es->currentSelectedGameObject()) Engine::Log::Error("{}", selected->name());
}

}  // namespace UI
