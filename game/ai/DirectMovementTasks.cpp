/*
 * Moves and turns a unit from behaviour-tree tasks: charging, jumping or teleporting at a target,
 * flipping its facing, and setting a run or move direction. The tasks reach the unit through
 * myController, and those that need a target or the current section read it from the controller's
 * gatherer. Turning, running and jumping are settled in one update, while Charge returns Running
 * as long as its way is clear and TeleportToEnemy carries its progress between updates in
 * LastRefreshStatus. Jump speed and teleport delay are tuned by aggression once, in OnAwake.
 */
#include "game/ai/DirectMovementTasks.h"

#include <limits>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AggressionTuning.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/TaskSupport.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/SideRunningDoubleTap.h"
#include "game/character/Unit.h"
#include "game/combat/ConstantSpeedInstance.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(Charge, "Core.AI.Charge");
ENGINE_REGISTER_CLASS(JumpToEnemy, "Core.AI.JumpToEnemy");
ENGINE_REGISTER_CLASS(TeleportToEnemy, "Core.AI.TeleportToEnemy");
ENGINE_REGISTER_CLASS(Rotate, "Core.AI.Rotate");
ENGINE_REGISTER_CLASS(RotateToFurtherBound, "Core.AI.RotateToFurtherBound");
ENGINE_REGISTER_CLASS(Run, "Core.AI.Run");
ENGINE_REGISTER_CLASS(SetMoveDir, "Core.AI.SetMoveDir");

using namespace TaskSupport;
using Core::Character::Unit;
using TaskStatus = Engine::BT::TaskStatus;

namespace {
// Keeps x and y and drops the depth in z, so it does not suit ground directions, which Charge
// builds from x and z.
Engine::Vector2 Flat(Engine::Vector3 v) { return {v.x, v.y}; }

// Zero without an enemy or its animator, which makes the predicted position the target's present
// one.
Engine::Vector3 TargetVelocity(const AIInfoGatherer& f) {
  const Unit* e = f.Enemy.Get();
  return e && e->Animator() ? e->Animator()->VelocityVector : Engine::Vector3{};
}

// Runs on the unit after the task has already reported its result. The unit is held by reference
// and fetched anew after each wait, since it may be gone by then; missing effects are simply
// skipped.
Engine::Routine TeleportRoutine(Engine::Ref<Unit> unit, Engine::Vector3 q, Engine::Ref<Engine::Component> effects) {
  Unit* u = unit.Get();
  if (!u) co_return;
  // The 0.3 matches the two waits of 0.15 seconds below, so the immunity spans the whole teleport.
  u->SetImmune(0.3f, false);
  if (auto* fx = dynamic_cast<ITeleportEffects*>(effects.Get())) fx->EmitTeleportIn();
  co_await Engine::WaitForSeconds(0.15);
  if (!(u = unit.Get()) || !u->MyCharacterMovement()) co_return;
  // The unit stands at the destination when the exit effect is emitted, and only then is lifted 50
  // units out of view.
  u->MyCharacterMovement()->TeleportTo(q, false);
  if (auto* fx = dynamic_cast<ITeleportEffects*>(effects.Get())) fx->EmitTeleportOut();
  // Out of sight while the flash plays, then in place.
  u->MyCharacterMovement()->TeleportTo(q + Engine::Vector3{0, 50, 0}, false);
  co_await Engine::WaitForSeconds(0.15);
  if ((u = unit.Get()) && u->MyCharacterMovement()) u->MyCharacterMovement()->TeleportTo(q, false);
}
}  // namespace

// ---- Charge ----------------------------------------------------------------------------------

void Charge::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("chargeType", chargeType);
  v.Field("returnOnEdgeReached", returnOnEdgeReached);
  v.Field("stopAtDistance", stopAtDistance);
}
TaskStatus Charge::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  if (!u) return TaskStatus::Failure;
  AIInfoGatherer* f = c->InfoGatherer();
  if (!f->Target.Get()) return TaskStatus::Failure;
  Engine::Vector3 d;
  switch (chargeType) {
    case ChargeType::Forward: d = Facing(c); break;
    case ChargeType::TowardEnemy:
      // Checked before normalising, so a unit that has already arrived stops here instead of
      // charging on through the target.
      if (f->DistanceToTarget.magnitude() < stopAtDistance) return returnOnEdgeReached;
      d = Normalised(f->DistanceToTarget);
      break;
    case ChargeType::OutwardEnemy: d = -Normalised(f->DistanceToTarget); break;
  }
  // The same distance serves as look-ahead. With stopAtDistance 1.5, a unit at x 10 charging right
  // probes x 11.5 and so ends its charge about 1.5 short of the section or mesh edge.
  const Engine::Vector3 probe = u->UnitPosition() + d * stopAtDistance;
  Engine::Vector3 clamped;
  if (f->IsPositionWithinCurrentSection(probe, clamped) && IsOnNavMesh(u, probe, 0.25f)) {
    c->AddDirection(Normalised(Engine::Vector2{d.x, d.z}));
    return TaskStatus::Running;
  }
  // A zero direction replaces the one added by the last running update, so the unit does not keep
  // charging after the task ends.
  c->AddDirection({0, 0});
  return returnOnEdgeReached;
}

