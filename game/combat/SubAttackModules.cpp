/*
 * Attack modules driven by hooks at an attack's start, hitbox opening, hit and end. ReduceHpOnHit
 * and ChargeCounter keep their progress by unit key, since several units can use one module: a hit
 * updates the entry and the attack's end re-arms it. DelayedSubAttack starts a routine for each
 * hook, which waits and then calls the same hook on the sub-attack's modules; for a hit it first
 * applies the sub-attack's damage and reaction. The other modules act at once and keep no state.
 */
#include "game/combat/SubAttackModules.h"

#include <algorithm>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/BaseCharacterStats.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/CombatServices.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/IGrappleHandler.h"
#include "game/combat/IObjectActivator.h"

namespace Core {

ENGINE_REGISTER_CLASS(SyncAnimationNormalizedTime, "SyncAnimationNormalizedTime");
ENGINE_REGISTER_CLASS(ReduceHpOnHit, "ReduceHpOnHit");
ENGINE_REGISTER_CLASS(Attacks::DelayedSubAttack, "Core.Attacks.DelayedSubAttack");
ENGINE_REGISTER_CLASS(Attacks::HitSelectOnStart, "Core.Attacks.HitSelectOnStart");
ENGINE_REGISTER_CLASS(Attacks::ActivateGO, "Core.Attacks.ActivateGO");
ENGINE_REGISTER_CLASS(Attacks::ChargeCounter, "Core.Attacks.ChargeCounter");

// ---- SyncAnimationNormalizedTime ----------------------------------------------------------

void SyncAnimationNormalizedTime::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  ICombatUnit* unit = attacker ? attacker->unit() : nullptr;
  if (!unit || !victim || victim->IsSoftImmune()) return;
  // By default a victim that is not about to be grappled keeps its own animation time.
  if (onlyIfGrabbed && !victim->IsPredictedTobeGrappled()) return;
  victim->SyncNormalizedTime(*unit, frameOffset);
}

void SyncAnimationNormalizedTime::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("frameOffset", frameOffset);
  v.Field("onlyIfGrabbed", onlyIfGrabbed);
}

// ---- ReduceHpOnHit ------------------------------------------------------------------------

ReduceHpOnHit::Latch& ReduceHpOnHit::LatchOf(ICombatUnit* unit) {
  // Sweeping only when a new unit appears keeps the map from filling with old entries without
  // paying for it on each hit. The sweep comes before the insertion, so the returned reference
  // stays valid.
  if (!latches_.contains(KeyOf(unit))) DropGoneUnits(latches_);
  auto [it, added] = latches_.try_emplace(KeyOf(unit));
  // A unit's first use starts from the authored values; later uses keep what the latch holds.
  if (added) it->second = {isHit, isReduced};
  return it->second;
}

void ReduceHpOnHit::OnAttackHit(AttackDealer* attacker, ICombatUnit*) {
  ICombatUnit* unit = attacker ? attacker->unit() : nullptr;
  auto* stats = unit ? unit->Stats() : nullptr;
  if (!stats) return;
  Latch& l = LatchOf(unit);
  if (unit->AttackWasSuccessful())
    l.isHit = true;
  else if (!l.isHit)
    return;
  // An attack that strikes three victims calls this hook three times, but only the first call that
  // gets here pays; OnAttackEnd allows the next payment.
  if (l.isReduced) return;
  l.isHit = false;
  l.isReduced = true;
  // The floor of 1 means the cost alone can't kill the user. With a multiplier of 1 and the
  // default cost of 11, 30 hp becomes 19, while 8 hp would give -3 and is raised to 1.
  stats->SetHP(std::clamp(stats->hp - amountToReduce * stats->HpReduceMultipler, 1.f, 1e8f), true, false);
  CombatServices::IncrementSuper(unit->UnitComponent());
}

void ReduceHpOnHit::OnAttackEnd(ICombatUnit* attacker) {
  if (!attacker) return;
  LatchOf(attacker).isReduced = false;
  if (auto* stats = attacker->Stats()) stats->hpShouldBeReduced = false;
}

