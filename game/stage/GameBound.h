#pragma once
// One of the stage's two bounds: a vertical wall at an x that blocks the players while it is
// closed. The left one keeps them from going back; the right one opens when a section is clear,
// and an open right bound tells its listeners when a player reaches it. The movement's bounds
// check reads the walls through the game manager.
#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core::Character {
class Unit;
}

namespace Core {

class GameBound : public Engine::Component {
 public:
  enum class BoundType { Left = 0, Right = 1 };
  ENGINE_ENUM_NAMES_FRIEND(BoundType, {"Left", 0}, {"Right", 1})
  ENGINE_CLONEABLE(GameBound)

  /// Which side it is (scene value).
  BoundType boundType = BoundType::Left;
  /// Raised with the player unit that reached the open bound.
  Engine::Multicast<Character::Unit*> onPlayerTriggerEvent;

  /// Places the wall at `x` with a slant of `angle` degrees and closes it for the players; a
  /// bound at x 0 with angle 0 is switched off instead. `cantGoBack` also closes it behind them.
  void SetXPosAndYRot(float x, float angle, bool cantGoBack);
  /// Blocks every player (true) or lets them through (false).
  void SetCollisionWithPlayers(bool block);
  bool BlocksPlayers() const { return isActive_ && blocksPlayers_; }
  bool IsActive() const { return isActive_; }
  float X() const { return x_; }
  float Angle() const { return angle_; }
  /// How far `p` is from the wall, towards the stage's inside (negative past it).
  float GetDistance(Engine::Vector3 p) const;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  float x_ = 0;
  float angle_ = 0;
  bool isActive_ = false;
  bool blocksPlayers_ = true;
};

}  // namespace Core