// ---- JumpToEnemy -----------------------------------------------------------------------------

void JumpToEnemy::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("offset", offset);
  v.Field("predictionTime", predictionTime);
  v.Field("speedMultipler", speedMultipler);
  v.Field("agressionBoost", agressionBoost);
  v.Field("heightScale", heightScale);
}
void JumpToEnemy::OnAwake() {
  SimpleAction::OnAwake();
  // Aggression raises the speed here: a base of 1 with boost 0.5 and aggression 0.4 gives 1.2.
  SpeedMultipler = AggressionTuned(myController.Get(), speedMultipler, agressionBoost);
}
TaskStatus JumpToEnemy::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  if (!u || !u->MyCharacterMovement()) return TaskStatus::Failure;
  AIInfoGatherer* f = c->InfoGatherer();
  Engine::Transform* t = f->Target.Get();
  if (!t || c->ControllerBlocked()) return TaskStatus::Failure;
  const Engine::Vector3 v = TargetVelocity(*f);
  // Aims at where the target will be after predictionTime at its present speed; its vertical speed
  // is left out.
  const Engine::Vector3 P = t->position() + Engine::Vector3{v.x, 0, v.z} * predictionTime;
  const Engine::Vector3 me = u->UnitPosition();
  float dx = P.x - me.x, dz = P.z - me.z;
  // Shortens the jump so that it ends on the unit's own side of the target: with offset.x 1, a gap
  // of 5 becomes 4 and a gap of -5 becomes -4.
  dx += dx > 0 ? -offset.x : offset.x;
  dz += dz > 0 ? -offset.y : offset.y;
  auto* m = u->MyCharacterMovement();
  if (dx > 0) m->ForceFlipToRight();
  else if (dx < 0) m->ForceFlipToLeft();
  const float g = Core::Character::CharacterMovement::GravityY();
  const float inf = std::numeric_limits<float>::infinity();
  // The sideways parts grow with the remaining gap, so a further target gets a faster jump: with
  // SpeedMultipler 2 and dx 4 the x part is 4. The minus sign turns a downward gravity into an
  // upward launch.
  m->StartConstantSpeed(
      Core::ConstantSpeedInstance({0.5f * SpeedMultipler * dx, -6 * g * heightScale, 0.5f * SpeedMultipler * dz}, me,
                                  SpeedMultipler * heightScale, -1, 0.1f, {inf, inf}, 0.1f, 100, false, false, {}),
      true);
  return TaskStatus::Success;
}

// ---- TeleportToEnemy -------------------------------------------------------------------------

void TeleportToEnemy::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("OnTeleportStarted", OnTeleportStarted);
  v.Field("offsetPool", offsetPool);
  v.Field("minTeleportDistance", minTeleportDistance);
  v.Field("predictionTime", predictionTime);
  v.Field("delay", delay);
  v.Field("agressionBoost", agressionBoost);
  v.Field("returnOnFail", returnOnFail);
  v.Field("returnOnTeleporting", returnOnTeleporting);
  v.Field("returnOnTeleported", returnOnTeleported);
}
void TeleportToEnemy::OnAwake() {
  SimpleAction::OnAwake();
  // Aggression shortens the delay: 1 with boost 0.5 and aggression 0.4 becomes 0.8, and the
  // teleport is then launched from 0.5 seconds after the start.
  Delay = AggressionTuned(myController.Get(), delay, agressionBoost, -1);
  draculaTp = nullptr;
  if (Unit* u = UnitOf(myController.Get()))
    for (auto* fx : u->gameObject()->GetComponentsInChildren<ITeleportEffects>(true))
      if ((draculaTp = dynamic_cast<Engine::Component*>(fx)).Get()) break;
}
// Works in two phases. The first successful call picks a destination, caches it and plays the
// opening move; later calls wait out the delay and then start TeleportRoutine with the cached
// place, even if the target has moved since.
TaskStatus TeleportToEnemy::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  if (!u) return returnOnFail;
  AIInfoGatherer* f = c->InfoGatherer();
  Engine::Transform* t = f->Target.Get();
  if (!t || c->ControllerBlocked()) return returnOnFail;
  const float now = Now();
  if (LastRefreshStatus.started) {
    if (now < LastRefreshStatus.start + Delay - 0.3f) {
      LastRefreshStatus.lastUpdate = now;
      return returnOnTeleporting;
    }
    // Each waiting update refreshes lastUpdate, so a gap of 0.25 seconds or more means the task
    // was not being updated, and the cached place is dropped for a new choice.
    if (now - LastRefreshStatus.lastUpdate < 0.25f) {
      LastRefreshStatus = {now, -1, false};
      u->StartRoutine(TeleportRoutine(Engine::Ref<Unit>(u), cashedTeleportPos, draculaTp));
      return returnOnTeleported;
    }
    // Interrupted for too long: choose again.
  }
  // Shuffles a copy, leaving the configured pool in its order. An empty pool skips both loops and
  // ends in returnOnFail.
  std::vector<Engine::Vector2> order = offsetPool;
  for (size_t i = 0; i < offsetPool.size(); ++i) {
    const int k = Engine::Random::Range(0, static_cast<int>(order.size()));
    const Engine::Vector2 o = order[static_cast<size_t>(k)];
    order.erase(order.begin() + k);
    order.push_back(o);
  }
  const Engine::Vector3 v = TargetVelocity(*f);
  const Engine::Vector3 T = t->position();
  auto* m = u->MyCharacterMovement();
  const bool looksLeft = m && m->LooksLeft();
  for (const Engine::Vector2& o : order) {
    // Mirrors the offset by the unit's own facing, so one pool serves both directions.
    const float ox = looksLeft ? -o.x : o.x;
    cashedTeleportPos = {T.x + ox + v.x * predictionTime, 0, T.z + o.y + v.z * predictionTime};
    Engine::Vector3 clamped;
    // The clamped point is not used: a place outside the section is passed over, not moved inside.
    if (!f->IsPositionWithinCurrentSection(cashedTeleportPos, clamped)) continue;
    // Skips places too close to where the unit already stands.
    if (Engine::Vector3::Distance(cashedTeleportPos, u->UnitPosition()) <= minTeleportDistance) continue;
    LastRefreshStatus = {now, now, true};
    c->ResetGoTo();
    c->AddMove(OnTeleportStarted, true);
    return returnOnTeleporting;
  }
  LastRefreshStatus = {now, -1, false};
  return returnOnFail;
}

