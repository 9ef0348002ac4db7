#pragma once
// The numbers every attack has: damage, delay, hit reaction and immunity rules.
#include <vector>

#include "game/combat/AttackConfigModule.h"
#include "game/combat/HitTrigger.h"

namespace Core {

enum class AttackType { Normal = 0, None = 1 };
ENGINE_ENUM_NAMES(AttackType, {"Normal", 0}, {"None", 1})

namespace Attacks {

class CoreModule : public AttackConfigModule {
 public:
  float damage = 0;
  float damageDelay = 0;
  float criticalDamageMultiplier = 1.5f;
  float minHitDuration = 0;
  bool immuneWithAttack = false;
  bool grabImmuneWithAttack = false;
  bool immuneWithGetHit = false;
  bool canTriggerDizzy = false;
  bool ignoreImmune = false;
  bool ignoreDifficultyMultipler = false;
  bool ignoreOnBonusLvl = false;
  float minCooldown = 0;
  bool useGenericFeedbackOnHit = true;
  bool enableSoftImmune = true;
  bool preventReceivingDamage = false;
  std::vector<HitTrigger> getHitTrigger;
  AttackType attackType = AttackType::Normal;

  /// The longer of the damage delay and the minimum hit duration.
  float MinHitDuration() const { return damageDelay > minHitDuration ? damageDelay : minHitDuration; }
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Attacks
}  // namespace Core
