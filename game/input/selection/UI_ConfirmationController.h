#pragma once
// The prompt that opens when nobody is still choosing: the first slot's player starts the level
// with "Select" or closes it by releasing "Cancel"; any join, leave, back or lost controller
// closes it too. The panels ignore input while it is open.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class InputAction;
class PlayerInput;
struct CallbackContext;
}  // namespace Engine

namespace UI {

class UI_ConfirmationController : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UI_ConfirmationController)

  Engine::Ref<Engine::PlayerInput> playerInput;
  bool originalFinished = false;
  Engine::InputAction* selectAction = nullptr;
  Engine::InputAction* cancelAction = nullptr;
  std::function<void()> onUnloadingStartedAction;

  /// Opens the prompt and closes the panels' input gate.
  void Activate();
  /// Closes the prompt, restores the gate and sends every Ready panel back to choosing.
  void Deactivate();
  /// Starts the level unless a scene change is in progress.
  void StartLevel();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void OnSelect(const Engine::CallbackContext& ctx);
  void OnCancel(const Engine::CallbackContext& ctx);
  void OnLeft(Engine::PlayerInput* input);
  void RemoveListeners();
  void OnUnloading();
  bool unloadingHooked_ = false;
};

}  // namespace UI
