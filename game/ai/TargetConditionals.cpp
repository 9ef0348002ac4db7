/*
 * Answers questions about a unit's surroundings for the behaviour tree. IsNearBound and
 * NumberOfEnemies look at the unit itself; the other conditions start from the controller's
 * AIInfoGatherer, reached through FactsOf. Where a condition has an OnAwake, it derives tuned
 * values from the authored ones and OnUpdate reads the derived values, so OnAwake has to run first
 * and later edits to the authored fields wait for the next one. When the needed objects are
 * absent, a condition gives Failure or its own configured negative status, except that
 * NumberOfEnemies simply counts zero.
 */
#include "game/ai/TargetConditionals.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AggressionTuning.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/TaskSupport.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"

namespace Core::AI {

// Each string is the key under which the class is registered, so data naming a condition depends
// on its spelling.
ENGINE_REGISTER_CLASS(AreAlliesNearby, "Core.AI.AreAlliesNearby");
ENGINE_REGISTER_CLASS(ChanceByAlies, "Core.AI.ChanceByAlies");
ENGINE_REGISTER_CLASS(EnemyMoving, "Core.AI.EnemyMoving");
ENGINE_REGISTER_CLASS(HasAllies, "Core.AI.HasAllies");
ENGINE_REGISTER_CLASS(IsEnemyImmune, "Core.AI.IsEnemyImmune");
ENGINE_REGISTER_CLASS(IsEnemyRunningAnimation, "Core.AI.IsEnemyRunningAnimation");
ENGINE_REGISTER_CLASS(IsLookingAtTheTarget, "Core.AI.IsLookingAtTheTarget");
ENGINE_REGISTER_CLASS(IsNearBound, "Core.AI.IsNearBound");
ENGINE_REGISTER_CLASS(IsNearTheTarget, "Core.AI.IsNearTheTarget");
ENGINE_REGISTER_CLASS(IsNearTheTargetSpecificAxis, "Core.AI.IsNearTheTargetSpecificAxis");
ENGINE_REGISTER_CLASS(IsNearTheTargetSpecificAxisPredictive, "Core.AI.IsNearTheTargetSpecificAxisPredictive");
ENGINE_REGISTER_CLASS(IsNearTheTargetSqr, "Core.AI.IsNearTheTargetSqr");
ENGINE_REGISTER_CLASS(NumberOfEnemies, "Core.AI.NumberOfEnemies");
ENGINE_REGISTER_CLASS(TargetAuraActive, "Core.AI.TargetAuraActive");

using namespace TaskSupport;
using Core::Character::Unit;
using TaskStatus = Engine::BT::TaskStatus;

namespace {
// Null when the controller is gone or has no gatherer, so callers need one test for both.
AIInfoGatherer* FactsOf(const SharedBehaviourTreeAIController& c) {
  BehaviourTreeAIController* ctl = c.Get();
  return ctl ? ctl->InfoGatherer() : nullptr;
}
TaskStatus Result(bool ok) { return ok ? TaskStatus::Success : TaskStatus::Failure; }
// Both bounds are strict. The 0.01 shift lets a distance of exactly 0 pass a minimum of 0, since
// 0.01 > 0; a maximum of 0 accepts nothing.
bool Within(float d, float minDist, float maxDist) { return std::fabs(d) < maxDist && std::fabs(d + 0.01f) > minDist; }
}  // namespace

// ---- AreAlliesNearby -------------------------------------------------------------------------

void AreAlliesNearby::VisitFields(Engine::FieldVisitor& v) {
  // The derived alliesNumberShift is left out of the visited fields because OnAwake computes it.
  SimpleConditional::VisitFields(v);
  v.Field("minAlliesNearer", minAlliesNearer);
  v.Field("maxAlliesNearer", maxAlliesNearer);
  v.Field("agressionBoost", agressionBoost);
}
// A unit without an aggression value keeps the authored limits, with a shift of 0.
void AreAlliesNearby::OnAwake() {
  const std::optional<float> a = UnitAggression(myController.Get());
  // Half-way shifts go to the even neighbour (the default rounding mode): kept as designed,
  // though 2.5 and 1.5 both give 2.
  alliesNumberShift = a ? static_cast<int>(std::nearbyint(*a * agressionBoost)) : 0;
}
TaskStatus AreAlliesNearby::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  if (!f) return TaskStatus::Failure;
  const int n = f->AlliesNearbyTarget;
  // The shift moves the whole inclusive window without changing its width. Aggression 3 with boost
  // 0.5 gives 1.5, rounded to 2, so the default 2 to 6 becomes 4 to 8.
  return Result(minAlliesNearer + alliesNumberShift <= n && n <= maxAlliesNearer + alliesNumberShift);
}

