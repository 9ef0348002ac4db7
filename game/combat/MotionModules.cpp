/*
 * Turns attack events into knock-back, dashes, turning and external-force changes on the units
 * involved. Start hooks act on the attacker and hit hooks on the victim. Dashes and knock-back
 * work out a velocity and hand the unit a ConstantSpeedInstance, while AdjustPos moves the
 * victim's controller itself. Delayed or multi-frame work runs as a routine on the unit's
 * component and holds a handle, since the unit can vanish between frames. EnableExternalForce
 * alone keeps state between calls: the victim recorded for each attacker at the hit, read again
 * when the attack ends.
 */
#include "game/combat/MotionModules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterServices.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/ICombatUnit.h"

namespace Core {

namespace {

// Bounce cap for motions that give none of their own, as the dashes do; Throwback passes its
// bounceCountMax instead.
constexpr int kMaxBounces = 100;
constexpr float kMinBounceSpeed = 0.1f;

ConstantSpeedInstance Motion(Engine::Vector3 velocity, Engine::Vector3 from, float gravity, float stopTime,
                             float bounce, int maxBounces = kMaxBounces, bool hurricane = false) {
  return ConstantSpeedInstance(velocity, from, gravity, stopTime, bounce, {}, kMinBounceSpeed, maxBounces, hurricane,
                               false, nullptr);
}

// A unit handed to a routine by handle: reads as none once its component is gone.
struct UnitHandle {
  // Refers to the engine component, so Get has to cast back to the unit interface. The routines
  // below resolve it again after each wait and stop when it reads as none.
  Engine::Ref<Engine::Component> ref;
  explicit UnitHandle(ICombatUnit* u) : ref(u ? u->UnitComponent() : nullptr) {}
  ICombatUnit* Get() const { return dynamic_cast<ICombatUnit*>(ref.Get()); }
};

// Facing and position are read after the wait, so a unit that turns round during the delay dashes
// the way it then faces. Only gravity, stop time and bounce multiplier come from the template; its
// velocity and start point are not read.
Engine::Routine DelayedDash(UnitHandle attacker, ConstantSpeedInstance motionTemplate, float delay,
                            Engine::Vector3 speed) {
  // A delay of 0 or less still waits for the next frame.
  if (delay > 0)
    co_await Engine::WaitForSeconds(delay);
  else
    co_await Engine::NextFrame();
  auto* u = attacker.Get();
  if (!u) co_return;
  Engine::Vector3 v = speed;
  if (u->LooksLeft()) v.x = -v.x;
  u->StartConstantSpeed(Motion(v, u->UnitPosition(), motionTemplate.Gravity, motionTemplate.stopTime,
                               motionTemplate.bounceSpeedMultiplier),
                        true);
}

// Velocity, position and facing are sampled when the dash begins, so the movement the unit has
// after the delay is what gets damped, not what it had at attack start.
Engine::Routine DampedDashRoutine(UnitHandle attacker, Attacks::DampedDash module) {
  if (module.Delay > 0) {
    co_await Engine::WaitForSeconds(module.Delay);
    auto* u = attacker.Get();
    // Being hit or grabbed during the delay cancels the dash. Without a delay these states are not
    // checked.
    if (!u || u->ShowsHit() || u->Grabbed()) co_return;
  }
  auto* u = attacker.Get();
  if (!u) co_return;
  u->StartConstantSpeed(module.GetSpeedInstance(u->UnitPosition(), u->VelocityVector(), u->LooksLeft()), true);
}

// Here `s` is a speed in units per second, already lowered by AdjustPos::OnAttackHit to make room
// for the growth applied each frame. The motion ends early if the victim disappears.
Engine::Routine AdjustPosRoutine(UnitHandle victim, Engine::Vector3 s, float transitionTime, float acceleration) {
  float end = Engine::Time::time() + transitionTime;
  while (Engine::Time::time() < end) {
    auto* v = victim.Get();
    if (!v) co_return;
    float dt = Engine::Time::deltaTime();
    v->MoveController(s * dt);
    // The growth compounds: with acceleration 1 and frames of 0.02 s the speed rises 2% a frame,
    // to about 1.22 times its start after 0.2 s.
    s = s * (1 + acceleration * dt);
    co_await Engine::NextFrame();
  }
}

}  // namespace

// ---- Throwback --------------------------------------------------------------------------

void Throwback::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim || Character::CharacterServices::WhackAMoleMode) return;
  if (useOnlyOnEnemyInAir && victim->DistanceToGround() < 0.5f) return;
  bool soft = victim->IsSoftImmune();
  // A soft-immune victim is not thrown out of its own attack or boss jump. In other states it is
  // still knocked back, with its lift limited in GetSpeedInstance.
  if (soft && (victim->InAttackState() || victim->InBossJumpState())) return;
  AttackDealer* source = attacker;
  // If the victim's record of the blow names a proxy dealer, the position and facing that set the
  // direction come from that dealer instead of the attacker.
  if (auto* rec = victim->EnemyAttackInstance(); rec && rec->ProxyAttackDealer()) source = rec->ProxyAttackDealer();
  victim->BreakFreeOfGrab();
  victim->SetCurrentBoundsInteraction(soft ? BoundsInteraction::stop : boundsInteraction);
  // Checked only after the grab is broken and the bounds interaction set: an attack that can
  // trigger dizzy still does both but starts no knock-back. Moving this test up would leave the
  // victim held.
  if (attacker->AttackConfig() && attacker->AttackConfig()->CanTriggerDizzy()) return;
  Engine::Vector3 forward = source->LookingRight() ? Engine::Vector3{1, 0, 0} : Engine::Vector3{-1, 0, 0};
  victim->StartConstantSpeed(GetSpeedInstance(source->transform()->position(), victim->UnitPosition(), forward, soft),
                             true);
}

