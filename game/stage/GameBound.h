#pragma once
// One of the stage's two bounds: a wall at an x, possibly slanted in the ground plane, that keeps
// the players inside the current section. It blocks each of the four player slots separately;
// the left one keeps them from going back, the right one opens when a section is clear, and an
// open right bound tells its listeners when a player reaches it. The movement's bounds check
// reads the walls through the game manager.
#include <array>
#include <vector>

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

  /// Depth at which a slanted bound crosses its own x.
  static constexpr float SlantOriginZ = -6.5f;

  // ---- scene values --------------------------------------------------------------------------
  BoundType typeOfBound = BoundType::Left;
  /// Half thickness of the wall.
  float boundWitdh = 1;
  /// Raised with the player unit that passed this bound while it did not block that player.
  Engine::Multicast<Character::Unit*> onPlayerTriggerEvent;
  /// Per slot index: the bound blocks that slot's player.
  std::array<bool, 4> blockPlayer{true, true, true, true};
  /// Slant in the ground plane, degrees.
  float alpha = 0;

  bool IsPlayerBlocked(const Character::Unit& unit) const;
  /// Room left before the bound (negative past it) for a unit at `p`.
  float GetDistance(Engine::Vector3 p) const;
  float GetDistance(const Character::Unit& unit) const;
  /// How far the wall lies to the right at depth `z` than where it crosses its x.
  float GetXBoundOffset(float z) const;
  /// An unblocked player has passed the bound: it stays open for him and the listeners hear it.
  void PlayerHasReachedBound(Character::Unit* unit);
  void SetCollisionWithPlayer(const Character::Unit& unit, bool enable);
  void SetCollisionWithPlayers(const std::vector<Character::Unit*>& players, bool enable);
  /// Blocks every slot (true) or lets them all through (false).
  void SetEnabled(bool enable);
  /// Places the wall; 0 and 0 switch it off for every slot instead. With `cantGoBack` it never
  /// moves left of where it stands.
  void SetXPosAndYRot(float xPosition, float yRotation, bool cantGoBack);

  /// Any slot is blocked.
  bool BlocksPlayers() const;
  /// The bound has been placed (not switched off by a placement at 0 and 0).
  bool IsActive() const { return placed_; }
  float X() const;
  float Angle() const { return alpha; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override { blockPlayer = {true, true, true, true}; }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  static int SlotOf(const Character::Unit& unit);
  bool placed_ = false;
};

}  // namespace Core
