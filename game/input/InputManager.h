#pragma once
// Owns the player-input objects: turns devices into players, hands binding overrides to every
// new object, keeps the objects on the right action map around stage changes, and keeps a
// player's slot and character waiting while that player's controller is lost during play,
// forcing the pause menu until the player comes back or the others go on.
//
// Phone: one object, made by the first gamepad, joystick or touch screen; every later one is
// paired with it under "Any"; keyboards never join. Desktop: every gamepad or joystick makes
// its own object (scheme "Pad"), the keyboard makes one at its first key press (scheme
// "Keyboard"); a device beyond the four players joins nobody.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterServices.h"
#include "game/core/scenes/SceneFlowServices.h"
#include "game/input/InputServices.h"

namespace Engine {
class InputActionAsset;
class InputDevice;
class PlayerInput;
struct CallbackContext;
enum class InputDeviceChange;
}  // namespace Engine

namespace Core::Character {
class Unit;
}

namespace UI {

class PlayerSelect;
class SlotManager;

// The idle loader's view of the players' activity. The manager keeps the times as plain fields
// of the same names, so it answers through these two.
class InputActivityView : public Core::IInputActivity {
 public:
  float LastInputTime() const final { return InputTime(); }
  float LastMouseMove() const final { return MouseTime(); }

 private:
  virtual float InputTime() const = 0;
  virtual float MouseTime() const = 0;
};

class InputManager : public Engine::Component,
                     public IPlayerSpawner,
                     public IStagePlayerInputs,
                     public Core::Character::IInputHome,
                     public InputActivityView {
 public:
  ENGINE_CLONEABLE(InputManager)
  static constexpr const char* UIMap = "UI";
  static constexpr const char* GameplayMapName = "Gameplay";
  static constexpr int MaxLocalPlayers = 4;

  // ---- scene values --------------------------------------------------------------------------
  /// The player-input template (under the assets folder).
  std::string playerPrefab = "input/PlayerInput.json";

  // ---- state ---------------------------------------------------------------------------------
  std::vector<Engine::Ref<Engine::PlayerInput>> playerInputs;
  Engine::Multicast<Engine::PlayerInput*> OnControllerJoined;
  Engine::Multicast<Engine::PlayerInput*> OnControllerLeft;
  Engine::Multicast<Engine::PlayerInput*> OnMapChangedAfterSpawnInput;
  /// Raised with an object's action asset after its bindings changed.
  Engine::Multicast<Engine::InputActionAsset*> OnBindingsChanged;
  struct AwaitingSlot {
    Engine::Ref<SlotManager> slot;
    Engine::Ref<Core::Character::Unit> unit;
    /// The lost device's identity: the same pad coming back takes this entry first.
    std::string device;
  };
  std::vector<AwaitingSlot> awaitingSlots;
  bool pauseRegistered = false;
  float LastInputTime = 0;
  float LastViewChange = 0;

  /// The phone rule is in force (the phone back-end runs).
  bool Phone() const { return phone_; }
  void SetPhone(bool phone) { phone_ = phone; }
  bool CanContinueGame() const;
  /// A destroyed unit's player-input object waits here for its next character.
  Engine::Transform* InputParent() const override { return transform(); }

  void SpawnPlayerInput(Engine::InputDevice* device);
  void RemovePlayerInput(Engine::InputDevice* device);
  Engine::PlayerInput* SpawnPlayerInputDirect();
  bool TryConnectInputToSlot(PlayerSelect* select);
  bool ConnectToSlot(PlayerSelect* select, SlotManager* slot, Core::Character::Unit* unit);
  void Disconnect(PlayerSelect* select, Engine::PlayerInput* playerInput);
  void Disconnect(Engine::PlayerInput* player, bool hard);
  void ForceShowPauseMenu() { ShowPauseMenu(true); }
  void ShowPauseMenu(bool force);
  void BeforeStageChange();
  void CheckPlayersToDisconnect();
  Engine::PlayerInput* TestSpawnInput();
  void SynchronizeInputsOnSlots(SlotManager* currentSlot);

  // ---- IPlayerSpawner: the stage's game manager spawns through its spawner -----------------
  bool IsInPlay() const override;
  bool IsPeaceful() const override;
  Core::Character::Unit* SpawnSlotPlayer(CharacterCard& card, Engine::PlayerInput* input, bool isReconnected) override;

  // ---- IStagePlayerInputs ---------------------------------------------------------------------
  Engine::PlayerInput* TakeInputForSlot(int index) override;
  std::shared_ptr<Core::PlayerColorSO> SlotColor(int index) const override;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnDeviceChange(Engine::InputDevice* device, Engine::InputDeviceChange change);
  void SomeAction(const Engine::CallbackContext& ctx);
  Engine::PlayerInput* OwnerOf(const Engine::InputDevice* device) const;
  bool IsPaired(const Engine::InputDevice* device) const;
  int LivePlayers() const;
  void JoinDesktop(Engine::InputDevice* device, const char* scheme);
  void ArmKeyboardJoin();
  void OnAnyButtonPress();
  bool TryConnectInputToSlot2(PlayerSelect* select);
  void UpdateJoinHint() {}
  Engine::Routine DelayOpenMenu(bool force);
  Engine::Routine AllowContinueButtons(bool v);
  /// The last gamepad's panel and the forced pause agree: the panel steps aside for the menu.
  void YieldDisconnectPanel();
  void PruneInputs();
  float InputTime() const override { return LastInputTime; }
  // The pointer is the cursor's business; the manager has seen no movement.
  float MouseTime() const override { return -1; }

  bool phone_ = false;
  bool started_ = false;
  bool forgetPending_ = false;
  Engine::RoutineHandle delayOpen_;
};

}  // namespace UI
