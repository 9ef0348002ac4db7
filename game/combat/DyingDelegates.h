#pragma once
// The game-level work of a death, wired by the character spawner into each dying handler: for
// a player the lives, the last player's corpse, game over and the push-back of enemies; for an
// enemy the kill credit (once per life), the game manager's hook and the team books.
namespace Core::Character {
class IGameService;
class Unit;
}

namespace Core {

class DyingHandler;
class IDeathFlow;

struct DyingDelegates {
  /// The stage's death services near `handler` (spawner, game manager, slots), or none.
  static IDeathFlow* spawner(const DyingHandler* handler);
  /// The stage's game manager near `handler`, or none off a stage.
  static Character::IGameService* gameManager(const DyingHandler* handler);

  static void OnPlayerDie(DyingHandler* handler);
  static void OnEnemyDie(DyingHandler* handler);
  static void OnPlayerDecomission(DyingHandler* handler);
  static void OnEnemyDecommision(DyingHandler* handler);
  static void RemovePlayer(Character::Unit* unit);
};

}  // namespace Core
