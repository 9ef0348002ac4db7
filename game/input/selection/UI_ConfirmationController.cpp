/*
 * Shows and hides the prompt by switching its own game object, so the engine's enable and disable
 * callbacks do the wiring: enabling subscribes to the selection manager, the input manager and the
 * first slot's two actions, and disabling takes these off again. Activate saves the shared set-up
 * flag before clearing it and Deactivate puts it back, so the two calls are meant to alternate.
 * The hook on scene unloading has its own life: StartLevel adds it and OnUnloading removes it.
 */
#include "game/input/selection/UI_ConfirmationController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/input/InputManager.h"
#include "game/input/SlotManager.h"
#include "game/input/selection/UICharacterSelectionManager.h"
#include "game/input/selection/UIPlayerSelection.h"

ENGINE_REGISTER_CLASS(UI::UI_ConfirmationController, "UI.UI_ConfirmationController");
ENGINE_REGISTER_MESSAGE(UI::UI_ConfirmationController, Activate);
ENGINE_REGISTER_MESSAGE(UI::UI_ConfirmationController, Deactivate);
ENGINE_REGISTER_MESSAGE(UI::UI_ConfirmationController, StartLevel);

namespace UI {

void UI_ConfirmationController::Activate() {
  gameObject()->SetActive(true);
  // Must be read before the next line clears the flag, because this is the value Deactivate
  // restores.
  originalFinished = UICharacterSelectionManager::SetUpFinished(*world());
  UICharacterSelectionManager::SetUpFinished(*world(), false);
}

void UI_ConfirmationController::Deactivate() {
  // Only an open prompt has a gate to give back.
  if (!gameObject()->activeSelf()) return;
  UICharacterSelectionManager::SetUpFinished(*world(), originalFinished);
  // The object goes inactive before the players are unreadied, so a Deactivate set off by that
  // step returns at the check above and the flag is not restored twice.
  gameObject()->SetActive(false);
  UIPlayerSelection::UnreadyAllPlayers(*world());
}

void UI_ConfirmationController::OnEnable() {
  if (auto* m = UICharacterSelectionManager::Instance()) {
    m->OnClearSlot += Engine::Callback<>(this, &UI_ConfirmationController::Deactivate, "Deactivate");
    m->OnPlayerJoinedSlot += Engine::Callback<>(this, &UI_ConfirmationController::Deactivate, "Deactivate");
    m->onBack += Engine::Callback<>(this, &UI_ConfirmationController::Deactivate, "Deactivate");
  }
  if (auto* im = world()->services().Get<InputManager>())
    im->OnControllerLeft += Engine::Callback<Engine::PlayerInput*>(this, &UI_ConfirmationController::OnLeft, "OnLeft");
  SlotManager* first = SlotManager::GetSlot(*world(), 0);
  // Only slot 0 can answer the prompt. With no card there the input stays null, both actions stay
  // null, and only the manager events can close the prompt.
  playerInput = first && first->HasCard() ? first->Card().Input.Get() : nullptr;
  selectAction = cancelAction = nullptr;
  if (Engine::PlayerInput* input = playerInput.Get(); input && input->actions())
    if (Engine::InputActionMap* map = input->actions()->FindActionMap("UI")) {
      selectAction = map->FindAction("Select");
      cancelAction = map->FindAction("Cancel");
    }
  if (selectAction)
    selectAction->started += Engine::Callback<const Engine::CallbackContext&>(this, &UI_ConfirmationController::OnSelect, "OnSelect");
  if (cancelAction)
    cancelAction->canceled += Engine::Callback<const Engine::CallbackContext&>(this, &UI_ConfirmationController::OnCancel, "OnCancel");
}

void UI_ConfirmationController::OnDisable() { RemoveListeners(); }

void UI_ConfirmationController::RemoveListeners() {
  if (auto* m = UICharacterSelectionManager::Instance()) {
    // RemoveTarget drops callbacks by their target, so the callbacks built in OnEnable need not be
    // kept.
    m->OnClearSlot.RemoveTarget(this);
    m->OnPlayerJoinedSlot.RemoveTarget(this);
    m->onBack.code.RemoveTarget(this);
  }
  if (auto* im = world()->services().Get<InputManager>()) im->OnControllerLeft.RemoveTarget(this);
  // The actions live with the player-input object: only a live one is told.
  if (playerInput.Get()) {
    if (selectAction) selectAction->started.RemoveTarget(this);
    if (cancelAction) cancelAction->canceled.RemoveTarget(this);
  }
  // These are raw pointers into the player's input, so none is kept past the time the prompt is
  // enabled.
  selectAction = cancelAction = nullptr;
}

void UI_ConfirmationController::OnSelect(const Engine::CallbackContext&) { StartLevel(); }

void UI_ConfirmationController::OnCancel(const Engine::CallbackContext&) { Deactivate(); }

void UI_ConfirmationController::OnLeft(Engine::PlayerInput*) { Deactivate(); }

void UI_ConfirmationController::OnUnloading() {
  // Unhooks itself first and clears the flag, which makes the hook one-shot and lets a later
  // StartLevel add it again.
  if (auto* lm = Core::LoadingManager::Instance()) lm->OnUnloadingOldScene.RemoveTarget(this);
  unloadingHooked_ = false;
  Deactivate();
}

void UI_ConfirmationController::StartLevel() {
  if (Core::LoadingManager::IsLoading()) return;
  // Select can be pressed again before loading is reported; the flag keeps that from adding the
  // callback twice. The hook goes in before the level start so the unloading event finds it in
  // place.
  if (auto* lm = Core::LoadingManager::Instance(); lm && !unloadingHooked_) {
    lm->OnUnloadingOldScene += Engine::Callback<>(this, &UI_ConfirmationController::OnUnloading, "OnUnloading");
    unloadingHooked_ = true;
  }
  UIPlayerSelection::StartLevel(*world());
}

}  // namespace UI