ConstantSpeedInstance Throwback::GetSpeedInstance(Engine::Vector3 attackerPos, Engine::Vector3 defenderPos,
                                                  Engine::Vector3 forward, bool softImmune) const {
  // One factor scales all three axes, so the strength varies by up to 10% either way while the
  // proportions between the axes stay as set.
  float r = Engine::Random::Range(0.9f, 1.1f);
  Engine::Vector3 v = throwbackVelocity * r;
  // In practice this limits only the lift: a y of 6 becomes 1, while -3 stays as it is.
  if (softImmune) v.y = std::clamp(v.y, -9999.f, 1.f);
  switch (throwbackType) {
    case ThrowbackType::Outside:
      // away from the attacker, whatever the data's sign
      v.x = (defenderPos.x - attackerPos.x > 0) ? std::fabs(v.x) : -std::fabs(v.x);
      // Depth follows the same rule as x. A victim level with the attacker on an axis fails the
      // test and goes to the negative side.
      v.z = (defenderPos.z - attackerPos.z > 0) ? std::fabs(v.z) : -std::fabs(v.z);
      break;
    case ThrowbackType::Hurricane:
      // Each axis flips unless the victim's coordinate is below the attacker's, so positive data
      // pulls inward and negative data pushes outward. With the attacker at x 1, the victim at x 3
      // and v.x 4, the result is -4, back toward the attacker; a victim at x -1 keeps +4. Equal
      // coordinates flip too.
      if (!(defenderPos.x - attackerPos.x < 0)) v.x = -v.x;
      if (!(defenderPos.y - attackerPos.y < 0)) v.y = -v.y;
      if (!(defenderPos.z - attackerPos.z < 0)) v.z = -v.z;
      break;
    default:
      // Only x follows the facing; height and depth are used as set.
      if (forward.x < 0) v.x = -v.x;
      break;
  }
  return Motion(v, defenderPos, throwbackGravityMultipler, throwbackDuration, throwbackBounce, bounceCountMax,
                throwbackType == ThrowbackType::Hurricane);
}

void Throwback::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("throwbackVelocity", throwbackVelocity);
  v.Field("throwbackBounce", throwbackBounce);
  v.Field("bounceCountMax", bounceCountMax);
  v.Field("throwbackGravityMultipler", throwbackGravityMultipler);
  v.Field("throwbackType", throwbackType);
  v.Field("throwbackDuration", throwbackDuration);
  v.Field("boundsInteraction", boundsInteraction);
  v.Field("useOnlyOnEnemyInAir", useOnlyOnEnemyInAir);
}

// ---- EnableExternalForce ----------------------------------------------------------------

namespace {
// Matching entries are applied in list order, so the last of several for one unit type stands.
// NoChange has to be filtered out here, because the call below turns anything but Enable into a
// disable.
void Apply(const std::vector<EnableExternalForce::ExternalForceArgs>& list, EnableExternalForce::Type type,
           ICombatUnit* unit) {
  if (!unit) return;
  for (auto& a : list)
    if (a.Type == type && a.State != EnableExternalForce::State::NoChange)
      EnableExternalForce::ChangeExternalForce(a.State == EnableExternalForce::State::Enable, unit);
}
}  // namespace

void EnableExternalForce::ChangeExternalForce(bool enable, ICombatUnit* unit) {
  if (unit) unit->SetCanUseExternalForce(enable);
}

void EnableExternalForce::OnAttackStart(ICombatUnit* attacker) { Apply(OnAttackStarted, Type::Unit, attacker); }

