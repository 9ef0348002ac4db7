#pragma once
// The hitbox: holds the attack in use and a trigger box (on the hitbox layer) switched on only
// while the attack should connect, never for less than one physics step plus 0.01 s.
#include <memory>
#include <string>

#include "engine/debug/DebugDraw.h"
#include "engine/math/Bounds.h"
#include "engine/physics/BoxCollider.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/IAttack.h"
#include "game/combat/PredicateEvent.h"

namespace Core {

class AttackConfig;
class AttackInstance;
class ICombatUnit;
class IGrappleHandler;
namespace Attacks {
class Toss;
}
namespace Character {
class Team;
}

class AttackDealer : public Engine::Component, public Character::IAttackDealer, public Engine::DebugDrawSource {
 public:
  ENGINE_CLONEABLE(AttackDealer)
  /// Layer of hit volumes.
  static constexpr int HitboxLayer = 6;

  Engine::Ref<Engine::BoxCollider> AttackCollider;
  bool shouldScaleAttackCollider = true;
  float MinimumColliderActiveTime = -1;

  // properties
  const std::string& LastHitTrigger() const { return lastHitTrigger; }
  void SetLastHitTrigger(std::string s) { lastHitTrigger = std::move(s); }
  float AttackDMGMultiplier() const override { return attackDMGMultiplier; }
  void SetAttackDMGMultiplier(float m) { attackDMGMultiplier = m; }
  float AttackColliderMultiplier() const { return attackColliderMultiplier; }
  void SetAttackColliderMultiplier(float m) { attackColliderMultiplier = m; }
  bool IsCriticalDamage() const override { return isCriticalDamage; }
  void SetIsCriticalDamage(bool c) { isCriticalDamage = c; }
  bool DidLastAttackHit() const { return didLastAttackHit; }
  void SetDidLastAttackHit(bool h) override { didLastAttackHit = h; }
  bool FakeMiss() const { return fakeMiss; }
  void SetFakeMiss(bool f) { fakeMiss = f; }
  bool Active() const { return active; }
  void SetActive(bool a) { active = a; }
  /// The input controller using this hitbox; nothing here depends on it.
  Engine::Component* MyController() const { return myController.Get(); }
  void SetMyController(Engine::Component* c) { myController = c; }
  const std::shared_ptr<Core::AttackConfig>& AttackConfig() const { return attackConfig; }
  ICombatUnit* externalUser() const;

  /// The owning unit: set, or the first unit among this object and its parents.
  ICombatUnit* unit() const;
  void SetUnitCache(ICombatUnit* u);

  // virtual reads (object dealers replace them)
  virtual bool LookingRight() const;
  /// The grab handler the owning unit holds.
  virtual IGrappleHandler* GrappledEnemy() const;
  /// The owning unit holds someone.
  virtual bool IsGrappling() const;
  virtual Character::IPlayerSlotCredit* MyPlayerSlot() const override;
  virtual const AttackInstance* EnemyAttackInstance() const;
  virtual Character::Team* MyTeam() const;
  virtual int MyUnitLayer() const;

  /// Sets the attack in use and clears DidLastAttackHit. A configuration rejected at load
  /// counts as none.
  void SetAttackConfig(std::shared_ptr<Core::AttackConfig> value);
  /// The animation event: after a frame, runs the attack's set-collider hooks.
  void OnSetCollider();
  /// Switches the volume on now and off after `time` (at least the minimum window).
  void EnableAttackCollider(float time);
  /// Switches the volume off once the minimum window has passed.
  void DisableAttackCollider();
  /// Places and sizes the volume from a box in the unit's space.
  void SetCollider(const Engine::Bounds& bounds);
  void SetColliderRaw(const Engine::Bounds& bounds);
  /// The attack's set-collider module's range, when it has one.
  void SetCollider();
  void SetUnit(ICombatUnit* u);
  void SetExternalUser(ICombatUnit* user);
  /// Turns this dealer's unit, thrown by `user`, into a flying hitbox of the throw's
  /// `EnemyIntoProjectile` for at most 10 s; a running flight is replaced.
  void SetExternalUser(ICombatUnit* user, const Attacks::Toss& throwEnemy);
  /// Ends a flight at once: routine stopped, user cleared, volume off.
  void ResetExtrnalUser();
  bool InFlight() const { return externaUserCoroutine.IsRunning(); }

  bool CanAttack(Character::IUnit* victim) const { return canAttackFunc.Invoke(victim); }
  PredicateEvent<Character::IUnit*>& CanAttackFunc() { return canAttackFunc; }

  bool ColliderOn() const;
  /// While the volume is on: its box in the hitbox colour, labelled with the attack's name.
  void DrawDebug(Engine::DebugDraw& out) const override;

  // IAttackDealer
  const Character::IAttackConfiguration* CurrentConfig() const override;
  Character::IUnit* DealerUnit() const override;

  void Awake() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void SwitchCollider(bool on);
  Engine::Routine SetColliderRoutine();
  Engine::Routine EnableRoutine(float time);
  Engine::Routine DisableRoutine();
  Engine::Routine ThrownUnitRoutine(Engine::Ref<Engine::Component> user, std::shared_ptr<Attacks::Toss> toss);

  std::string lastHitTrigger;
  float attackDMGMultiplier = 1;
  float attackColliderMultiplier = 1;
  bool isCriticalDamage = false;
  PredicateEvent<Character::IUnit*> canAttackFunc;
  Engine::Ref<Engine::Component> externalUser_;
  Engine::RoutineHandle externaUserCoroutine;
  bool didLastAttackHit = false;
  mutable Engine::Ref<Engine::Component> _unit;
  bool fakeMiss = false;
  bool active = true;
  Engine::Ref<Engine::Component> myController;
  std::shared_ptr<Core::AttackConfig> attackConfig;
};

}  // namespace Core
