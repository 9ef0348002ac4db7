#pragma once
// Attack modules that grab: the victim when the attack lands or when it starts, a hold capped at
// a number of hits that ends with a push. They work through the units' grab handlers.
#include "engine/math/Vector3.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/HitTrigger.h"
#include "game/combat/IGrappleHandler.h"

namespace Core {

class GrabAfterHit : public AttackConfigModule, public IOnAttackHit, public IOnAttackEnd {
 public:
  bool releaseAtTheEnd = false;
  GrappleAnimationVariant variant = GrappleAnimationVariant::Variant1;
  bool flipDefenderSpriteTowardAttacker = false;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class GrabOnStart : public AttackConfigModule, public IOnAttackStart, public IOnAttackHit, public IOnAttackEnd {
 public:
  bool releaseAtTheEnd = false;
  bool releaseAtHit = false;
  GrappleAnimationVariant variant = GrappleAnimationVariant::Variant1;
  void OnAttackStart(ICombatUnit* attacker) override;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Caps the hits on a held victim; the last one (or a lethal one) ends the hold with a push.
class LimitGrabHits : public AttackConfigModule, public IOnAttackHit {
 public:
  Core::HitTrigger hitTrigger{Core::HitTrigger::HitSelect::FallHit, Core::HitTrigger::HitVariant::Variant1};
  Engine::Vector3 pushSpeed{10, 15, 0};
  int hitsLimit = 3;
  float pushDelay = 0;

  const Core::HitTrigger& HitTrigger() const { return hitTrigger; }
  int HitsLimit() const { return hitsLimit; }
  /// Both exist, the victim is held, and the hit limit is reached or the victim has no hp left.
  bool ShouldStopGrapple(AttackDealer* attacker, ICombatUnit* victim) const;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

namespace Attacks {

class GrabOnHit : public AttackConfigModule, public IOnAttackHit, public IOnAttackEnd {
 public:
  bool releaseAtTheEnd = false;
  /// Grabs even a victim whose handler would refuse.
  bool force = false;
  bool breakGrappleFirst = true;
  GrappleAnimationVariant variant = GrappleAnimationVariant::Variant1;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Attacks
}  // namespace Core
