#pragma once
// Attack modules that move characters: dashes of the attacker at attack start, knock-back and
// pull-into-place of the victim on hit. Every motion starts immediately.
#include "engine/math/Vector3.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/HitTrigger.h"

namespace Core {

enum class ThrowbackType { Regular = 0, Outside = 1, Hurricane = 2 };
ENGINE_ENUM_NAMES(ThrowbackType, {"Regular", 0}, {"Outside", 1}, {"Hurricane", 2})

/// Knocks the victim back from the attacker (or from the border that delivered the blow).
class Throwback : public AttackConfigModule, public IOnAttackHit {
 public:
  Engine::Vector3 throwbackVelocity;
  float throwbackBounce = 0;
  int bounceCountMax = 5;
  float throwbackGravityMultipler = 0;
  ThrowbackType throwbackType = ThrowbackType::Regular;
  float throwbackDuration = 0;
  BoundsInteraction boundsInteraction = BoundsInteraction::hitByBounds;
  bool useOnlyOnEnemyInAir = false;

  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  ConstantSpeedInstance GetSpeedInstance(Engine::Vector3 attackerPos, Engine::Vector3 defenderPos,
                                         Engine::Vector3 forward, bool softImmune) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

namespace Attacks {

class Dash : public AttackConfigModule, public IOnAttackStart {
 public:
  Engine::Vector3 SpeedOnAttack;
  float AttackGravityMultiplier = 0;
  void OnAttackStart(ICombatUnit* attacker) override;
  ConstantSpeedInstance GetSpeedInstance(Engine::Vector3 pos, bool looksLeft) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class DelayDash : public AttackConfigModule, public IOnAttackStart {
 public:
  Engine::Vector3 SpeedOnAttack;
  float AttackGravityMultiplier = 0;
  float delay = 0;
  void OnAttackStart(ICombatUnit* attacker) override;
  ConstantSpeedInstance GetSpeedInstance(Engine::Vector3 pos, bool looksLeft) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class DampedDash : public AttackConfigModule, public IOnAttackStart {
 public:
  Engine::Vector3 AddSpeedOnAttack;
  float CurrentVelocityKeep = 1;
  float Duration = 0;
  float AttackGravityMultiplier = 0;
  float Delay = 0;
  void OnAttackStart(ICombatUnit* attacker) override;
  ConstantSpeedInstance GetSpeedInstance(Engine::Vector3 pos, Engine::Vector3 currentSpeed, bool looksLeft) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Pulls the victim to a point relative to the attacker over a short time.
class AdjustPos : public AttackConfigModule, public IOnAttackHit {
 public:
  Engine::Vector3 pos;
  float transitionTime = 0;
  float acceleration = 0;
  Engine::Vector3 strenght;
  float antiClip = 0;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Attacks
}  // namespace Core
