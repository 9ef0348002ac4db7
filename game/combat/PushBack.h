#pragma once
// The effect manager's push-backs: units thrown away from a player who breaks free of a grab, or
// who lost a life with lives left.
#include <vector>

namespace Core::Character {
class Unit;
}

namespace Core {

class GrappleHandler;

struct PushBack {
  /// The former holders of `unit` are thrown off it; nothing unless it has a player slot.
  static void PushBackEnemies(Character::Unit* unit, const std::vector<GrappleHandler*>& enemies);
  /// Every enemy of `unit`'s team that can be pushed is; then every held player is let go.
  static void PushBackEnemies(Character::Unit* unit);
};

}  // namespace Core
