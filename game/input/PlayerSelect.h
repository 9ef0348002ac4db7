#pragma once
// Binds a player-input object to a player slot: joins a free slot or leaves it, in the menu
// and during play, and forwards choosing to the slot's character picker.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/input/InputServices.h"

namespace Engine {
class PlayerInput;
class World;
struct CallbackContext;
}  // namespace Engine

namespace UI {

class SlotManager;

class PlayerSelect : public Engine::Component {
 public:
  ENGINE_CLONEABLE(PlayerSelect)
  static constexpr const char* UIMap = "UI";

  Engine::PlayerInput* PlayerInput() const;
  SlotManager* Slot() const;
  ICharacterSelect* CurrentSelect() const;

  // Action handlers.
  void OnJoinLeaveButton(const Engine::CallbackContext& ctx);
  void ChangeCharacter(const Engine::CallbackContext& ctx);
  void SpawnCharacter(const Engine::CallbackContext& ctx);
  void Cancel(const Engine::CallbackContext& ctx);

  void ConnectToSlot(SlotManager* slot, bool stealLife, bool isReconnected);
  void ConnectToFirstFreeSlot();
  void DisconnectFromSlot(bool waitForInput, bool decommision);
  void Select();
  bool TryStartReady();
  bool TryStartWaitingForSpawn();
  void SpawnOrRespawn();
  void TestDisconnect();

  /// The live player-selects of `world`, in waking order.
  static std::vector<PlayerSelect*> AllPlayerSelects(Engine::World& world);
  static PlayerSelect* LastActivePlayer(Engine::World& world);
  static void DisconnectFromSlot(Engine::World& world, int playerIndex);
  static void DisconnectAllPlayers(Engine::World& world, bool waitForInput);
  static void ResetSlotsAndConnectLastActive(Engine::World& world);
  static void ClearAllSlots(Engine::World& world);
  static void SortSlotsHigherThan(Engine::World& world, int playerIndex);
  static void TransferCharacterToFirstSlot(PlayerSelect* playerSelect);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnActionTriggered(const Engine::CallbackContext& ctx);
  void OnJoinLeaveMenu();
  void OnJoinLeaveGameplay();
  bool SceneLoading() const;
  /// The object's scene is none of the build's scenes (build index -1).
  bool OutsideBuiltScenes() const;
  bool NoContinues() const;
  bool OnBonusStage() const;
  IMenuCharacterSelection* MenuSelection() const;
  Engine::Ref<SlotManager> slot_;
  bool listening_ = false;
};

}  // namespace UI
