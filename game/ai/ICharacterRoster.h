#pragma once
// The character spawner's live enemies and player list, as the AI reads them. The spawner
// provides it in its world's service registry; an empty slot means there is no game manager.
#include <vector>

#include "engine/scene/ServiceRegistry.h"

namespace Core::Character {
class Unit;
}

namespace Core::AI {

class ICharacterRoster {
 public:
  virtual ~ICharacterRoster() = default;
  /// The live enemies in the set's order (a copy: safe while units come and go).
  virtual std::vector<Core::Character::Unit*> Enemies() const = 0;
  /// The players in slot order (the game manager's `Players`).
  virtual std::vector<Core::Character::Unit*> Players() const = 0;
  /// Live enemies plus those of groups still waiting out a spawn delay.
  virtual int NumberOfEnemiesAlive() const { return static_cast<int>(Enemies().size()); }
};

}  // namespace Core::AI
