#pragma once
// The fighter as combat sees it: what hitboxes, hit reception and motion modules read of and
// ask of a unit. The unit component implements it; test doubles implement it too.
#include <memory>

#include "engine/math/Vector3.h"
#include "game/character/IUnit.h"
#include "game/combat/HitTrigger.h"

namespace Engine {
class Component;
}
namespace Core::Character {
class Team;
class IPlayerSlotCredit;
}  // namespace Core::Character

namespace Core {

class AttackConfig;
class AttackDealer;
class AttackInstance;
struct ConstantSpeedInstance;

class ICombatUnit : public Character::IUnit {
 public:
  /// The component that hosts the unit's routines and owns its lifetime.
  virtual Engine::Component* UnitComponent() = 0;
  /// Visual facing along x: > 0 right, < 0 left.
  virtual float VisualDirectionX() const { return 1; }
  bool LooksLeft() const { return VisualDirectionX() < 0; }
  /// The unit is showing a hit reaction.
  virtual bool ShowsHit() const { return false; }
  virtual bool Grabbed() const { return false; }
  virtual bool IsSoftImmune() const { return false; }
  /// Its current logic state is an attack state or the boss jump.
  virtual bool InAttackState() const { return false; }
  virtual bool InStandUpState() const { return false; }
  /// Height above the ground (animator bridge).
  virtual float DistanceToGround() const { return 0; }
  /// Current velocity (animator bridge).
  virtual Engine::Vector3 VelocityVector() const { return {}; }
  /// Hands a motion to the movement.
  virtual void StartConstantSpeed(const ConstantSpeedInstance& motion, bool startImmediately) = 0;
  virtual void SetCurrentBoundsInteraction(BoundsInteraction) {}
  /// Frees the unit from any grab holding it.
  virtual void BreakFreeOfGrab() {}
  /// Moves the character controller when it is enabled and active; false when it is not.
  virtual bool MoveController(Engine::Vector3 delta) = 0;
  /// The last attack this unit received, while it shows a hit.
  virtual const AttackInstance* EnemyAttackInstance() const { return nullptr; }
  virtual AttackDealer* MyAttackDealer() const { return nullptr; }
  virtual Character::Team* UnitTeam() const { return nullptr; }
  virtual Character::IPlayerSlotCredit* UnitPlayerSlot() const { return nullptr; }
  virtual bool IsPlayer() const { return false; }
  /// Its grab handler's view: someone is about to hold it / it holds someone (Core::IGrappleStatus).
  virtual bool IsPredictedTobeGrappled() const { return false; }
  virtual bool IsGrappling() const { return false; }

  // ---- a thrown unit's flight ----------------------------------------------------------------
  /// Immune for `time` seconds from now (a running longer immunity is kept).
  virtual void SetImmune(float /*time*/) {}
  /// Keeps the running motion going and moves the unit by it this frame.
  virtual void SustainMotion() {}
  /// Its hitbox has just landed a blow, or its hit trigger fired.
  virtual bool LastAttackLanded() const { return false; }
  /// Stores `record` as the last attack received.
  virtual void ReceiveAttack(std::shared_ptr<AttackInstance> /*record*/) {}
  /// Plays the hit of `config` through the animator bridge.
  virtual void SetHit(const AttackConfig* /*config*/, float /*minHitResetTime*/, bool /*sync*/, bool /*soft*/) {}
};

}  // namespace Core