// ---- Rotate, RotateToFurtherBound, Run, SetMoveDir ---------------------------------------------

void Rotate::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("mode", mode);
  v.Field("force", force);
}
TaskStatus Rotate::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  if (!m) return TaskStatus::Failure;
  bool haveReference = false;
  float reference = 0;
  switch (mode) {
    case Mode::toEnemy:
      if (Engine::Transform* t = c->InfoGatherer()->Target.Get()) reference = t->position().x, haveReference = true;
      break;
    case Mode::toAlly:
      if (Unit* a = FirstAlly(c)) reference = a->UnitPosition().x, haveReference = true;
      break;
    case Mode::toCenter: reference = CameraX(u), haveReference = true; break;
  }
  // Nothing to turn to counts as done, and so does facing the right way: a unit at x 5 with its
  // reference at x 3 should look left.
  if (!haveReference || (u->UnitPosition().x > reference) == m->LooksLeft()) return TaskStatus::Success;
  if (!force && !m->CanRotate) return TaskStatus::Failure;
  m->ForceFlip(-m->currentVisualDirection);
  c->ResetGoTo();
  // The controller's last direction points the new way, so nothing turns the unit back.
  c->AddDirection(Flat(m->currentVisualDirection) * 0.0001f);
  return TaskStatus::Success;
}

TaskStatus RotateToFurtherBound::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  if (!m) return TaskStatus::Failure;
  const auto [L, R] = c->InfoGatherer()->currentSection;
  // The further bound lies on the same side as the section's centre. In a section from 0 to 10, a
  // unit at 7 has its centre at 5 and must look left, toward 0.
  const bool turn = (m->currentVisualDirection.x < 0) != ((L + R) * 0.5f < u->UnitPosition().x);
  if (turn) {
    // CanRotate matters only when a turn is needed; a unit already facing the further bound
    // succeeds without it.
    if (!m->CanRotate) return TaskStatus::Failure;
    if (m->LooksLeft())
      m->ForceFlipToRight();
    else
      m->ForceFlipToLeft();
  }
  c->ResetGoTo();
  c->AddDirection(Flat(m->currentVisualDirection) * 0.0001f);
  return TaskStatus::Success;
}

void Run::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("activate", activate);
}
TaskStatus Run::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  // A missing controller still counts as success, so the branch goes on.
  if (!c) return TaskStatus::Success;
  c->SetRunning(activate);
  // The small step along the facing gives a unit at rest a direction to run in, and hardly bends
  // one that is already moving.
  if (activate) c->AddDirection(c->direction + Flat(Facing(c)) * 0.01f);
  return TaskStatus::Success;
}

void SetMoveDir::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("direction", direction);
}
TaskStatus SetMoveDir::OnUpdate() {
  TaskStatus status = SimpleAction::OnUpdate();
  if (status == TaskStatus::Failure) return status;
  if (BehaviourTreeAIController* c = myController.Get()) {
    c->ResetGoTo();
    c->AddDirection(direction);
  }
  // Overwrites whatever the base update returned short of Failure, so the direction is set in a
  // single update and OnEndOfUpdate receives Success.
  currentTaskStatus = TaskStatus::Success;
  return OnEndOfUpdate(currentTaskStatus);
}

}  // namespace Core::AI
