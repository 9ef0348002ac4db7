/*
 * Implements tree conditions that read the state of the unit behind a controller and turn it into
 * a task status. Most go from the controller to the unit, then to one of its parts such as the
 * animator, stats or combat, and an absent part usually counts as the condition not holding.
 * Conditions with a flag for the wanted outcome compare the finding with that flag, so an absent
 * part can then mean success. MaxTime and RandonChance work from values that OnAwake derives from
 * the tuned fields, so OnAwake has to run before their updates. MaxTime also carries counters from
 * one update to the next.
 */
#include "game/ai/UnitConditionals.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AggressionTuning.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/TaskSupport.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/CharacterMovement.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/AttackDealer.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(AgressionAbove, "Core.AI.AgressionAbove");
ENGINE_REGISTER_CLASS(CanPerformAction, "Core.AI.CanPerformAction");
ENGINE_REGISTER_CLASS(CanUseWeapon, "Core.AI.CanUseWeapon");
ENGINE_REGISTER_CLASS(Controlled, "Core.AI.Controlled");
ENGINE_REGISTER_CLASS(HpBelow, "Core.AI.HpBelow");
ENGINE_REGISTER_CLASS(IsAttackStarted, "Core.AI.IsAttackStarted");
ENGINE_REGISTER_CLASS(IsChaseMode, "Core.AI.IsChaseMode");
ENGINE_REGISTER_CLASS(IsGrappling, "Core.AI.IsGrappling");
ENGINE_REGISTER_CLASS(IsHit, "Core.AI.IsHit");
ENGINE_REGISTER_CLASS(IsMoving, "Core.AI.IsMoving");
ENGINE_REGISTER_CLASS(IsOnTheGround, "Core.AI.IsOnTheGround");
ENGINE_REGISTER_CLASS(IsTrapped, "Core.AI.IsTrapped");
ENGINE_REGISTER_CLASS(IsTryingToMove, "Core.AI.IsTryingToMove");
ENGINE_REGISTER_CLASS(MaxTime, "Core.AI.MaxTime");
ENGINE_REGISTER_CLASS(RandonChance, "Core.AI.RandonChance");
ENGINE_REGISTER_CLASS(RunningAnimation, "Core.AI.RunningAnimation");
ENGINE_REGISTER_CLASS(TestCondition, "Core.AI.TestCondition");
ENGINE_REGISTER_CLASS(TookDamageRecently, "Core.AI.TookDamageRecently");

using namespace TaskSupport;
using Core::Character::Unit;
using TaskStatus = Engine::BT::TaskStatus;

namespace {
TaskStatus Result(bool ok) { return ok ? TaskStatus::Success : TaskStatus::Failure; }
// The animator is reached through the unit; null when the controller has no `Unit` or the unit has
// no animator.
Core::Character::AnimatorController* BridgeOf(const SharedBehaviourTreeAIController& c) {
  Unit* u = UnitOf(c.Get());
  return u ? u->Animator() : nullptr;
}
}  // namespace

void AgressionAbove::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("tresshold", tresshold);
  v.Field("returnOnAbove", returnOnAbove);
  v.Field("returnOnBelow", returnOnBelow);
}
TaskStatus AgressionAbove::OnUpdate() {
  const std::optional<float> a = UnitAggression(myController.Get());
  // An unknown aggression and one exactly equal to the threshold both take the below branch: with
  // a threshold of 0.5, a value of 0.5 gives returnOnBelow.
  return a && *a > tresshold ? returnOnAbove : returnOnBelow;
}

void CanPerformAction::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("returnSuccesIfCanPerform", returnSuccesIfCanPerform);
  v.Field("moveType", moveType);
  v.Field("returnOnCan", returnOnCan);
  v.Field("returnOnCant", returnOnCant);
}
TaskStatus CanPerformAction::OnUpdate() {
  auto* b = BridgeOf(myController);
  // Only the record of layer 0 is asked. Without an animator or a current record the unit counts
  // as unable to act.
  const auto* state = b ? b->States().CurrentRecord(0) : nullptr;
  const bool can = state && state->CanDoAction(moveType);
  // The flag picks which finding leads to returnOnCan. With the flag false, a unit that cannot
  // perform the move gets returnOnCan and one that can gets returnOnCant.
  return can == returnSuccesIfCanPerform ? returnOnCan : returnOnCant;
}

