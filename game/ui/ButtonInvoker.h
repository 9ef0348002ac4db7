#pragma once
// Bridges from player input to buttons: bind one action of the "UI" map of every player-input
// object the input manager holds (and of each that joins later, unbinding one that leaves) and
// call an operation at each press. BackButton presses a chosen button when a player cancels.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
class InputAction;
class PlayerInput;
struct CallbackContext;
}  // namespace Engine

namespace UI {
class InputManager;
}

/// One bound action: the player-input object it belongs to and the action, found again by name.
struct BoundAction {
  Engine::Ref<Engine::PlayerInput> playerInput;
  Engine::InputAction* Resolve(const std::string& map, const std::string& action) const;
};

/// The binding shared by ButtonInvoker and BackButtonInvoker.
class InputActionBridge : public Engine::Component {
 protected:
  /// Binds every held player and subscribes to joins and leaves.
  void BindAll(const std::string& map, const std::string& action, std::vector<BoundAction>& list);
  void Bind(Engine::PlayerInput* player, std::vector<BoundAction>& list);
  void Unbind(Engine::PlayerInput* player, std::vector<BoundAction>& list);
  void UnbindAll(std::vector<BoundAction>& list);
  virtual void Pressed(const Engine::CallbackContext& context) = 0;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Relay(const Engine::CallbackContext& context) { Pressed(context); }
  void Joined(Engine::PlayerInput* player);
  void Left(Engine::PlayerInput* player);
  std::string map_, action_;
  std::vector<BoundAction>* list_ = nullptr;
  Engine::Ref<UI::InputManager> manager_;
};

class ButtonInvoker : public InputActionBridge {
 public:
  enum class ActionMaps { UI = 0 };
  enum class Actions { Select = 0, Cancel = 1, Pause = 2 };
  void VisitFields(Engine::FieldVisitor& v) override;

  ActionMaps actionMapName = ActionMaps::UI;
  Actions actionName = Actions::Select;
  std::vector<BoundAction> buttonActions;
  /// Read by the dialogue and intro-skip buttons to ignore presses.
  bool Disabled = false;

  void OnControllerJoined(Engine::PlayerInput* playerInput) { Bind(playerInput, buttonActions); }
  void OnControllerLeft(Engine::PlayerInput* playerInput) { Unbind(playerInput, buttonActions); }
  virtual void OnButtonPressed(const Engine::CallbackContext& context) = 0;

 protected:
  void Start() override;
  void OnDestroy() override { UnbindAll(buttonActions); }

 private:
  void Pressed(const Engine::CallbackContext& context) override { OnButtonPressed(context); }
};

class BackButtonInvoker : public InputActionBridge {
 public:
  static constexpr const char* ActionMapName = "UI";
  static constexpr const char* ActionName = "Cancel";
  std::vector<BoundAction> _backActions;

  void OnControllerJoined(Engine::PlayerInput* playerInput) { Bind(playerInput, _backActions); }
  void OnControllerLeft(Engine::PlayerInput* playerInput) { Unbind(playerInput, _backActions); }
  virtual void OnCancel(const Engine::CallbackContext& context) = 0;

 protected:
  void Start() override;
  void OnDestroy() override { UnbindAll(_backActions); }

 private:
  void Pressed(const Engine::CallbackContext& context) override { OnCancel(context); }
};

/// Presses `handler` (a submit handler; this object's own when not set) when a player cancels,
/// unless one of `mustBeInactives` (a confirmation pop-up) is active.
class BackButton : public BackButtonInvoker {
 public:
  ENGINE_CLONEABLE(BackButton)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::GameObject> handler;
  std::vector<Engine::Ref<Engine::GameObject>> mustBeInactives;
  void OnCancel(const Engine::CallbackContext& context) override;

 protected:
  void Awake() override;
};
