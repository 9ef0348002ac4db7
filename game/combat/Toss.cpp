/*
 * Turns a held enemy into a projectile. OnSetCollider finds what the thrower holds and starts
 * ThrowRoutine on the enemy, which applies the blow, waits for the hit reaction, releases the
 * grapple and starts the flight computed by GetSpeedInstance. The landing callback made there
 * deals the collision damage and may play a last reaction. The waits and the flight span many
 * frames, so units and dealers are kept as Refs and looked up again after each pause.
 */
#include "game/combat/Toss.h"

#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterServices.h"
#include "game/character/IAttack.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/CombatServices.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/IGrappleHandler.h"
#include "game/combat/RandomCritical.h"

namespace Core::Attacks {

namespace {

// The held enemy takes the throw's blow, then flies.
Engine::Routine ThrowRoutine(Engine::Ref<Engine::Component> enemyRef, Engine::Ref<Engine::Component> throwerRef,
                             Engine::Ref<AttackDealer> dealerRef, std::shared_ptr<Toss> toss,
                             std::shared_ptr<AttackConfig> cfg) {
  ICombatUnit* enemy = AsUnit(enemyRef);
  // A throw that keeps the victim's pose until it is struck did not strike on the grab attack's
  // entry: its blow lands here, whatever held-hit reaction the victim shows meanwhile.
  if (enemy && cfg && (toss->freezeAnimationUntilHit || !enemy->ShowsHit())) {
    enemy->SetHit(cfg.get(), cfg->MinHitDuration(), false, false);
    if (auto* stats = enemy->Stats()) stats->DealDamage(*cfg, dealerRef.Get());
    // Waits until the victim shows the hit, but for one second at most, so a victim that never
    // shows it is still thrown. The extra frame after the loop lets the reaction show before the
    // flight.
    const float until = Engine::Time::time() + 1.f;
    while ((enemy = AsUnit(enemyRef)) && !enemy->ShowsHit() && Engine::Time::time() < until)
      co_await Engine::NextFrame();
    co_await Engine::NextFrame();
  }
  // Either unit may have gone during the wait; without both there is no flight.
  enemy = AsUnit(enemyRef);
  ICombatUnit* thrower = AsUnit(throwerRef);
  if (!enemy || !thrower) co_return;
  // Computed after the wait, so the flight starts from where the victim is now and follows the
  // thrower's current facing.
  ConstantSpeedInstance motion = toss->GetSpeedInstance(*enemy, *thrower);
  // A victim without a dealer keeps the callback on this motion and lands through it.
  if (auto* d = enemy->MyAttackDealer()) {
    d->SetExternalUser(thrower, *toss);
    // The flight routine restarts this motion next frame with the landing; finishing this one would land twice.
    motion.onFinished = nullptr;
  }
  enemy->ClearGrabbed();
  if (auto* g = thrower->GrappleHandler()) g->StopGrapple(false);
  // A soft-immune victim stops at the bounds whatever the throw is set to.
  enemy->SetCurrentBoundsInteraction(enemy->IsSoftImmune() ? BoundsInteraction::stop : toss->boundsInteraction);
  enemy->StartConstantSpeed(motion, true);
}

}  // namespace

// The critical roll comes before the routine starts, so the blow, dealt through the same dealer,
// can already find it critical.
void Toss::OnSetCollider(AttackDealer* attacker) {
  ICombatUnit* unit = attacker ? attacker->unit() : nullptr;
  if (unit && unit->IsPlayer())
    if (auto* roll = unit->UnitComponent()->gameObject()->GetComponent<RandomCritical>())
      roll->CriticalRandomizer(attacker);
  IGrappleHandler* handler = unit ? unit->GrappleHandler() : nullptr;
  IGrappleHandler* held = handler ? handler->GrappledEnemy() : nullptr;
  // With nothing held there is no throw, though a player's roll has already been made.
  if (!held) return;
  ICombatUnit* enemy = held->GrappleUnit();
  if (!enemy) {
    // A grabbed prop is thrown as a weapon.
    handler->StopGrapple(false);
    unit->UseHeldWeapon();
    return;
  }
  // The routine keeps this throw's numbers, not the shared asset.
  auto copy = std::make_shared<Toss>(*this);
  enemy->UnitComponent()->StartRoutine(
      ThrowRoutine(enemy->UnitComponent(), unit->UnitComponent(), attacker, copy, attacker->AttackConfig()));
}

ConstantSpeedInstance Toss::GetSpeedInstance(const ICombatUnit& defenderIn, const ICombatUnit& attackerIn) const {
  auto& defender = const_cast<ICombatUnit&>(defenderIn);
  auto& attacker = const_cast<ICombatUnit&>(attackerIn);
  Engine::Vector3 v = tossVelocity;
  float bounce = tossBounce;
  const bool bonus = defender.OnBonusLevel();
  if (bonus) {
    v = CombatServices::BowlingThrowVelocity(defender.UnitComponent(), tossVelocity);
    bounce = 0;
  }
  // Velocities are written for a thrower facing right: x = 5 becomes -5 when facing left. The flip
  // follows the bonus-level replacement, so the bowling velocity is mirrored too.
  if (attacker.VisualDirectionX() < 0) v.x = -v.x;

  Engine::Ref<Engine::Component> defenderRef(defender.UnitComponent());
  AttackDealer* own = attacker.MyAttackDealer();
  Engine::Ref<AttackDealer> ownRef(own);
  const float damage = damageOnCollision;
  const bool playTrigger = useHitTrigger;
  const int hitTrigger = trigger.Trigger();
  // Runs at the landing, long after this call has returned, so it captures plain values and Refs
  // and nothing of the module itself.
  auto onFinished = [defenderRef, ownRef, damage, playTrigger, hitTrigger] {
    ICombatUnit* d = AsUnit(defenderRef);
    if (!d) return;
    if (auto* stats = d->Stats()) stats->DealDamage(Character::SimpleIAttack(damage, 0), ownRef.Get());
    // The collision damage may have removed the unit, hence the second lookup; one already on the
    // ground plays no reaction.
    if ((d = AsUnit(defenderRef)) && playTrigger && !d->OnGroundNowOrLastFrame())
      d->SetHitTrigger(hitTrigger, -1, true, false);
  };
  ConstantSpeedInstance motion(v, defender.UnitPosition(), tossGravityMultipler, tossDuration, bounce, {}, 0.1f,
                               tossBounceCount, false, bonus, onFinished);
  motion.isToss = true;
  return motion;
}

void Toss::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("tossVelocity", tossVelocity);
  v.Field("tossBounce", tossBounce);
  v.Field("tossBounceCount", tossBounceCount);
  v.Field("tossGravityMultipler", tossGravityMultipler);
  v.Field("tossDuration", tossDuration);
  v.Field("boundsInteraction", boundsInteraction);
  v.Field("EnemyIntoProjectile", EnemyIntoProjectile);
  v.Field("ThrewEnemyImmuneToAttacks", ThrewEnemyImmuneToAttacks);
  v.Field("useHitTrigger", useHitTrigger);
  v.Field("trigger", trigger);
  v.Field("damageOnCollision", damageOnCollision);
  v.Field("freezeAnimationUntilHit", freezeAnimationUntilHit);
}

}  // namespace Core::Attacks