// ---- ChanceByAlies ---------------------------------------------------------------------------

void ChanceByAlies::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("chanceReducePerAlly", chanceReducePerAlly);
  v.Field("agressionBoost1", agressionBoost1);
  v.Field("chanceReducePerNearbyAlly", chanceReducePerNearbyAlly);
  v.Field("agressionBoost2", agressionBoost2);
  v.Field("minChance", minChance);
  v.Field("agressionBoost3", agressionBoost3);
  v.Field("maxChance", maxChance);
  v.Field("agressionBoost4", agressionBoost4);
  v.Field("OnSuccess", OnSuccess);
  v.Field("OnFail", OnFail);
}
// Tunes the two reductions and the two limits once, so OnUpdate needs no aggression lookup.
void ChanceByAlies::OnAwake() {
  BehaviourTreeAIController* c = myController.Get();
  ChanceReducePerAlly = AggressionTuned(c, chanceReducePerAlly, agressionBoost1, -1);
  ChanceReducePerNearbyAlly = AggressionTuned(c, chanceReducePerNearbyAlly, agressionBoost2, -1);
  MinChance = AggressionTuned(c, minChance, agressionBoost3);
  MaxChance = AggressionTuned(c, maxChance, agressionBoost4);
}
TaskStatus ChanceByAlies::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  if (!f) return OnFail;
  // With reductions of 0.05 and 0.3, three allies in total and two near the target give 1 - 0.15 -
  // 0.6 = 0.25. Four and four give -0.4, which the lower limit then lifts.
  float chance = 1 - ChanceReducePerAlly * f->TotalAllies - ChanceReducePerNearbyAlly * f->AlliesNearbyTarget;
  if (chance < MinChance) chance = MinChance;
  // Applied last, so the upper limit wins if tuning has pushed MinChance above MaxChance.
  if (chance > MaxChance) chance = MaxChance;
  // A fresh draw on each update, so an unchanged situation can give different answers.
  return Engine::Random::Value() <= chance ? OnSuccess : OnFail;
}

// ---- EnemyMoving -----------------------------------------------------------------------------

void EnemyMoving::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("toward", toward);
  v.Field("treshold", treshold);
}
// Compares the enemy's direction of movement with the direction from this unit to the enemy, by
// the dot product of the two normalised vectors.
TaskStatus EnemyMoving::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  Unit* e = f ? f->Enemy.Get() : nullptr;
  if (!e) return TaskStatus::Failure;
  Engine::Vector3 v;
  // Height is set to 0, so a jump or fall does not count as movement here.
  if (auto* b = e->Animator()) v = {b->VelocityX, 0, b->VelocityZ};
  // Below a speed of 0.1 (0.01 squared) the animator's velocity says too little about direction,
  // so the movement component's visual direction stands in.
  if (v.sqrMagnitude() < 0.01f && e->MyCharacterMovement()) v = e->MyCharacterMovement()->currentVisualDirection;
  v = Normalised(v);
  // DistanceToTarget points at the enemy, so unflipped movement along it means moving away. An
  // enemy at x = 3 moving towards +x scores 1, or -1 when toward is set.
  if (toward) v = -v;
  return Result(Engine::Vector3::Dot(v, Normalised(f->DistanceToTarget)) > treshold);
}

// ---- HasAllies, IsEnemyImmune, IsEnemyRunningAnimation, IsLookingAtTheTarget -------------------

void HasAllies::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("numberOfAllies", numberOfAllies);
}
TaskStatus HasAllies::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  // The null test comes first in the expression, so missing facts give Failure even when
  // numberOfAllies is 0.
  return Result(f && f->TotalAllies >= numberOfAllies);
}

void IsEnemyImmune::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("Flip", Flip);
}
TaskStatus IsEnemyImmune::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  Unit* e = f ? f->Enemy.Get() : nullptr;
  if (!e) return TaskStatus::Failure;
  // Without Flip an immune enemy succeeds, with it a vulnerable one does. Having no enemy fails in
  // both cases, so Flip is not a plain inversion of the answer.
  return Result(e->IsImmune() != Flip);
}