void CanUseWeapon::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("type", type);
}
TaskStatus CanUseWeapon::OnUpdate() {
  Unit* u = UnitOf(myController.Get());
  auto* weapons = u ? u->MyWeaponManager() : nullptr;
  return Result(weapons && weapons->CanUseWeapon(type));
}

void Controlled::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("returnSuccesIfControlled", returnSuccesIfControlled);
}
TaskStatus Controlled::OnUpdate() {
  auto* b = BridgeOf(myController);
  // Any one of the four states is enough. The hp test is strict, so an Hp of exactly 0 does not
  // count by itself.
  const bool controlled = b && (b->IsHit || b->InGround || b->Hp < 0 || b->Grabbed);
  // A unit without an animator counts as not controlled, which is a success when the flag is
  // false.
  return Result(controlled == returnSuccesIfControlled);
}

void HpBelow::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("procentage", procentage);
}
TaskStatus HpBelow::OnUpdate() {
  Unit* u = UnitOf(myController.Get());
  auto* stats = u ? u->MyStats() : nullptr;
  if (!stats) return TaskStatus::Failure;
  // The full value comes from the stats template, the current one from the stats themselves.
  const float full = stats->Template().hp;
  // Without a full hp there is no fraction: a unit with hp left counts as whole, one without as empty.
  const float percent = full > 0 ? stats->hp / full * 100 : (stats->hp > 0 ? 100.f : 0.f);
  // The comparison is strict: 30 hp of 120 is 25 percent, which fails for a procentage of 25 and
  // succeeds for 26.
  return Result(percent < procentage);
}

TaskStatus IsAttackStarted::OnUpdate() {
  Unit* u = UnitOf(myController.Get());
  auto* combat = u ? u->MyCombat() : nullptr;
  auto* dealer = combat ? combat->MyAttackDealer() : nullptr;
  // An attack counts as started while the dealer holds an attack config; no combat part or no
  // dealer means failure.
  return Result(dealer && dealer->AttackConfig());
}

// ChaseMode is a static member, so the answer is the same for all units and the controller plays
// no part.
TaskStatus IsChaseMode::OnUpdate() { return Result(Core::Character::CharacterMovement::ChaseMode); }

void IsGrappling::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("returnSuccesIfGrappling", returnSuccesIfGrappling);
}
TaskStatus IsGrappling::OnUpdate() {
  Unit* u = UnitOf(myController.Get());
  auto* grab = u ? u->MyGrappleHandler() : nullptr;
  // The inner parentheses settle the grappling question before it is compared with the flag. A
  // unit without a handler is therefore not grappling and succeeds when the flag is false.
  return Result((grab && grab->IsGrappling()) == returnSuccesIfGrappling);
}

TaskStatus IsHit::OnUpdate() {
  auto* b = BridgeOf(myController);
  return Result(b && b->IsHit);
}

void IsMoving::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("minVelocity", minVelocity);
}
TaskStatus IsMoving::OnUpdate() {
  Unit* u = UnitOf(myController.Get());
  auto* cc = u ? u->MyCharacterController() : nullptr;
  // No square root is needed, but the limit has to be chosen with that in mind: the default 0.1 is
  // met from a speed of about 0.32.
  return Result(cc && cc->velocity().sqrMagnitude() >= minVelocity);
}

void IsOnTheGround::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("returnSuccesIfOnTheGround", returnSuccesIfOnTheGround);
}
TaskStatus IsOnTheGround::OnUpdate() {
  auto* m = MovementOf(myController.Get());
  // The comparison binds tighter than the null check, so a unit without movement fails for both
  // values of the flag, unlike in IsGrappling.
  return Result(m && m->Grounded() == returnSuccesIfOnTheGround);
}

TaskStatus IsTrapped::OnUpdate() {
  auto* b = BridgeOf(myController);
  return Result(b && b->InGround);
}

