#pragma once
// One of the four player places of the menus and the stage: owns the slot's card and its
// stage record, finds a free slot for a joining player, spawns and respawns the slot's
// character, holds the slot open for a lost controller and blocks joining while the game asks
// everybody to wait. The list of all slots lives in the world's SlotRegistry.
#include <memory>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/input/CharacterCard.h"
#include "game/input/InputServices.h"
#include "game/stage/StageServices.h"

namespace Engine {
class PlayerInput;
class World;
}  // namespace Engine

namespace Core {
class PlayerColorSO;
}
namespace Core::Character {
class Unit;
}

namespace UI {

class GameplayCharacterSelect;
class UIPlayerSelection;

class SlotManager : public Engine::Component, public Core::ISlotManager {
 public:
  ENGINE_CLONEABLE(SlotManager)
  SlotManager();
  SlotManager(const SlotManager& o);
  ~SlotManager() override;

  static constexpr const char* GameplayMap = "Gameplay";
  static constexpr bool DESTROY_CHARACTERS_BEFORE_STAGE_CHANGE = true;
  static constexpr int startOrder = 100;

  // ---- scene values --------------------------------------------------------------------------
  int index = 0;
  std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>> charactersSO;
  bool AllowDuplicates = false;
  Core::SceneEvent onSelecting;
  Core::SceneEvent OnSelect;
  Engine::Ref<Engine::GameObject> waitText;
  /// The slot's in-play picker; the first one among the children when unset.
  Engine::Ref<UI::GameplayCharacterSelect> gameplayCharacterSelect;
  std::shared_ptr<Core::PlayerColorSO> playerColor;
  float _timeToWait = 5;

  // ---- the slots of a world ------------------------------------------------------------------
  static std::vector<SlotManager*> GetSlots(Engine::World& world);
  static SlotManager* GetSlot(Engine::World& world, int playerIndex);
  static SlotManager* GetSlot(Engine::World& world, const Engine::PlayerInput* player);
  static void Sort(Engine::World& world);
  static SlotManager* GetFirstFreeSlot(Engine::World& world, bool withLives);
  static bool SlotManagerIsFree(const SlotManager& slot);
  static bool SlotManagerIsFreeWithLives(const SlotManager& slot);
  static bool CharacterIsInUse(Engine::World& world, const Core::Character::CharacterSelectSO* character);
  static bool CanContinueGame(Engine::World& world);
  static void RestoreStage(Engine::World& world);
  static void RestoreStageAfterLose(Engine::World& world);
  static void ResetStage(Engine::World& world);
  static void NextLevel(Engine::World& world);
  static void OnSectionCompleted(Engine::World& world);
  static void RemoveAllInputs(Engine::World& world);
  static void ResetStaticField(Engine::World& world);
  static bool IsWaiting(Engine::World& world);
  /// No slot is free for anybody.
  static bool SlotsBlocked(Engine::World& world);
  static void SetSlotsBlocked(Engine::World& world, bool blocked);
  /// The before-stage-change snapshot is skipped.
  static bool SavingBlocked(Engine::World& world);
  static void SetSavingBlocked(Engine::World& world, bool blocked);
  /// Raises the game's wait request on every slot.
  static void SetWaitAll(Engine::World& world, bool wait);

  // ---- Core::ISlotManager (the game manager's calls) --------------------------------------
  void SetWait(bool wait) override { SetWaitAll(*world(), wait); }
  void SetWaitDelay(bool wait, float delay) override;
  void OnSectionCompleted() override { OnSectionCompleted(*world()); }
  void NextLevel() override { NextLevel(*world()); }
  void DisconnectFromSlot(int index) override;
  void SetSavingBlocked(bool blocked) override { SetSavingBlocked(*world(), blocked); }
  void DisconnectAllPlayers(bool waitForInput) override;
  std::vector<Core::SlotCard> Cards() const override;

  // ---- one slot ------------------------------------------------------------------------------
  bool HasCard() const { return card_ != nullptr; }
  CharacterCard& Card() { return *card_; }
  const CharacterCard& Card() const { return *card_; }
  int PlayerIndex() const { return index; }
  /// The in-play picker, or none when the slot has none.
  IGameplayCharacterSelect* GameplayCharacterSelect() const;
  const std::shared_ptr<Core::PlayerColorSO>& PlayerColorSo() const { return playerColor; }
  /// The menu panel of this slot, set by the panel; none outside the menu.
  UIPlayerSelection* UIPlayerSelect() const;
  /// Takes the panel when it is this slot's (same player index); returns this slot, else none.
  SlotManager* SetUIPlayerSelect(UIPlayerSelection* panel);
  /// The game manager of this world, or none.
  Core::IGameManager* manager() const;
  bool SlotIsFree() const;
  bool IsBlocked() const;
  void AddController(Engine::PlayerInput* input);
  void ClearSlot(bool waitForInput, bool decommision);
  void RemoveInput(bool waitForInput);
  void SetSelected(std::shared_ptr<Core::Character::CharacterSelectSO> character);
  void Register(const std::shared_ptr<Core::Character::CharacterSelectSO>& character);
  void Release();
  int GetCharacerIndex(const Core::Character::CharacterSelectSO* character) const;
  void Go();
  void SpawnOrResp(bool isReconnected);
  void SpawnOrRespawn() { SpawnOrResp(false); }
  void SpawnOrRespawn(bool isReconnected) { SpawnOrResp(isReconnected); }
  void Respawn() { SpawnOrResp(true); }
  Core::Character::Unit* SpawnPlayer(bool isReconnected);
  void RespawnPlayer(bool isReconnected);
  void DestroyUnit();
  void ReSetSlot();
  void SaveStage();
  void ShowWait(bool wait);
  void ShowWaitDelayed(bool wait, float delay);
  bool CanBeReleased() const { return _waitingTimer > _timeToWait; }
  float WaitingTimer() const { return _waitingTimer; }
  void Selecting();
  void PlayerSpawned();
  void PlayerSelected();
  void ResetActivation();
  /// The panel's tint: v of (v, v, v, 1); the wait label shown exactly when `showWait`.
  void GrayedOut(bool grayedOut, bool showWait, bool dead);
  float PanelTint() const { return panelTint_; }
  void LogSlot() const;
  /// The unit whose child the card's player-input object is, or none.
  Core::Character::Unit* InputUnit() const;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override { isBeingDestroyed_ = true; }

 private:
  Engine::Routine SpawnRoutine(bool isReconnected);
  Engine::Routine SwitchToGameplayNextFrame(Engine::Ref<Engine::PlayerInput> input);
  Engine::Routine ShowWaitAfter(bool wait, float delay);
  Core::StageChangeRegistry::Action Hook(void (SlotManager::*fn)(), const char* name);
  void RemoveHooks();

  std::unique_ptr<CharacterCard> card_;
  Engine::Ref<UIPlayerSelection> UIPlayerSelect_;
  std::shared_ptr<Core::Character::CharacterSelectSO> registered_;
  float _waitingTimer = 0;
  float panelTint_ = 1;
  bool isBeingDestroyed_ = false;
  bool hooked_ = false;
};

}  // namespace UI
