#pragma once
// What the player-input layer asks of managers built elsewhere: the pause menu, the menu
// character selection, and the game manager's spawning of a slot's character. Each provider
// registers its interface in its world's service registry; an empty slot means "no such
// manager" and the callers then do nothing.
#include <memory>

#include "engine/core/Multicast.h"
#include "engine/math/Vector2.h"

namespace Engine {
class PlayerInput;
}

namespace Core {
class PlayerColorSO;
class PlayerSlot;
}
namespace Core::Character {
class CharacterSO;
class Unit;
}  // namespace Core::Character

namespace UI {

class CharacterCard;

/// A slot's choosing: the menu panel or the in-play picker.
class ICharacterSelect {
 public:
  virtual ~ICharacterSelect() = default;
  virtual void Cancel() = 0;
  virtual void InputDirection(Engine::Vector2 direction) = 0;
  virtual void Submit() = 0;
  virtual void HighlightDefault() = 0;
};

/// The in-play picker of one slot.
class IGameplayCharacterSelect : public ICharacterSelect {
 public:
  virtual void StartSelecting() = 0;
  virtual void StartReady() = 0;
  virtual void StartWaitingForSpawn() = 0;
  virtual void StartSpawned() = 0;
  /// Confirms the choice; spawns the character at once while the stage is in play.
  virtual void Go(bool isReconnected) = 0;
  /// `StartReady`, then `Go`.
  virtual void Ready(bool isReconnected) = 0;
  /// The slot was cleared: `Dead` without lives left, else `Inactive`.
  virtual void Free() = 0;
  virtual void EnableArrows(bool enable) = 0;
};

/// The pause menu as the input manager drives it.
class IPauseMenu {
 public:
  virtual ~IPauseMenu() = default;
  virtual bool IsActive() const = 0;
  /// The menu's object is active in the hierarchy (it can be opened now).
  virtual bool IsReady() const = 0;
  virtual void OpenPauseMenu(bool force, bool hidePlayers) = 0;
  virtual void SetPlayersCanvas(float opacity) = 0;
  /// The restart pop-up goes back to the pause page.
  virtual void BackToPauseMenu() = 0;
  virtual void SetContinueButtonsInteractable(bool interactable) = 0;
  virtual Engine::Multicast<>& OnResume() = 0;
  virtual Engine::Multicast<>& OnChangeStage() = 0;
};

/// The menu character selection, while it is shown.
class IMenuCharacterSelection {
 public:
  virtual ~IMenuCharacterSelection() = default;
  virtual bool IsActive() const = 0;
  virtual void DeactivateConfirmation() {}
  virtual void RefreshPanels() {}
  virtual void PlayerJoinedSlot(int /*slot*/) {}
  virtual void SlotCleared(int /*slot*/) {}
  /// The screen's back event.
  virtual void RaiseBack() {}
};

/// The game manager's spawning of a slot's character.
class IPlayerSpawner {
 public:
  virtual ~IPlayerSpawner() = default;
  /// The stage is prepared and playing.
  virtual bool IsInPlay() const = 0;
  /// No enemy is alive.
  virtual bool IsPeaceful() const = 0;
  /// Spawns the card's character through the game manager, joined to `input`; the game manager
  /// takes the card's slot record and binds it.
  virtual Core::Character::Unit* SpawnSlotPlayer(CharacterCard& card, Engine::PlayerInput* input,
                                                 bool isReconnected) = 0;
};

/// The players who joined before the stage: the stage's game manager takes one for each hero
/// it spawns itself, so the scene's heroes are driven by the devices that joined.
class IStagePlayerInputs {
 public:
  virtual ~IStagePlayerInputs() = default;
  /// A joined player-input object without a slot, connected to slot `index` (whose record the
  /// game manager then holds) and switched to "Gameplay"; none when nobody waits.
  virtual Engine::PlayerInput* TakeInputForSlot(int index) = 0;
  /// The colour set of slot `index`, which its hero's marker takes; none without that slot.
  virtual std::shared_ptr<Core::PlayerColorSO> SlotColor(int index) const = 0;
};

}  // namespace UI
