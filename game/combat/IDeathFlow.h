#pragma once
// What a death asks of the stage: the character spawner's books, the game manager's hooks and
// section settings, the player slots and their cards, and the steps of a game over. The stage's
// game manager provides it in its world's service registry; without one a death only takes the
// unit off the stage (no lives, no credit hook, no game over).
#include <functional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {
class SpriteRenderer;
}

namespace Core::Character {
class CharacterVisual;
class IPlayerSlotCredit;
class Unit;
}  // namespace Core::Character

namespace Core {

class DyingHandler;

/// A player slot as a death sees it: the unit's slot (`Unit::MyPlayerSlot`) implements it too.
class IPlayerSlotLives {
 public:
  virtual ~IPlayerSlotLives() = default;
  virtual int Lives() const = 0;
  virtual void SetLives(int lives) = 0;
  /// The slot's index among the four (its player-input object's).
  virtual int SlotIndex() const = 0;
};

/// The card state of a player slot, as the join screen shows it.
enum class SlotCardState { Inactive = 0, Awaiting = 1, Selecting = 2, Ready = 3, Spawn = 4, WaitingForSpawn = 5,
                           WaitingForConnect = 6, Dead = 7 };

struct SlotCard {
  SlotCardState state = SlotCardState::Inactive;
  int lives = 0;
};

class IDeathFlow {
 public:
  virtual ~IDeathFlow() = default;

  // ---- the character spawner ---------------------------------------------------------------
  virtual void AddDyingEnemy(Character::Unit* unit) = 0;
  /// Takes `unit` out of the dying set, then every destroyed entry.
  virtual void RemoveDyingEnemy(Character::Unit* unit) = 0;
  /// Takes `unit` out of the live enemies, then every destroyed entry.
  virtual void RemoveEnemy(Character::Unit* unit) = 0;
  /// Takes `unit` out of the players and raises the player-count event.
  virtual void RemovePlayer(Character::Unit* unit) = 0;
  /// A player's unit has gone (its object destroyed).
  virtual void PlayersChanged() = 0;
  /// The spawned players and enemies now on the stage.
  virtual std::vector<Character::Unit*> Players() const = 0;
  virtual std::vector<Character::Unit*> Enemies() const = 0;

  // ---- the game manager --------------------------------------------------------------------
  /// An enemy's death reached the stage: bounds and the next group may follow.
  virtual void OnEnemyDie(DyingHandler& handler) = 0;
  /// Players still in the game.
  virtual int PlayersLeft() const = 0;
  virtual bool IsFinalLevel() const { return false; }
  /// The current section keeps corpses where they lie.
  virtual bool LockCorpsMovement() const { return false; }
  /// The current section's body-free x range (left, right); (0, 0) for none.
  virtual Engine::Vector2 RangeXLockedForBodySpawn() const { return {0, 0}; }
  /// The blinking controller blinks `visual` out and then runs `then`; false without one.
  virtual bool StartBlinking(Character::CharacterVisual& visual, std::function<void()> then, float startFrequency,
                             float endFrequency, float delay) = 0;
  /// The bodies controller leaves a corpse copy of `sprites` at `position`.
  virtual void SetupBody(Engine::Vector3 position, const std::vector<Engine::SpriteRenderer*>& sprites) = 0;

  // ---- player slots and their cards --------------------------------------------------------
  /// The cards of every slot (the slot manager's).
  virtual std::vector<SlotCard> Cards() const = 0;
  /// The player-input object of slot `index` leaves its slot (its unit is decommissioned).
  virtual void DisconnectFromSlot(int index) = 0;

  // ---- game over, in the order it runs -----------------------------------------------------
  virtual void BlockPause() = 0;
  /// To black over `in` s, held `hold` s, back over `out` s.
  virtual void SetBlackScreen(float in, float hold, float out) = 0;
  /// The slots' stage snapshots are not taken while blocked.
  virtual void SetSavingBlocked(bool blocked) = 0;
  virtual void DisconnectAllPlayers(bool destroy) = 0;
  /// The lose screen after `delay` s.
  virtual void GoToLose(float delay) = 0;

  // ---- the neighbours' feeds (sound, effects, statistics, bonus games) ---------------------
  /// The "Die" sound effect of the object list for `unit`.
  virtual void PlayDieSound(Character::Unit& /*unit*/) {}
  /// The achievement rules' kill record (`inGround`: the enemy died stuck in the ground).
  virtual void RecordKill(Character::IPlayerSlotCredit* /*killer*/, bool /*inGround*/) {}
  /// Bonus-game points of a kill: in whack-a-mole the enemy's `bonusLvlScore` (after the game's
  /// own kill record), else the bowling game's current score.
  virtual int BonusGameKillPoints(Character::IPlayerSlotCredit* /*killer*/, int bonusLvlScore) { return bonusLvlScore; }
  /// The statistics of the dying player's character: one death; seconds played.
  virtual void AddDeath(const Character::Unit& /*unit*/) {}
  virtual void AddTime(const Character::Unit& /*unit*/, float /*seconds*/) {}
  /// The exploding-corpses modifier is on.
  virtual bool ExplodingCorpses() const { return false; }
};

}  // namespace Core
