#pragma once
// The throw of a held enemy, as far as the thrown unit's flight reads it: the flight's motion,
// its length, the attack the flying unit becomes and whether it is protected meanwhile.
#include <memory>

#include "engine/math/Vector3.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/ConstantSpeedInstance.h"

namespace Core {
class AttackConfig;
}

namespace Core::Attacks {

class Toss : public AttackConfigModule {
 public:
  Engine::Vector3 tossVelocity;
  float tossBounce = 0;
  int tossBounceCount = 5;
  float tossGravityMultipler = 0;
  /// Seconds of flight; the flight lasts this clamped to 1..10 s.
  float tossDuration = 0;
  /// The attack the thrown unit deals while it flies, and takes when it lands a blow.
  std::shared_ptr<Core::AttackConfig> EnemyIntoProjectile;
  bool ThrewEnemyImmuneToAttacks = false;

  /// The flight of `defender` thrown by `attacker`: x follows the thrower's facing.
  ConstantSpeedInstance GetSpeedInstance(const ICombatUnit& defender, const ICombatUnit& attacker) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core::Attacks
