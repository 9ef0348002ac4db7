#include "game/combat/Toss.h"

#include "game/combat/AttackConfig.h"
#include "game/combat/ICombatUnit.h"

namespace Core::Attacks {

ConstantSpeedInstance Toss::GetSpeedInstance(const ICombatUnit& defender, const ICombatUnit& attacker) const {
  Engine::Vector3 v = tossVelocity;
  if (attacker.VisualDirectionX() < 0) v.x = -v.x;
  return ConstantSpeedInstance(v, defender.UnitPosition(), tossGravityMultipler, tossDuration, tossBounce, {}, 0.1f,
                               tossBounceCount, false, false, nullptr);
}

void Toss::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("tossVelocity", tossVelocity);
  v.Field("tossBounce", tossBounce);
  v.Field("tossBounceCount", tossBounceCount);
  v.Field("tossGravityMultipler", tossGravityMultipler);
  v.Field("tossDuration", tossDuration);
  v.Field("EnemyIntoProjectile", EnemyIntoProjectile);
  v.Field("ThrewEnemyImmuneToAttacks", ThrewEnemyImmuneToAttacks);
}

}  // namespace Core::Attacks
