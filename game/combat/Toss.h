#pragma once
// The throw of a held enemy: at the attack's set-collider step the held unit takes the blow,
// then flies as a hitbox of `EnemyIntoProjectile` (a held prop is used as a thrown weapon
// instead); on landing it takes `damageOnCollision` and, still airborne, plays `trigger`.
#include <memory>

#include "engine/math/Vector3.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/HitTrigger.h"

namespace Core {
class AttackConfig;
}

namespace Core::Attacks {

class Toss : public AttackConfigModule, public IOnSetCollider {
 public:
  Engine::Vector3 tossVelocity;
  float tossBounce = 0;
  int tossBounceCount = 5;
  float tossGravityMultipler = 0;
  /// Seconds of flight; the flight lasts this clamped to 1..10 s.
  float tossDuration = 0;
  BoundsInteraction boundsInteraction = BoundsInteraction::hitByBounds;
  /// The attack the thrown unit deals while it flies, and takes when it lands a blow.
  std::shared_ptr<Core::AttackConfig> EnemyIntoProjectile;
  bool ThrewEnemyImmuneToAttacks = false;
  bool useHitTrigger = true;
  HitTrigger trigger{HitTrigger::HitSelect::FallHit, HitTrigger::HitVariant::Variant1};
  float damageOnCollision = 0;
  bool freezeAnimationUntilHit = false;

  void OnSetCollider(AttackDealer* attacker) override;
  /// The flight of `defender` thrown by `attacker`: x follows the thrower's facing; on a bonus
  /// level the bowling throw's velocity, no bounce (for this throw only) and a stop on the ground.
  ConstantSpeedInstance GetSpeedInstance(const ICombatUnit& defender, const ICombatUnit& attacker) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core::Attacks
