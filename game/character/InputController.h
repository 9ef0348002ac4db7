#pragma once
// Turns a player's "Gameplay" actions into moves on the move controller of the unit that
// player drives. Sits on the player's input object; joined to a controller by SetController.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/core/Callback.h"
#include "engine/scene/Ref.h"

namespace Engine {
class PlayerInput;
class InputDevice;
class Gamepad;
struct CallbackContext;
}  // namespace Engine

namespace Core::Character {

class Controller;

/// Phase of an input action callback.
enum class ActionPhase { Disabled = 0, Waiting = 1, Started = 2, Performed = 3, Canceled = 4 };

/// What a handler reads of one action callback.
struct ActionContext {
  ActionPhase phase = ActionPhase::Performed;
  Engine::Vector2 vector;       // 2D actions
  bool fromTouchScreen = false; // the control that fired belongs to a touch screen
  bool fromVirtualPad = false;  // ... or to the on-screen controls' virtual gamepad
};

class InputController : public Engine::Component {
 public:
  using OpenPauseMenuDelegate = std::function<void()>;
  ENGINE_CLONEABLE(InputController)

  int controllerID = -1;

  Controller* controller() const;
  void SetController(Controller* ctr);
  bool ControllerIsNull() const { return controller() == nullptr; }
  int ControllerID() const { return controllerID; }
  /// The devices paired with the player-input object (none before the first frame).
  std::vector<Engine::InputDevice*> Devices() const;
  /// The first paired gamepad, for rumble; none without one.
  Engine::Gamepad* Gamepad() const;
  Engine::PlayerInput* playerInput() const;
  void SetOpenPauseMenuDelegate(OpenPauseMenuDelegate d) { openPauseMenuDelegate = std::move(d); }
  void OpenPauseMenu() {
    if (openPauseMenuDelegate) openPauseMenuDelegate();
  }
  /// Told which kind of device was used last (the on-screen controls listen).
  std::function<void(bool touchScreen)> onAnyInput;

  // Handlers of the "Gameplay" actions.
  void Movement(const ActionContext& ctx);
  void APress(const ActionContext& ctx);
  void BPress(const ActionContext& ctx);
  void JumpPress(const ActionContext& ctx);
  void JumpAttackPress(const ActionContext& ctx);
  void GuardPress(const ActionContext& ctx);
  void TauntPress(const ActionContext& ctx);
  void RunPress(const ActionContext& ctx);
  void BotCombo1Press(const ActionContext& ctx);
  void BotCombo2Press(const ActionContext& ctx);
  void BotCombo3Press(const ActionContext& ctx);
  void BotCombo4Press(const ActionContext& ctx);
  void RightDirection(const ActionContext& ctx);
  void LeftDirection(const ActionContext& ctx);
  void OpenPauseMenu(const ActionContext& ctx);
  void OnAnyButton(const ActionContext& ctx);
  void OnRetroGraphicsToggle(const ActionContext&) {}

  /// Calls the handler of a "Gameplay" action by its name; false for actions without one.
  bool Dispatch(const std::string& actionName, const ActionContext& ctx);
  /// Routes a callback of the player-input object: actions of the map "Gameplay" only.
  void OnActionTriggered(const Engine::CallbackContext& ctx);

 protected:
  /// First frame: takes the sibling player-input object and its first device's id.
  void Start() override;
  void OnDestroy() override;

 private:
  bool PassesMoveGuards(const ActionContext& ctx) const;
  bool InBuildScene() const;
  void Button(int moveType, const ActionContext& ctx, bool bowlingToo);

  OpenPauseMenuDelegate openPauseMenuDelegate;
  Engine::Ref<Controller> controller_;
  Engine::Ref<Engine::PlayerInput> playerInput_;
  Engine::Callback<const Engine::CallbackContext&> relay_;
};

}  // namespace Core::Character