void IsEnemyRunningAnimation::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("AnimNameContains", AnimNameContains);
  v.Field("returnOnRunning", returnOnRunning);
  v.Field("returnOnNotRunning", returnOnNotRunning);
}
TaskStatus IsEnemyRunningAnimation::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  Unit* e = f ? f->Enemy.Get() : nullptr;
  const auto* state = e && e->Animator() ? e->Animator()->States().CurrentRecord(0) : nullptr;
  // No enemy, no animator, no current record and an unnamed clip are all treated as not running.
  if (!state || state->clip.empty()) return returnOnNotRunning;
  // One matching part is enough, and matching is by case-sensitive substring: "punch" matches
  // "heavy_punch_2" but not "Punch". An empty list matches nothing.
  for (const std::string& part : AnimNameContains)
    if (state->clip.find(part) != std::string::npos) return returnOnRunning;
  return returnOnNotRunning;
}

TaskStatus IsLookingAtTheTarget::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  if (!f) return TaskStatus::Failure;
  // Equal signs mean the unit faces the target's side: a target at x = -2 and a facing of -1 give
  // 2. Zero passes too, so a target level in x counts as looked at whichever way the unit faces.
  return Result(f->DistanceToTarget.x * Facing(myController.Get()).x >= 0);
}

// ---- IsNearBound -----------------------------------------------------------------------------

void IsNearBound::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("minDistance", minDistance);
  v.Field("boundType", boundType);
}
TaskStatus IsNearBound::OnUpdate() {
  Unit* u = UnitOf(myController.Get());
  if (!u) return TaskStatus::Failure;
  const float x = u->UnitPosition().x;
  // Each side subtracts so that the distance is positive inside the view; a unit past the edge
  // gets a negative value and still succeeds. The added 1 means that minDistance 0 already fires
  // within one unit: an edge at 10 and a unit at 9.5 give 0.5 < 1.
  if (boundType == GameBound::BoundType::Right) return Result(CameraRightX(u) - x < minDistance + 1);
  return Result(x - CameraLeftX(u) < minDistance + 1);
}

// ---- the distance tests ----------------------------------------------------------------------

void IsNearTheTarget::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("maxDistance", maxDistance);
}
TaskStatus IsNearTheTarget::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  // Without a target the vector describes nobody, and a zero one would pass as near.
  if (!f || !f->Target.Get()) return TaskStatus::Failure;
  // The y of maxDistance limits depth (z), and height is not tested. Both comparisons are strict,
  // so a limit of 0 accepts nothing.
  return Result(std::fabs(f->DistanceToTarget.x) < maxDistance.x && std::fabs(f->DistanceToTarget.z) < maxDistance.y);
}

void IsNearTheTargetSpecificAxis::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("axis", axis);
  v.Field("minDist", minDist);
  v.Field("maxDist", maxDist);
}
TaskStatus IsNearTheTargetSpecificAxis::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  const int i = static_cast<int>(axis);
  // The axis is used as an index into the vector, so a value outside 0 to 2 has to be refused
  // before the lookup.
  if (!f || !f->Target.Get() || i < 0 || i > 2) return TaskStatus::Failure;
  return Result(Within(f->DistanceToTarget[i], minDist, maxDist));
}

