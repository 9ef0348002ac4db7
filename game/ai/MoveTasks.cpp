/*
 * Tasks that act on the unit through its controller: they press moves, force idle, grant or drop
 * immunity, stop a walk or scale a weapon's projectile speed. A delayed press outlives its tick as
 * a routine on the controller; the other tasks finish their work within OnUpdate. GetImmune and
 * AdjustWeaponProjectileSpeed depend on OnAwake having run first, for the tuned time and the
 * weapon. ResetGoTo and TestAction run the base update first and finish through OnEndOfUpdate,
 * while the others return their status directly.
 */
#include "game/ai/MoveTasks.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AggressionTuning.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/TaskSupport.h"
#include "game/character/AnimatorController.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/RangedWeapon.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(MakeMove, "Core.AI.MakeMove");
ENGINE_REGISTER_CLASS(MakeMoveWithCheck, "Core.AI.MakeMoveWithCheck");
ENGINE_REGISTER_CLASS(ForceResetAction, "Core.AI.ForceResetAction");
ENGINE_REGISTER_CLASS(GetImmune, "Core.AI.GetImmune");
ENGINE_REGISTER_CLASS(ResetImmune, "Core.AI.ResetImmune");
ENGINE_REGISTER_CLASS(ResetGoTo, "Core.AI.ResetGoTo");
ENGINE_REGISTER_CLASS(AdjustWeaponProjectileSpeed, "Core.AI.AdjustWeaponProjectileSpeed");
ENGINE_REGISTER_CLASS(TestAction, "Core.AI.TestAction");
ENGINE_REGISTER_CLASS(SetAgressionCheat, "Core.AI.SetAgressionCheat");

using namespace TaskSupport;
using Core::Character::MoveType;
using TaskStatus = Engine::BT::TaskStatus;

namespace {
// The arguments are taken by value because the routine may resume long after the task that started
// it has returned.
Engine::Routine PressLater(Engine::Ref<BehaviourTreeAIController> controller, MoveType move, bool value, float delay) {
  if (delay > 0) co_await Engine::WaitForSeconds(delay);
  // The reference is resolved only after the wait, as the controller may be gone by then; the
  // press is then dropped.
  if (BehaviourTreeAIController* c = controller.Get()) {
    // The walk is cancelled at the moment of the press, not when the task runs, so the unit keeps
    // walking through the delay.
    c->ResetGoTo();
    c->AddMove(move, value);
  }
}
}  // namespace

void MakeMove::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("moveType", moveType);
  v.Field("value", value);
  v.Field("delay", delay);
}
TaskStatus MakeMove::OnUpdate() {
  if (BehaviourTreeAIController* c = myController.Get())
    c->StartRoutine(PressLater(Engine::Ref<BehaviourTreeAIController>(c), moveType, value, delay));
  return TaskStatus::Success;
}

void MakeMoveWithCheck::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("moveType", moveType);
}
TaskStatus MakeMoveWithCheck::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  auto* u = UnitOf(c);
  const auto* state = u && u->Animator() ? u->Animator()->States().CurrentRecord(0) : nullptr;
  // Without a unit, an animator or a current state the task fails too. A failure leaves the walk
  // and the direction as they were, because both are cleared only below this test.
  if (!state || !state->CanDoAction(moveType)) return TaskStatus::Failure;
  c->ResetGoTo();
  c->AddDirection({0, 0});
  c->AddMove(moveType, true);
  return TaskStatus::Success;
}