void EnableExternalForce::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  ICombatUnit* user = attacker ? attacker->unit() : nullptr;
  // Recorded before the null check, so a hit without a victim clears the attacker's earlier entry
  // and OnAttackEnd does not act on an outdated one.
  if (user) victims_[KeyOf(user)] = victim ? victim->UnitComponent() : nullptr;
  if (!victim) return;
  // The victim is unknown when the attack starts, so its entries in the start list are applied at
  // the hit.
  Apply(OnAttackStarted, Type::Victim, victim);
}

void EnableExternalForce::OnAttackEnd(ICombatUnit* attacker) {
  Apply(OnAttackEnded, Type::Unit, attacker);
  if (ICombatUnit* v = victim(attacker)) Apply(OnAttackEnded, Type::Victim, v);
  // Drops entries of every attacker whose victim component is gone; erase returns the next
  // iterator, which keeps the loop valid. Living victims stay recorded, so victim() still answers
  // after the attack has ended.
  for (auto it = victims_.begin(); it != victims_.end();) it = it->second ? std::next(it) : victims_.erase(it);
}

ICombatUnit* EnableExternalForce::victim(const ICombatUnit* attacker) const {
  auto it = victims_.find(KeyOf(attacker));
  return it == victims_.end() ? nullptr : dynamic_cast<ICombatUnit*>(it->second.Get());
}

void EnableExternalForce::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("OnAttackStarted", OnAttackStarted);
  v.Field("OnAttackEnded", OnAttackEnded);
}

namespace Attacks {

// ---- turning ----------------------------------------------------------------------------

namespace {
// Prefers the unit's position and falls back to the dealer's own transform, because a prop's
// hitbox may have no unit.
Engine::Vector3 AttackerPos(AttackDealer* attacker) {
  ICombatUnit* u = attacker->unit();
  return u ? u->UnitPosition() : attacker->transform()->position();
}
const Engine::Vector3 kRight{1, 0, 0}, kLeft{-1, 0, 0};
}  // namespace

void ForceEnemyRotation::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim) return;
  Engine::Vector3 dir;
  switch (mode) {
    case Mode::towardAttacker: dir = AttackerPos(attacker) - victim->UnitPosition(); break;
    case Mode::outwardAttacker: dir = victim->UnitPosition() - AttackerPos(attacker); break;
    case Mode::sameAsAttacker: dir = attacker->LookingRight() ? kRight : kLeft; break;
    case Mode::oppositeThanAttacker: dir = attacker->LookingRight() ? kLeft : kRight; break;
  }
  // The depth offset is zeroed before the flip, whereas TurnOnHit passes the whole offset.
  victim->ForceFlip({dir.x, dir.y, 0});
}

void ForceEnemyRotation::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("mode", mode);
}

void TurnOnHit::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim) return;
  switch (mode) {
    case Mode::ToAttacker: victim->ForceFlip(AttackerPos(attacker) - victim->UnitPosition()); break;
    case Mode::AwayOfAttacker: victim->ForceFlip(victim->UnitPosition() - AttackerPos(attacker)); break;
    // The direction passed is against the attacker's look: an attacker looking right gives left.
    // The next mode passes the attacker's own look direction.
    case Mode::ToAttackerLookDir: victim->ForceFlip(attacker->LookingRight() ? kLeft : kRight); break;
    case Mode::OpositeToAttackerLookDir: victim->ForceFlip(attacker->LookingRight() ? kRight : kLeft); break;
  }
}

void TurnOnHit::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("mode", mode);
}

void StopAfterBounce::OnBounce(AttackDealer*, ICombatUnit* victim, int currentBounce) {
  // `currentBounce` counts from 0, so a playOnBounceNumber of 3 stops the motion when 2 arrives.
  // The default of 0 matches no bounce.
  if (victim && currentBounce + 1 == playOnBounceNumber) victim->StopConstantSpeedInstance();
}

void StopAfterBounce::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("playOnBounceNumber", playOnBounceNumber);
}

// ---- dashes -----------------------------------------------------------------------------

ConstantSpeedInstance Dash::GetSpeedInstance(Engine::Vector3 pos, bool looksLeft) const {
  Engine::Vector3 v = SpeedOnAttack;
  // The speed is set for a unit facing right, so x alone is mirrored.
  if (looksLeft) v.x = -v.x;
  return Motion(v, pos, AttackGravityMultiplier, -1, 0);
}

void Dash::OnAttackStart(ICombatUnit* attacker) {
  if (!attacker) return;
  attacker->StartConstantSpeed(GetSpeedInstance(attacker->UnitPosition(), attacker->LooksLeft()), true);
}

void Dash::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("SpeedOnAttack", SpeedOnAttack);
  v.Field("AttackGravityMultiplier", AttackGravityMultiplier);
}

ConstantSpeedInstance DelayDash::GetSpeedInstance(Engine::Vector3 pos, bool looksLeft) const {
  Engine::Vector3 v = SpeedOnAttack;
  if (looksLeft) v.x = -v.x;
  return Motion(v, pos, AttackGravityMultiplier, -1, 0);
}