void IsNearTheTargetSpecificAxisPredictive::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("axis", axis);
  v.Field("minDist", minDist);
  v.Field("agressionBoostMin", agressionBoostMin);
  v.Field("maxDist", maxDist);
  v.Field("agressionBoostMax", agressionBoostMax);
  v.Field("time", time);
  v.Field("timePerDistance", timePerDistance);
  v.Field("timeSelf", timeSelf);
  v.Field("activateOnUnpredictedAswell", activateOnUnpredictedAswell);
}
void IsNearTheTargetSpecificAxisPredictive::OnAwake() {
  MinDist = AggressionTuned(myController.Get(), minDist, agressionBoostMin);
  MaxDist = AggressionTuned(myController.Get(), maxDist, agressionBoostMax);
}
// Estimates where the enemy will be relative to this unit on one axis and tests that offset
// against the tuned range. Positions come from the transforms, not from the gatherer's
// DistanceToTarget.
TaskStatus IsNearTheTargetSpecificAxisPredictive::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  Unit* e = f ? f->Enemy.Get() : nullptr;
  Unit* u = UnitOf(myController.Get());
  const int i = static_cast<int>(axis);
  if (!e || !u || i < 0 || i > 2) return TaskStatus::Failure;
  const Engine::Vector3 own = u->transform()->position(), target = e->transform()->position();
  const auto* eb = e->Animator();
  const auto* ub = u->Animator();
  const Engine::Vector3 ev = eb ? eb->VelocityVector : Engine::Vector3{};
  Engine::Vector3 lead;
  // Refines the lead three times, because the travel time depends on the distance to the predicted
  // point, which itself depends on the lead. For an enemy 4 units away leaving at speed 1 with
  // timePerDistance 0.1, the lead goes 0.4, 0.44, 0.444.
  if (timePerDistance > 0)
    for (int k = 0; k < 3; ++k) lead = ev * ((own - (target + lead)).magnitude() * timePerDistance);
  // An enemy without an animator counts as standing still.
  const float axisVelocity = !eb ? 0 : (i == 0 ? eb->VelocityX : (i == 1 ? eb->VelocityY : eb->VelocityZ));
  const float selfVelocity = ub ? ub->VelocityVector[i] : 0;
  // The unit's own movement is subtracted because it shifts the relative offset the other way.
  // Continuing the example with time 0.5, timeSelf 0.1 and own speed 2: 0.444 + (0.5 - 0.2) + 4 =
  // 4.744. The two lead terms add up when time and timePerDistance are both set.
  const float p = lead[i] + (axisVelocity * time - timeSelf * selfVelocity) + (target - own)[i];
  if (Within(p, MinDist, MaxDist)) return TaskStatus::Success;
  if (!activateOnUnpredictedAswell) return TaskStatus::Failure;
  // Widens the test to predicted or present offset: with a range of 0 to 2, an enemy at 1.5 now
  // and 2.5 predicted succeeds through this line.
  return Result(Within((target - own)[i], MinDist, MaxDist));
}

void IsNearTheTargetSqr::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("minDistanceSqrt", minDistanceSqrt);
  v.Field("agressionBoost", agressionBoost);
  v.Field("OnTrue", OnTrue);
  v.Field("OnFalse", OnFalse);
}
void IsNearTheTargetSqr::OnAwake() {
  MinDistanceSqrt = AggressionTuned(myController.Get(), minDistanceSqrt, agressionBoost, -1);
}
TaskStatus IsNearTheTargetSqr::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  if (!f) return OnFalse;
  // MinDistanceSqrt is compared with a squared length, so 4 means two units. Height counts too,
  // unlike in IsNearTheTarget.
  return f->DistanceToTarget.sqrMagnitude() < MinDistanceSqrt ? OnTrue : OnFalse;
}

// ---- NumberOfEnemies, TargetAuraActive -------------------------------------------------------

void NumberOfEnemies::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("tresshold", tresshold);
  v.Field("distance", distance);
  v.Field("agressionBoost", agressionBoost);
  v.Field("onGreaterEqual", onGreaterEqual);
  v.Field("onLess", onLess);
}
void NumberOfEnemies::OnAwake() { Distance = AggressionTuned(myController.Get(), distance, agressionBoost); }
TaskStatus NumberOfEnemies::OnUpdate() {
  Unit* u = UnitOf(myController.Get());
  int count = 0;
  // Without a unit or team the count stays 0, which gives onLess for a threshold of 1 or more.
  if (u && u->MyTeam()) {
    const Engine::Vector3 me = u->UnitPosition();
    // Compares squares to avoid a root: a Distance of 5 counts enemies whose squared distance is
    // below 25.
    for (Core::Character::IUnit* e : u->MyTeam()->GetEnemies())
      if (e && (e->UnitPosition() - me).sqrMagnitude() < Distance * Distance) ++count;
  }
  return count < tresshold ? onLess : onGreaterEqual;
}

void TargetAuraActive::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("minActiveTime", minActiveTime);
  v.Field("agressionBoost", agressionBoost);
  v.Field("returnOnActive", returnOnActive);
  v.Field("returnOnInactive", returnOnInactive);
}
void TargetAuraActive::OnAwake() {
  MinActiveTime = AggressionTuned(myController.Get(), minActiveTime, agressionBoost);
}
TaskStatus TargetAuraActive::OnUpdate() {
  AIInfoGatherer* f = FactsOf(myController);
  Unit* e = f ? f->Enemy.Get() : nullptr;
  // Strictly longer than MinActiveTime, so a time exactly equal to it still gives
  // returnOnInactive, as does a missing enemy or animator.
  return e && e->Animator() && e->Animator()->AuraCharingTime > MinActiveTime ? returnOnActive : returnOnInactive;
}

}  // namespace Core::AI