void ReduceHpOnHit::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("amountToReduce", amountToReduce);
  // Only the starting values are visited; the live latches stay in latches_.
  v.Field("isHit", isHit);
  v.Field("isReduced", isReduced);
}

namespace Attacks {

// ---- DelayedSubAttack ---------------------------------------------------------------------

namespace {

// Never at once: a zero delay still lands a frame later, outside the parent's hook loop.
Engine::WaitForSeconds AfterDelay(float delay) { return Engine::WaitForSeconds(std::max(delay, 0.f)); }

// The unit is held through a Ref and looked up again after the wait, because it may be gone by
// then. The shared pointer keeps the sub-attack, and so the raw hook pointers taken from it, alive
// until the routine ends.
Engine::Routine SubStart(Engine::Ref<Engine::Component> unitRef, std::shared_ptr<AttackConfig> sub, float delay) {
  co_await AfterDelay(delay);
  std::vector<IOnAttackStart*> hooks;
  if (ICombatUnit* u = AsUnit(unitRef); u && sub->TryGetModules(hooks))
    for (auto* h : hooks) h->OnAttackStart(u);
}
Engine::Routine SubEnd(Engine::Ref<Engine::Component> unitRef, std::shared_ptr<AttackConfig> sub, float delay) {
  co_await AfterDelay(delay);
  std::vector<IOnAttackEnd*> hooks;
  if (ICombatUnit* u = AsUnit(unitRef); u && sub->TryGetModules(hooks))
    for (auto* h : hooks) h->OnAttackEnd(u);
}
// This hook hands over a dealer rather than a unit, so the dealer is what must survive the delay.
Engine::Routine SubSetCollider(Engine::Ref<AttackDealer> dealerRef, std::shared_ptr<AttackConfig> sub, float delay) {
  co_await AfterDelay(delay);
  std::vector<IOnSetCollider*> hooks;
  if (AttackDealer* d = dealerRef.Get(); d && sub->TryGetModules(hooks))
    for (auto* h : hooks) h->OnSetCollider(d);
}
// Replays a whole hit after the delay: the victim receives the attack, takes its damage, shows the
// reaction, and only then do the sub-attack's own hit hooks run. If either side is gone after the
// wait, none of it happens.
Engine::Routine SubHit(Engine::Ref<AttackDealer> dealerRef, Engine::Ref<Engine::Component> victimRef,
                       std::shared_ptr<AttackConfig> sub, float delay) {
  co_await AfterDelay(delay);
  AttackDealer* d = dealerRef.Get();
  ICombatUnit* v = AsUnit(victimRef);
  if (!d || !v) co_return;
  v->ReceiveAttack(std::make_shared<AttackInstance>(sub, d, nullptr));
  if (auto* stats = v->Stats()) stats->DealDamage(*sub, d);
  // The damage may have removed the victim, so it is looked up again before the reaction.
  if (!(v = AsUnit(victimRef))) co_return;
  v->SetHit(sub.get(), sub->MinHitDuration(), true, false);
  std::vector<IOnAttackHit*> hooks;
  if (sub->TryGetModules(hooks))
    for (auto* h : hooks)
      if ((d = dealerRef.Get()) && (v = AsUnit(victimRef))) h->OnAttackHit(d, v);
}

}  // namespace

// Guards the four hooks. The error is logged once per module, not on each hook of each attack, and
// a module without a valid sub-attack then does nothing.
bool DelayedSubAttack::Usable() {
  if (SubAttack && SubAttack->IsValid()) return true;
  if (!reported_) {
    reported_ = true;
    Engine::Log::Error("DelayedSubAttack without a sub-attack: nothing runs");
  }
  return false;
}

void DelayedSubAttack::OnAttackStart(ICombatUnit* attacker) {
  if (!attacker || !Usable()) return;
  attacker->UnitComponent()->StartRoutine(SubStart(attacker->UnitComponent(), SubAttack, delay));
}
void DelayedSubAttack::OnAttackEnd(ICombatUnit* attacker) {
  if (!attacker || !Usable()) return;
  attacker->UnitComponent()->StartRoutine(SubEnd(attacker->UnitComponent(), SubAttack, delay));
}
void DelayedSubAttack::OnSetCollider(AttackDealer* attacker) {
  if (!attacker || !Usable()) return;
  attacker->StartRoutine(SubSetCollider(attacker, SubAttack, delay));
}
void DelayedSubAttack::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim || !Usable()) return;
  // The dealer runs the hit routine, so it goes on the attacker's side even if the victim
  // disappears during the delay.
  attacker->StartRoutine(SubHit(attacker, victim->UnitComponent(), SubAttack, delay));
}

