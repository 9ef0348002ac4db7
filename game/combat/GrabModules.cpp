/*
 * Starts, limits and ends holds from attack hooks by driving the grapple handlers of attacker and
 * victim. A grab on hit first names the victim as the attacker's candidate and then calls
 * GrappleEnemy, which takes no victim argument and relies on that candidate; the grab on start
 * uses one remembered earlier. Letting go runs through StopGrapple on the attacker's handler. The
 * hit limit works from the victim's side and ends the hold in a delayed routine that also pushes
 * the victim away.
 */
#include "game/combat/GrabModules.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/BaseCharacterStats.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/ICombatUnit.h"

namespace Core {

ENGINE_REGISTER_CLASS(GrabAfterHit, "GrabAfterHit");
ENGINE_REGISTER_CLASS(GrabOnStart, "GrabOnStart");
ENGINE_REGISTER_CLASS(LimitGrabHits, "LimitGrabHits");
ENGINE_REGISTER_CLASS(Attacks::GrabOnHit, "Core.Attacks.GrabOnHit");

namespace {

IGrappleHandler* HandlerOf(ICombatUnit* u) { return u ? u->GrappleHandler() : nullptr; }
void Release(ICombatUnit* attacker) {
  if (auto* g = HandlerOf(attacker)) g->StopGrapple(false);
}

// Keeps a Ref across the waits because the victim can be destroyed before they end, and resolves
// it only after the last one. Two frames pass even with a delay of 0. The hold is broken before
// the push starts, since a held victim is placed by its holder each frame.
Engine::Routine PushAway(Engine::Ref<Engine::Component> victimRef, Engine::Vector3 velocity, float delay) {
  if (delay > 0) co_await Engine::WaitForSeconds(delay);
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  auto* victim = dynamic_cast<ICombatUnit*>(victimRef.Get());
  if (!victim) co_return;
  if (auto* g = victim->GrappleHandler()) g->BreakFromGrapple();
  victim->StartConstantSpeed(
      ConstantSpeedInstance(velocity, victim->UnitPosition(), 1, 4, 0.1f, {}, 0.1f, 100, false, false, nullptr), true);
}

}  // namespace

// ---- GrabAfterHit -------------------------------------------------------------------------

void GrabAfterHit::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  ICombatUnit* unit = attacker ? attacker->unit() : nullptr;
  if (!unit || !victim || unit->ShowsHit() || !unit->InAttackState() || victim->IsSoftImmune()) return;
  IGrappleHandler* mine = HandlerOf(unit);
  IGrappleHandler* theirs = HandlerOf(victim);
  if (!mine || !theirs) return;
  // The candidate has to be set first, as GrappleEnemy takes its victim from it. An attacker that
  // already holds someone keeps its old candidate, and GrappleEnemy then renews the present hold.
  mine->SetEnemyToGrapple(theirs);
  mine->GrappleEnemy(0, true, variant, false);
  if (!flipDefenderSpriteTowardAttacker) return;
  // Asks whom the handler really holds, because the grab may have been refused or an older hold
  // renewed. The held unit is turned against the attacker: a visual direction of 1 gives -1, and 0
  // or less gives 1.
  if (IGrappleHandler* held = mine->GrappledEnemy(); held && held->GrappleUnit())
    held->GrappleUnit()->ForceFlip({unit->VisualDirectionX() > 0 ? -1.f : 1.f, 0, 0});
}

void GrabAfterHit::OnAttackEnd(ICombatUnit* attacker) {
  if (releaseAtTheEnd) Release(attacker);
}

void GrabAfterHit::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("releaseAtTheEnd", releaseAtTheEnd);
  v.Field("variant", variant);
  v.Field("flipDefenderSpriteTowardAttacker", flipDefenderSpriteTowardAttacker);
}

// ---- GrabOnStart --------------------------------------------------------------------------

