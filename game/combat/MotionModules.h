#pragma once
// Attack modules that move characters: dashes of the attacker at attack start, knock-back and
// pull-into-place of the victim on hit. Every motion starts immediately.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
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

/// Switches the attacker's or the victim's acceptance of external forces at the attack's start,
/// hit and end. The victim is remembered per attacker, so two users never share one.
class EnableExternalForce : public AttackConfigModule, public IOnAttackStart, public IOnAttackEnd, public IOnAttackHit {
 public:
  enum class State { NoChange = 0, Enable = 1, Disable = 2 };
  ENGINE_ENUM_NAMES_FRIEND(State, {"NoChange", 0}, {"Enable", 1}, {"Disable", 2})
  enum class Type { Unit = 0, Victim = 1 };
  ENGINE_ENUM_NAMES_FRIEND(Type, {"Unit", 0}, {"Victim", 1})
  struct ExternalForceArgs {
    EnableExternalForce::State State = EnableExternalForce::State::NoChange;
    EnableExternalForce::Type Type = EnableExternalForce::Type::Unit;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("State", State);
      v.Field("Type", Type);
    }
  };

  std::vector<ExternalForceArgs> OnAttackStarted;
  std::vector<ExternalForceArgs> OnAttackEnded;

  void OnAttackStart(ICombatUnit* attacker) override;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  static void ChangeExternalForce(bool enable, ICombatUnit* unit);
  /// The last victim of `attacker`'s use of this attack, or none.
  ICombatUnit* victim(const ICombatUnit* attacker) const;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  std::unordered_map<uint64_t, Engine::Ref<Engine::Component>> victims_;
};

namespace Attacks {

/// Turns the victim by the attacker's position or facing.
class ForceEnemyRotation : public AttackConfigModule, public IOnAttackHit {
 public:
  enum class Mode { towardAttacker = 0, outwardAttacker = 1, sameAsAttacker = 2, oppositeThanAttacker = 3 };
  ENGINE_ENUM_NAMES_FRIEND(Mode, {"towardAttacker", 0}, {"outwardAttacker", 1}, {"sameAsAttacker", 2},
                           {"oppositeThanAttacker", 3})
  Mode mode = Mode::towardAttacker;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class TurnOnHit : public AttackConfigModule, public IOnAttackHit {
 public:
  enum class Mode { ToAttacker = 0, AwayOfAttacker = 1, ToAttackerLookDir = 2, OpositeToAttackerLookDir = 3 };
  ENGINE_ENUM_NAMES_FRIEND(Mode, {"ToAttacker", 0}, {"AwayOfAttacker", 1}, {"ToAttackerLookDir", 2},
                           {"OpositeToAttackerLookDir", 3})
  Mode mode = Mode::OpositeToAttackerLookDir;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Stops the knock-back dead at the given bounce (counted from 1).
class StopAfterBounce : public AttackConfigModule, public IOnBounce {
 public:
  int playOnBounceNumber = 0;
  void OnBounce(AttackDealer* attacker, ICombatUnit* victim, int currentBounce) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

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