void DelayedSubAttack::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("SubAttack", SubAttack);
  v.Field("delay", delay);
}

// ---- HitSelectOnStart ---------------------------------------------------------------------

void HitSelectOnStart::OnAttackStart(ICombatUnit* attacker) {
  IGrappleHandler* mine = attacker ? attacker->GrappleHandler() : nullptr;
  IGrappleHandler* held = mine ? mine->GrappledEnemy() : nullptr;
  ICombatUnit* heldUnit = held ? held->GrappleUnit() : nullptr;
  // Reached with null when the attacker has no grapple handler, holds nothing, or holds something
  // that is not a unit.
  if (!heldUnit) return;
  // The stand-alone attack carries just the chosen trigger; the local keeps it alive while SetHit
  // uses the raw pointer.
  auto dull = AttackConfig::DullAttack(trigger);
  heldUnit->SetHit(dull.get(), -1, true, false);
}

void HitSelectOnStart::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("syncFrames", syncFrames);
  v.Field("trigger", trigger);
}

// ---- ActivateGO ---------------------------------------------------------------------------

namespace {
// Start and end share this helper, so the group shown by a key is hidden by the same key. Without
// a key, or without an activator under the unit's object, nothing changes.
void ShowGroup(ICombatUnit* attacker, const std::shared_ptr<Engine::DataAsset>& key, bool active) {
  if (!attacker || !key) return;
  auto* go = attacker->UnitComponent()->gameObject();
  if (auto* activator = go->GetComponentInChildren<IObjectActivator>(true)) activator->SetActive(key, active, false);
}
}  // namespace

void ActivateGO::OnAttackStart(ICombatUnit* attacker) { ShowGroup(attacker, GOActivationKey, true); }
void ActivateGO::OnAttackEnd(ICombatUnit* attacker) { ShowGroup(attacker, GOActivationKey, false); }

void ActivateGO::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("GOActivationKey", GOActivationKey);
}

// ---- ChargeCounter ------------------------------------------------------------------------

void ChargeCounter::OnAttackHit(AttackDealer* attacker, ICombatUnit*) {
  ICombatUnit* u = attacker ? attacker->unit() : nullptr;
  if (!u) return;
  if (!didHit_.contains(KeyOf(u))) DropGoneUnits(didHit_);
  // Hits only set a flag; counting waits for OnAttackEnd, so an attack that strikes three victims
  // counts once.
  didHit_[KeyOf(u)] = true;
}

void ChargeCounter::OnAttackEnd(ICombatUnit* attacker) {
  if (!attacker) return;
  if (!didHit_.contains(KeyOf(attacker))) DropGoneUnits(didHit_);
  // A unit with no recorded hit gets the authored didHit, so with the default of false a miss is
  // not counted.
  auto [it, added] = didHit_.try_emplace(KeyOf(attacker), didHit);
  if (!it->second) return;
  // Cleared before the count is reported, so the unit's next use has to land again.
  it->second = false;
  CombatServices::IncrementCharged(attacker->UnitComponent());
}

void ChargeCounter::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("didHit", didHit);
}

// Reads without adding an entry; an unknown unit answers with the authored value.
bool ChargeCounter::DidHit(const ICombatUnit* attacker) const {
  auto it = didHit_.find(KeyOf(attacker));
  return it != didHit_.end() ? it->second : didHit;
}

}  // namespace Attacks
}  // namespace Core