TaskStatus IsTryingToMove::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  // This reads the direction asked of the controller, not the unit's velocity, so a unit pushing
  // against an obstacle can still pass. The limit equals a direction length of 0.00001.
  return Result(c && c->direction.sqrMagnitude() >= 1e-10f);
}

// ---- MaxTime ---------------------------------------------------------------------------------

void MaxTime::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("maxTime", maxTime);
  v.Field("agressionBoost", agressionBoost);
}
void MaxTime::OnAwake() {
  // The boosted limit is worked out once here; a later change in aggression has no effect until
  // the task wakes again.
  _MaxTime = AggressionTuned(myController.Get(), maxTime, agressionBoost, -1);
  restarts = lastSeen = expiredFrame = 0;
}
void MaxTime::OnBehaviorRestart() { ++restarts; }
TaskStatus MaxTime::OnUpdate() {
  const int64_t f = Frame();
  // The timer goes on while fewer than two restarts lie between updates: with lastSeen 3, a
  // restarts of 4 continues and 5 starts anew. The frame of expiry also counts as running, so
  // another update in that frame cannot reset the start time and undo the failure.
  const bool running = restarts - lastSeen < 2 || expiredFrame == f;
  if (running) {
    // Kept as designed: a timer that never started (startedTime -1) expires at the first
    // re-evaluation after _MaxTime - 1 seconds of game time.
    if (Now() > startedTime + _MaxTime && Reevaluating()) expiredFrame = f;
  } else {
    startedTime = Now();
  }
  // After an expiry the -1 widens the gap on purpose: with restarts at 1 the next frame sees 1 -
  // (-1) = 2 and starts the timer again.
  lastSeen = expiredFrame == f ? -1 : restarts;
  return Result(expiredFrame != f);
}

void RandonChance::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("successProbability", successProbability);
  v.Field("agressionBoost", agressionBoost);
}
void RandonChance::OnAwake() {
  SuccessProbability = AggressionTuned(myController.Get(), successProbability, agressionBoost);
}
// A new roll is made on each call, so repeated evaluations may disagree; the probability itself
// stays as OnAwake set it.
TaskStatus RandonChance::OnUpdate() { return Result(Engine::Random::Value() < SuccessProbability); }

void RunningAnimation::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("AnimNameContains", AnimNameContains);
  v.Field("maxNormalizedTime", maxNormalizedTime);
  v.Field("returnOnRunning", returnOnRunning);
  v.Field("returnOnNotRunning", returnOnNotRunning);
  v.Field("useStateName", useStateName);
}
TaskStatus RunningAnimation::OnUpdate() {
  auto* b = BridgeOf(myController);
  const auto* state = b ? b->States().CurrentRecord(0) : nullptr;
  if (!state) return returnOnNotRunning;
  // The clip name is preferred. The state name is used when asked for, or as a fallback when the
  // record has no clip name.
  const std::string& name = useStateName || state->clip.empty() ? state->stateName : state->clip;
  // One matching part is enough, and the match is a case-sensitive substring search. An empty list
  // can match nothing and ends in returnOnNotRunning.
  for (const std::string& part : AnimNameContains)
    if (name.find(part) != std::string::npos && b->NormalizedTime < maxNormalizedTime) return returnOnRunning;
  return returnOnNotRunning;
}

void TestCondition::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("taskStatus", taskStatus);
}

void TookDamageRecently::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("time", time);
  v.Field("damageTreshold", damageTreshold);
  v.Field("useNumberOfInstances", useNumberOfInstances);
}
TaskStatus TookDamageRecently::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  if (!c) return TaskStatus::Failure;
  const auto& rec = c->InfoGatherer()->damageRecorder;
  // The same threshold serves two measures: with damageTreshold 3, it means three separate hits
  // when instances are counted and 3 points of damage otherwise. Reaching it exactly is enough.
  const float value = useNumberOfInstances ? static_cast<float>(rec.DamageInstancesOverTime(static_cast<float>(time)))
                                           : rec.DamageOverTime(static_cast<float>(time));
  return Result(value >= static_cast<float>(damageTreshold));
}

}  // namespace Core::AI