void DelayDash::OnAttackStart(ICombatUnit* attacker) {
  if (!attacker) return;
  // Speed and delay go into the routine by value, so it does not read this module after the wait.
  attacker->UnitComponent()->StartRoutine(
      DelayedDash(UnitHandle(attacker), Motion({}, {}, AttackGravityMultiplier, -1, 0), delay, SpeedOnAttack));
}

void DelayDash::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("SpeedOnAttack", SpeedOnAttack);
  v.Field("AttackGravityMultiplier", AttackGravityMultiplier);
  v.Field("delay", delay);
}

ConstantSpeedInstance DampedDash::GetSpeedInstance(Engine::Vector3 pos, Engine::Vector3 currentSpeed,
                                                   bool looksLeft) const {
  Engine::Vector3 add = AddSpeedOnAttack;
  // Only the added speed is mirrored; the current velocity already has its real direction. Moving
  // at x 4 with a keep of 0.5 and an added 3, a unit looking left gets 2 - 3 = -1.
  if (looksLeft) add.x = -add.x;
  return Motion(currentSpeed * CurrentVelocityKeep + add, pos, AttackGravityMultiplier, Duration, 0);
}

void DampedDash::OnAttackStart(ICombatUnit* attacker) {
  if (!attacker) return;
  DampedDash copy;  // the routine keeps this attack's numbers, not the shared asset
  copy.AddSpeedOnAttack = AddSpeedOnAttack;
  copy.CurrentVelocityKeep = CurrentVelocityKeep;
  copy.Duration = Duration;
  copy.AttackGravityMultiplier = AttackGravityMultiplier;
  copy.Delay = Delay;
  attacker->UnitComponent()->StartRoutine(DampedDashRoutine(UnitHandle(attacker), copy));
}

void DampedDash::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("AddSpeedOnAttack", AddSpeedOnAttack);
  v.Field("CurrentVelocityKeep", CurrentVelocityKeep);
  v.Field("Duration", Duration);
  v.Field("AttackGravityMultiplier", AttackGravityMultiplier);
  v.Field("Delay", Delay);
}

// ---- AdjustPos --------------------------------------------------------------------------

void AdjustPos::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim || victim->InStandUpState()) return;
  ICombatUnit* au = attacker->unit();
  Engine::Vector3 a = au ? au->UnitPosition() : attacker->transform()->position();
  float f = au ? au->VisualDirectionX() : (attacker->LookingRight() ? 1.f : -1.f);
  Engine::Vector3 v = victim->UnitPosition();
  // Offset from the victim to the wanted point, with pos.x counted along the attacker's facing.
  // Attacker at x 10 facing left (f = -1) and pos.x 1.5 give a point at 8.5; a victim at 7 must
  // move +1.5.
  Engine::Vector3 d{f * pos.x + a.x - v.x, pos.y + a.y - v.y, pos.z + a.z - v.z};
  // A soft-immune victim is shifted only in x and z, never lifted or lowered.
  if (victim->IsSoftImmune()) d.y = 0;
  float L = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Shortens the path so the victim stops antiClip short of the point: a distance of 2 with
  // antiClip 0.5 is scaled by 0.75 to 1.5. The condition holds for antiClip between 0 and twice
  // the distance, and L > 0 guards the division.
  if (L * L > (L - antiClip) * (L - antiClip) && L > 0) d = d * ((L - antiClip) / L);
  // Strength works per axis after the shortening: 0 leaves that axis alone, 0.5 covers half the
  // way, 1 all of it.
  Engine::Vector3 s{d.x * strenght.x, d.y * strenght.y, d.z * strenght.z};
  if (transitionTime <= 0) {
    // No time to move in: the victim is put in place at once.
    victim->MoveController(s);
    return;
  }
  // Turns the distance into a constant speed that would cover it in transitionTime; the early
  // return above keeps the divisor positive.
  s = s * (1.f / transitionTime);
  // Lowers the starting speed to offset the growth in AdjustPosRoutine. With acceleration 1 over
  // 0.2 s it starts at 0.9 and averages about 1.107 times that, covering roughly 0.996 of the
  // distance. The match is close only while acceleration times transitionTime is small.
  s = s * (1 - acceleration * transitionTime * 0.5f);
  victim->UnitComponent()->StartRoutine(AdjustPosRoutine(UnitHandle(victim), s, transitionTime, acceleration));
}

void AdjustPos::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("pos", pos);
  v.Field("transitionTime", transitionTime);
  v.Field("acceleration", acceleration);
  v.Field("strenght", strenght);
  v.Field("antiClip", antiClip);
}

}  // namespace Attacks
}  // namespace Core