void GrabOnStart::OnAttackStart(ICombatUnit* attacker) {
  IGrappleHandler* mine = HandlerOf(attacker);
  IGrappleHandler* candidate = mine ? mine->EnemyToGrapple() : nullptr;
  if (candidate && mine->CanBeGrappled(candidate)) mine->GrappleEnemy(0, true, variant, false);
}

void GrabOnStart::OnAttackHit(AttackDealer* attacker, ICombatUnit*) {
  if (releaseAtHit && attacker) Release(attacker->unit());
}

void GrabOnStart::OnAttackEnd(ICombatUnit* attacker) {
  if (releaseAtTheEnd) Release(attacker);
}

void GrabOnStart::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("releaseAtTheEnd", releaseAtTheEnd);
  v.Field("releaseAtHit", releaseAtHit);
  v.Field("variant", variant);
}

// ---- LimitGrabHits ------------------------------------------------------------------------

bool LimitGrabHits::ShouldStopGrapple(AttackDealer* attacker, ICombatUnit* victim) const {
  if (!attacker || !victim) return false;
  IGrappleHandler* theirs = HandlerOf(victim);
  if (!theirs || !theirs->IsGrappled()) return false;
  auto* stats = victim->Stats();
  return theirs->CanFallBack(hitsLimit) || (stats && stats->hp <= 0);
}

void LimitGrabHits::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim) return;
  IGrappleHandler* theirs = HandlerOf(victim);
  if (!theirs || !theirs->IsGrappled()) return;
  auto* stats = victim->Stats();
  // This call also counts the hit, so it must come before the limit is tested. With hitsLimit 3,
  // the third hit raises the count to 3, and 3 >= 3 ends the hold.
  theirs->SetBreakFromGrappleTime(stats ? stats->grappleDefaultTime : 0);
  victim->SetGrabImmune(1);
  if (!ShouldStopGrapple(attacker, victim)) return;
  attacker->SetIsCriticalDamage(false);
  Engine::Vector3 push = pushSpeed;
  // The default push {10, 15, 0} becomes {-10, 15, 0} for an attacker that looks left, so the
  // victim flies the way the attacker faces.
  if (ICombatUnit* unit = attacker->unit(); unit && unit->LooksLeft()) push.x = -push.x;
  victim->UnitComponent()->StartRoutine(PushAway(victim->UnitComponent(), push, pushDelay));
}

void LimitGrabHits::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("hitTrigger", hitTrigger);
  v.Field("pushSpeed", pushSpeed);
  v.Field("hitsLimit", hitsLimit);
  v.Field("pushDelay", pushDelay);
}

// ---- GrabOnHit ----------------------------------------------------------------------------

namespace Attacks {

void GrabOnHit::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  ICombatUnit* unit = attacker ? attacker->unit() : nullptr;
  if (!unit || !victim || victim->IsSoftImmune()) return;
  IGrappleHandler* mine = HandlerOf(unit);
  IGrappleHandler* theirs = HandlerOf(victim);
  if (!mine || !theirs) return;
  // Asked on the attacker's handler about the victim's: the victim already shows this hit when
  // the hook runs, and the victim-side test would turn every unforced grab down for it.
  if (!force && !mine->CanBeGrappled(theirs)) return;
  // Comes after the test above, so a refused grab leaves an existing hold alone. Without
  // breakGrappleFirst the attacker joins the holders the victim already has.
  if (breakGrappleFirst) theirs->BreakFromGrapple();
  mine->SetEnemyToGrapple(theirs);
  // The last argument makes a first hold count at once, without the start delay that the other
  // grabs here accept by passing false.
  mine->GrappleEnemy(0, true, variant, true);
}

void GrabOnHit::OnAttackEnd(ICombatUnit* attacker) {
  if (releaseAtTheEnd) Release(attacker);
}

void GrabOnHit::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("releaseAtTheEnd", releaseAtTheEnd);
  v.Field("force", force);
  v.Field("breakGrappleFirst", breakGrappleFirst);
  v.Field("variant", variant);
}

}  // namespace Attacks
}  // namespace Core