void ForceResetAction::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("onlyIfNotControlled", onlyIfNotControlled);
  v.Field("onSuccess", onSuccess);
  v.Field("onFailed", onFailed);
  v.Field("idleState", idleState);
  v.Field("moveState", moveState);
  v.Field("freezeHit", freezeHit);
}
TaskStatus ForceResetAction::OnUpdate() {
  auto* u = UnitOf(myController.Get());
  auto* b = u ? u->Animator() : nullptr;
  // A unit with no hit points left is not brought back to idle.
  if (!u || !b || !u->MyStats() || u->MyStats()->hp <= 0) return onFailed;
  // The super flag is read from the type and not from this unit, so an active super blocks the
  // reset for whichever unit asks.
  if (b->DistanceToTheGround > 0.25f || Core::Character::BasicCharacterBehaviour::SuperAttackState::IsActive)
    return onFailed;
  const auto* state = b->States().CurrentRecord(0);
  const int hash = state ? state->nameHash : 0;
  // Tested ahead of onlyIfNotControlled, so a frozen unit is refused even when that option is off.
  if (hash == freezeHit) return onFailed;
  // Already idle or moving counts as done, and grapples are left untouched.
  if (hash == idleState || hash == moveState) return onSuccess;
  if (onlyIfNotControlled && (b->IsHit || b->Grabbed || b->InGround)) return onFailed;
  // Both sides of a grapple are ended before idle is forced: the hold this unit has on another,
  // then the one it is held in.
  u->StopGrapple(false);
  u->BreakFromGrapple();
  b->ForceIdle(true);
  return onSuccess;
}

void GetImmune::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("time", time);
  v.Field("agressionBoost", agressionBoost);
  v.Field("breakGrapple", breakGrapple);
}
void GetImmune::OnAwake() {
  SimpleAction::OnAwake();
  // Here aggression lengthens the time: time 2, agressionBoost 0.5 and an aggression of 1 give
  // 2.5.
  Time = AggressionTuned(myController.Get(), time, agressionBoost);
}
TaskStatus GetImmune::OnUpdate() {
  auto* u = UnitOf(myController.Get());
  if (!u) return TaskStatus::Success;
  auto* grab = u->MyGrappleHandler();
  // Anyone on its attacker list counts, also a grab whose hold has not begun yet: no escape by
  // immunity.
  if (grab && grab->IsPredictedTobeGrappled()) return TaskStatus::Success;
  // Comes after the test above, so a unit with a predicted grapple is neither freed nor made
  // immune.
  if (breakGrapple) u->BreakFromGrapple();
  u->SetImmune(Time, false);
  return TaskStatus::Success;
}

TaskStatus ResetImmune::OnUpdate() {
  if (auto* u = UnitOf(myController.Get())) u->ResetImmune();
  return TaskStatus::Success;
}

TaskStatus ResetGoTo::OnUpdate() {
  TaskStatus status = SimpleAction::OnUpdate();
  // A failure of the base update ends the task before the walk is touched.
  if (status == TaskStatus::Failure) return status;
  if (BehaviourTreeAIController* c = myController.Get()) c->ResetGoTo();
  currentTaskStatus = TaskStatus::Success;
  return OnEndOfUpdate(currentTaskStatus);
}

void AdjustWeaponProjectileSpeed::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("refDistance", refDistance);
  v.Field("minSpeedMultipler", minSpeedMultipler);
  v.Field("MoveType", MoveType);
}
void AdjustWeaponProjectileSpeed::OnAwake() {
  SimpleAction::OnAwake();
  // Cleared first so that a repeated wake-up without a match does not keep the earlier weapon.
  weapon = nullptr;
  auto* u = UnitOf(myController.Get());
  if (!u) return;
  for (auto* w : u->gameObject()->GetComponentsInChildren<Core::Weapons::RangedWeapon>(true))
    if (w->MoveType() == MoveType) weapon = w;
}
TaskStatus AdjustWeaponProjectileSpeed::OnUpdate() {
  Core::Weapons::RangedWeapon* w = weapon.Get();
  BehaviourTreeAIController* c = myController.Get();
  if (!w || !c) return TaskStatus::Failure;
  // At refDistance 4 a target 2 away gives 0.5 and one 8 away gives 2; very close targets are held
  // at minSpeedMultipler. The distance is the gatherer's value on this tick, so the task must run
  // again to follow a moving target.
  w->dynamicSpeedMultipler =
      std::clamp(c->InfoGatherer()->DistanceToTarget.magnitude() / refDistance, minSpeedMultipler, 999.f);
  return TaskStatus::Success;
}

void TestAction::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("taskStatus", taskStatus);
}
TaskStatus TestAction::OnUpdate() {
  TaskStatus status = SimpleAction::OnUpdate();
  if (status == TaskStatus::Failure) return status;
  currentTaskStatus = taskStatus;
  return OnEndOfUpdate(currentTaskStatus);
}

}  // namespace Core::AI
