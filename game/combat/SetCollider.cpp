/*
 * Opens a hitbox at the moment chosen by ActivationEvent; the hooks for the other moments return
 * without touching a dealer. The box is set before its window is enabled. The clip-event path uses
 * the dealer it is handed and may roll a critical, while the start and end paths use the unit's
 * own dealer and mark it non-critical.
 */
#include "game/combat/SetCollider.h"

#include "game/combat/AttackDealer.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/RandomCritical.h"

#include "engine/scene/GameObject.h"

namespace Core::Attacks {

void SetCollider::OnSetCollider(AttackDealer* attacker) {
  if (ActivationEvent != Event::onSetCollider || !attacker) return;
  if (rawRange)
    attacker->SetColliderRaw(range.ToBounds());
  else
    attacker->SetCollider(range.ToBounds());
  attacker->EnableAttackCollider(colliderDuration);
  // A player's window may turn critical, on the unit's own seeded roll.
  ICombatUnit* unit = attacker->unit();
  Engine::Component* host = unit && unit->IsPlayer() ? unit->UnitComponent() : nullptr;
  if (auto* roll = host ? host->gameObject()->GetComponent<RandomCritical>() : nullptr) roll->CriticalRandomizer(attacker);
}

void SetCollider::OpenOnOwnDealer(ICombatUnit* attacker) const {
  auto* d = attacker ? attacker->MyAttackDealer() : nullptr;
  if (!d) return;
  // The stored half sizes are doubled here: extents of 0.5 give a box 1 wide.
  d->SetCollider(range.ToBounds());
  d->EnableAttackCollider(colliderDuration);
  d->SetIsCriticalDamage(false);
}

void SetCollider::OnAttackStart(ICombatUnit* attacker) {
  if (ActivationEvent == Event::onStart) OpenOnOwnDealer(attacker);
}

void SetCollider::OnAttackEnd(ICombatUnit* attacker) {
  if (ActivationEvent == Event::onEnd) OpenOnOwnDealer(attacker);
}

void SetCollider::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("ActivationEvent", ActivationEvent);
  v.Field("range", range);
  v.Field("colliderDuration", colliderDuration);
  v.Field("rawRange", rawRange);
}

}  // namespace Core::Attacks
