/*
 * Movement tasks for the behaviour tree: each works out a goal from the target, an ally or the
 * current section, has the section test check or clamp it, and asks the controller to walk there.
 * Goals are fixed points or position targets that are worked out again as the target moves.
 * Updates usually report Running until the task judges the goal reached or refuses it. Some tasks
 * pass through the base update first and hand their status to OnEndOfUpdate, while others decide
 * alone. GoToTheTarget, CircleAround and Dodge need OnAwake first, since it sets their walking
 * speed.
 */
#include "game/ai/WalkingTasks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AggressionTuning.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/TaskSupport.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(GoToTheTarget, "Core.AI.GoToTheTarget");
ENGINE_REGISTER_CLASS(AlignWithTarget, "Core.AI.AlignWithTarget");
ENGINE_REGISTER_CLASS(AlignWithAlly, "Core.AI.AlignWithAlly");
ENGINE_REGISTER_CLASS(KeepOffset, "Core.AI.KeepOffset");
ENGINE_REGISTER_CLASS(CoverAllies, "Core.AI.CoverAllies");
ENGINE_REGISTER_CLASS(CircleAround, "Core.AI.CircleAround");
ENGINE_REGISTER_CLASS(Dodge, "Core.AI.Dodge");
ENGINE_REGISTER_CLASS(GoToAnotherBound, "Core.AI.GoToAnotherBound");
ENGINE_REGISTER_CLASS(ReturnToSection, "Core.AI.ReturnToSection");
ENGINE_REGISTER_CLASS(StayAwayFromAllies, "Core.AI.StayAwayFromAllies");
ENGINE_REGISTER_CLASS(WonderAround, "Core.AI.WonderAround");

using namespace TaskSupport;
using Core::Character::PositionTarget;
using Core::Character::Unit;
using Engine::Vector3;
using TaskStatus = Engine::BT::TaskStatus;

namespace {
const Vector3 kRight{1, 0, 0}, kForward{0, 0, 1};

// Without an enemy or its animator the velocity is zero, so predictions fall back to where the
// target is now.
Vector3 TargetVelocity(const AIInfoGatherer& f) {
  const Unit* e = f.Enemy.Get();
  return e && e->Animator() ? e->Animator()->VelocityVector : Vector3{};
}
// Height is ignored, so a jump or a step in the floor does not change the distance.
float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
/// The clamped point of the position test.
Vector3 Clamped(const AIInfoGatherer& f, Vector3 p) {
  // Only the corrected point matters here. This relies on the section test filling `c` when it
  // refuses the position as well as when it accepts it.
  Vector3 c;
  (void)f.IsPositionWithinCurrentSection(p, c);
  return c;
}
bool Passes(const AIInfoGatherer& f, Vector3 p, Vector3& clamped) { return f.IsPositionWithinCurrentSection(p, clamped); }
}  // namespace

// ---- GoToTheTarget ---------------------------------------------------------------------------

void GoToTheTarget::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("minDistanceSqr", minDistanceSqr);
  v.Field("offset", offset);
  v.Field("noiseStrenght", noiseStrenght);
  v.Field("speedMultipler", speedMultipler);
  v.Field("agressionBoost", agressionBoost);
}
void GoToTheTarget::OnAwake() {
  SimpleAction::OnAwake();
  // Worked out once per awakening and used for each walk after that.
  SpeedMultipler = AggressionTuned(myController.Get(), speedMultipler, agressionBoost);
}
void GoToTheTarget::OnConditionalAbort() {
  // Leaving Running behind makes the next walk request draw a new noise value.
  lastStatus = TaskStatus::Failure;
  SimpleAction::OnConditionalAbort();
}
TaskStatus GoToTheTarget::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  AIInfoGatherer* f = c ? c->InfoGatherer() : nullptr;
  Engine::Transform* t = f ? f->Target.Get() : nullptr;
  if (!u || !t) return lastStatus = TaskStatus::Failure;
  // Measured to the goal last asked for, not to the target itself, and compared as a plain
  // distance: a minDistanceSqr of 0.5 means half a unit.
  if (FlatDistance(u->UnitPosition(), pointer.Value()) <= minDistanceSqr) return lastStatus = TaskStatus::Success;
  // lastRefresh moves along while a walk is active, so a new request is made only after more than
  // half a second without one.
  if (Now() - lastRefresh > 0.5f) {
    // The noise is kept while the task stays Running, so that a repeated request does not shift
    // the goal sideways.
    if (lastStatus != TaskStatus::Running) rand = Engine::Random::Range(-noiseStrenght, noiseStrenght);
    // The goal follows the target; it reads only values copied now and the controller's own unit.
    Engine::Ref<BehaviourTreeAIController> ctl(c);
    const float off = offset, noise = rand;
    pointer = PositionTarget(t, [ctl, off, noise](Engine::Transform* tt) -> Vector3 {
      BehaviourTreeAIController* cc = ctl.Get();
      Unit* uu = UnitOf(cc);
      // Without a unit there is no side to choose, so the target's own position serves.
      if (!uu) return tt->position();
      const Vector3 T = tt->position(), me = uu->UnitPosition(), facing = Facing(cc);
      // The sign tells on which side of the target to stop, measured from a point one facing step
      // away from the unit. With the target at x 10, the unit at 4 facing right, offset 2 and no
      // noise, side is 5; the near goal is then x 8 and the far one x 12.
      const float side = (T.x - me.x) - (off > 0 ? facing.x : -facing.x);
      AIInfoGatherer& facts = *cc->InfoGatherer();
      Vector3 clamped;
      const Vector3 near{T.x - (noise + (side > 0 ? off : -off)), 0, T.z};
      if (Passes(facts, near, clamped)) return near;
      const Vector3 far{T.x - (noise + (side < 0 ? off : -off)), 0, T.z};
      if (Passes(facts, far, clamped)) return far;
      // Neither side lies in the section, so the goal is one facing step from the target, without
      // a section test.
      return T + facing;
    });
    Walk(*c, pointer, 2, SpeedMultipler, true, 0.05f);
  }
  if (c->IsGoToActive()) lastRefresh = Now();
  return lastStatus = TaskStatus::Running;
}

// ---- AlignWithTarget -------------------------------------------------------------------------

void AlignWithTarget::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("errorMargin", errorMargin);
  v.Field("speedMultipler", speedMultipler);
  v.Field("predictionTime", predictionTime);
}
TaskStatus AlignWithTarget::OnUpdate() {
  // The base update can refuse the turn; nothing is asked of the controller in that case.
  TaskStatus gate = SimpleAction::OnUpdate();
  if (gate == TaskStatus::Failure) return gate;
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  AIInfoGatherer* f = c ? c->InfoGatherer() : nullptr;
  Engine::Transform* t = f ? f->Target.Get() : nullptr;
  if (!u || !t) {
    currentTaskStatus = TaskStatus::Failure;
  } else {
    const Unit* e = f->Enemy.Get();
    const float vz = e && e->Animator() ? e->Animator()->VelocityZ : 0;
    const Vector3 me = u->UnitPosition();
    // Keeping the unit's own x makes this a move in depth only. A target at z -4 moving at 2 with
    // a predictionTime of 0.5 gives a goal at z -3.
    const Vector3 goal{me.x, 0, t->position().z + vz * predictionTime};
    // Arrival is judged against the clamped depth, so a target beyond the section still counts as
    // aligned once the unit is at the edge. The y of errorMargin is the depth tolerance.
    if (std::fabs(Clamped(*f, goal).z - me.z) < errorMargin.y) {
      EndWalkArrived(*c);
      currentTaskStatus = TaskStatus::Success;
    } else {
      Walk(*c, goal, 2, speedMultipler, true, 0.3f);
      currentTaskStatus = TaskStatus::Running;
    }
  }
  return OnEndOfUpdate(currentTaskStatus);
}

// ---- AlignWithAlly ---------------------------------------------------------------------------

void AlignWithAlly::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("mode", mode);
}
TaskStatus AlignWithAlly::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  // An ally only makes sense with at least two live enemies, this unit being one of them.
  if (!u || LiveEnemyCount(u) <= 1) return TaskStatus::Failure;
  AIInfoGatherer* f = c->InfoGatherer();
  Unit* ally = FirstAlly(c);
  if (!f->Target.Get() || !ally || !u->MyCharacterMovement() || !u->MyCharacterMovement()->CanWalk)
    return TaskStatus::Failure;
  const Vector3 a = ally->UnitPosition();
  // In the other mode the goal is the view edge on the opposite side from the ally. With edges at
  // -8 and 8, an ally at x 3 sends the unit to -8, and one at -3 or exactly 0 sends it to 8. The
  // depth is the ally's in both modes.
  const float x = mode == Mode::GoToAlly ? a.x : (a.x > CameraX(u) ? CameraLeftX(u) : CameraRightX(u));
  const Vector3 goal = Clamped(*f, {x, 0, a.z});
  // The clamped goal is used for both the walk and the arrival test, so an ally outside the
  // section does not keep the task running forever.
  if (Vector3::Distance(u->UnitPosition(), goal) > 0.75f) {
    Walk(*c, goal, 2, 1, true, 0.3f);
    return TaskStatus::Running;
  }
  EndWalkArrived(*c);
  return TaskStatus::Success;
}

// ---- KeepOffset ------------------------------------------------------------------------------

void KeepOffset::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("offsetBase", offsetBase);
  v.Field("offsetIncreasePerAlly", offsetIncreasePerAlly);
  v.Field("errorMargin", errorMargin);
  v.Field("predictionTime", predictionTime);
  v.Field("prioritizeX", prioritizeX);
  v.Field("allowFurtherSide", allowFurtherSide);
  v.Field("speedMultipler", speedMultipler);
  v.Field("statusOnPosReached", statusOnPosReached);
  v.Field("statusOnFailToReachPos", statusOnFailToReachPos);
}
TaskStatus KeepOffset::OnUpdate() {
  TaskStatus gate = SimpleAction::OnUpdate();
  if (gate == TaskStatus::Failure) return gate;
  currentTaskStatus = [&] {
    BehaviourTreeAIController* c = myController.Get();
    Unit* u = UnitOf(c);
    AIInfoGatherer* f = c ? c->InfoGatherer() : nullptr;
    Engine::Transform* t = f ? f->Target.Get() : nullptr;
    if (!u || !t) return statusOnFailToReachPos;
    const Vector3 T = t->position(), V = TargetVelocity(*f), me = u->UnitPosition();
    const float n = static_cast<float>(f->AlliesNearbyTarget);
    // More allies near the target push the unit further out: a base of 2 with 0.5 per ally and
    // three allies gives 3.5.
    const float offX = offsetBase.x + offsetIncreasePerAlly.x * n;
    const float offZ = offsetBase.y + offsetIncreasePerAlly.y * n;
    // The predicted separation decides the side, so a target about to pass the unit already
    // switches it.
    const float px = f->DistanceToTarget.x + V.x * predictionTime;
    const float pz = f->DistanceToTarget.z + V.z * predictionTime;
    const float depth = T.z + (pz > 0 ? -offZ : offZ);
    // The unit stays on the side it is on: with the target at x 10 and offX 3, a positive px gives
    // x 7, otherwise x 13.
    Vector3 g{T.x + (px > 0 ? -offX : offX), 0, depth};
    // While x is still outside its margin the unit holds its own depth, closing sideways first and
    // in depth afterwards.
    if (prioritizeX && std::fabs(g.x - me.x) > errorMargin.x) g.z = me.z;
    // Tested before the section check, so a unit already in place reports success even if the
    // section would refuse the spot.
    if (std::fabs(g.x - me.x) < errorMargin.x && std::fabs(g.z - me.z) < errorMargin.y) {
      c->ResetGoTo();
      c->AddDirection({0, 0}, true);
      return statusOnPosReached;
    }
    Vector3 clamped;
    // The test uses the final depth even if g.z was replaced above, so the unit does not start
    // sideways toward a spot it could not take up in the end.
    if (!Passes(*f, {g.x, 0, depth}, clamped)) {
      if (!allowFurtherSide || !Passes(*f, {T.x + (px < 0 ? -offX : offX), 0, depth}, clamped))
        return statusOnFailToReachPos;
      // Reached only when the opposite side was allowed and passed. Its clamped point replaces the
      // goal whole, including a depth held back by prioritizeX.
      g = clamped;
    }
    if (f->Target.Get())
      Walk(*c, g, 2, speedMultipler, true, 0.3f);
    else
      c->ResetGoTo();
    return TaskStatus::Running;
  }();
  return OnEndOfUpdate(currentTaskStatus);
}

// ---- CoverAllies -----------------------------------------------------------------------------

void CoverAllies::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("offset", offset);
  v.Field("tolerance", tolerance);
}
TaskStatus CoverAllies::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  if (!u || LiveEnemyCount(u) <= 1) return TaskStatus::Failure;
  AIInfoGatherer* f = c->InfoGatherer();
  Engine::Transform* t = f->Target.Get();
  Unit* ally = FirstAlly(c);
  if (!t || !ally) return TaskStatus::Failure;
  const Vector3 a = ally->UnitPosition(), T = t->position();
  const float D = Vector3::Distance(a, T);
  // An ally this close leaves no room to stand between it and the target. For an offset above -1
  // the test also keeps D from being zero in the division below.
  if (D < offset + 1) return TaskStatus::Failure;
  // The goal lies on the line from ally to target, `offset` away from the ally: ally at x 0,
  // target at x 10 and offset 2 give x 2.
  const Vector3 goal = Clamped(*f, a + (T - a) / D * offset);
  const Vector3 me = u->UnitPosition();
  if (std::fabs(goal.x - me.x) < tolerance.x && std::fabs(goal.z - me.z) < tolerance.y) {
    EndWalkArrived(*c);
    return TaskStatus::Success;
  }
  Walk(*c, goal, 2, 1, true, 0.3f);
  return TaskStatus::Running;
}

// ---- CircleAround ----------------------------------------------------------------------------

void CircleAround::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("startPointMode", startPointMode);
  v.Field("radius", radius);
  v.Field("radiusIncreasePerAlly", radiusIncreasePerAlly);
  v.Field("tolerance", tolerance);
  v.Field("moveRadianStep", moveRadianStep);
  v.Field("checAccessibleRadianStep", checAccessibleRadianStep);
  v.Field("speedMultipler", speedMultipler);
  v.Field("agressionBoost", agressionBoost);
}
void CircleAround::OnAwake() {
  SimpleAction::OnAwake();
  SpeedMultipler = AggressionTuned(myController.Get(), speedMultipler, agressionBoost);
}
TaskStatus CircleAround::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  AIInfoGatherer* f = c ? c->InfoGatherer() : nullptr;
  Engine::Transform* t = f ? f->Target.Get() : nullptr;
  if (!t) return TaskStatus::Failure;
  // A radius of 4 with 0.5 per ally and two allies gives 5.
  const float R = radius + radiusIncreasePerAlly * static_cast<float>(f->AlliesNearbyTarget);
  const float now = Now();
  // The time is stamped on each update that finds a target, so a gap above 0.3 seconds means the
  // task was not running and the direction is chosen anew.
  const bool fresh = now - cashedDir.time > 0.3f;
  const float step = fresh ? checAccessibleRadianStep : moveRadianStep;
  const Vector3 T = t->position();
  // The minus sign turns the arm so that it points from the target back to the unit. It is
  // shortened by the tolerance, so the points tested below lie a little inside the circle that is
  // walked.
  const Vector3 v = -Normalised(f->DistanceToTarget) * (R - tolerance);
  const Vector3 pCW = T + TurnAboutUp(v, step), pCCW = T + TurnAboutUp(v, -step);
  if (fresh) {
    Direction mode = startPointMode;
    if (mode == Direction::Random)
      mode = Engine::Random::Value() < 0.5f ? Direction::PreferClockWise : Direction::PreferCounterClockWise;
    cashedDir.direction = mode;
  }
  // Stamped before the section tests, so a refused update also counts as recent and a quick retry
  // keeps its direction.
  cashedDir.time = now;
  Vector3 clamped;
  // Forced directions fail when their side is refused. Preferred ones try the other side and store
  // the switch, so the next update goes on that way instead of turning back. A side that passes
  // leaves its point in `clamped`, which the final offset needs.
  switch (cashedDir.direction) {
    case Direction::ForceClockWise:
      if (!Passes(*f, pCW, clamped)) return TaskStatus::Failure;
      break;
    case Direction::ForceCounterClockWise:
      if (!Passes(*f, pCCW, clamped)) return TaskStatus::Failure;
      break;
    case Direction::PreferClockWise:
    case Direction::Random:
      if (!Passes(*f, pCW, clamped)) {
        if (!Passes(*f, pCCW, clamped)) return TaskStatus::Failure;
        cashedDir.direction = Direction::PreferCounterClockWise;
      }
      break;
    case Direction::PreferCounterClockWise:
      if (!Passes(*f, pCCW, clamped)) {
        if (!Passes(*f, pCW, clamped)) return TaskStatus::Failure;
        cashedDir.direction = Direction::PreferClockWise;
      }
      break;
  }
  // Scaling back to R puts the goal on the full circle: with R 5 and tolerance 0.5 the test was
  // made at 4.5, the walk goes to 5.
  const Vector3 finalOffset = Normalised(clamped - T) * R;
  Engine::Ref<BehaviourTreeAIController> ctl(c);
  Walk(*c,
       PositionTarget(t,
                      [ctl, finalOffset](Engine::Transform* tt) -> Vector3 {
                        // The offset is fixed, but the target's position is read again and the sum
                        // clamped again on each evaluation, so the goal moves with the target. If
                        // the controller is gone, the raw point is returned.
                        BehaviourTreeAIController* cc = ctl.Get();
                        const Vector3 p = tt->position() + finalOffset;
                        return cc ? Clamped(*cc->InfoGatherer(), p) : p;
                      }),
       2, SpeedMultipler, false, 0.3f);
  // Circling has no end of its own: the task returns Running or Failure, never Success, and the
  // walk is asked not to stop at each goal so that the steps join up.
  return TaskStatus::Running;
}

// ---- Dodge -----------------------------------------------------------------------------------

void Dodge::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("safeDistanceZ", safeDistanceZ);
  v.Field("speedMultipler", speedMultipler);
  v.Field("agressionBoost", agressionBoost);
  v.Field("returnIfSafe", returnIfSafe);
  v.Field("returnIfUnsafe", returnIfUnsafe);
  v.Field("returnIfcantDodge", returnIfcantDodge);
}
void Dodge::OnAwake() {
  SimpleAction::OnAwake();
  SpeedMultipler = AggressionTuned(myController.Get(), speedMultipler, agressionBoost);
}
TaskStatus Dodge::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  AIInfoGatherer* f = c ? c->InfoGatherer() : nullptr;
  Engine::Transform* t = f ? f->Target.Get() : nullptr;
  if (!u || !t) return TaskStatus::Failure;
  const float a = t->position().z, b = u->UnitPosition().z, D = safeDistanceZ;
  // Only depth counts as distance here; a gap larger than D needs no move.
  if (std::fabs(a - b) > D) return returnIfSafe;
  // Move away in depth from the target: target at -3, unit at -4 and D 2 give side -1 and a goal
  // at -5.
  float side = a > b ? -1.f : 1.f;
  // Stay inside the stage's depth band (-10 to 0 by default).
  const auto [near, far] = f->depthBand;
  // With the band -10 to 0 and D 2, a target at -1 would put the goal at 1, so the side flips and
  // the goal becomes -3. The near-edge test comes last and wins if the band is too narrow for
  // both.
  if (side == 1 && a > far - D) side = -1;
  if (a < near + D) side = 1;
  const Vector3 q{u->UnitPosition().x, 0, a + side * D};
  Vector3 clamped;
  if (!Passes(*f, q, clamped)) return returnIfcantDodge;
  // The probe lies 0.66 past the goal and accepts floor within 0.33, so the floor has to go on at
  // least 0.33 behind the goal; a spot right at a ledge or wall is refused.
  if (!IsOnNavMesh(u, q + Vector3{0, 0, 0.66f * side}, 0.33f)) return returnIfcantDodge;
  // Being within one unit of the clamped goal counts as safe, even if the depth gap is not above
  // D.
  if (Vector3::Distance(u->UnitPosition(), clamped) < 1) {
    EndWalkArrived(*c);
    return returnIfSafe;
  }
  Walk(*c, clamped, 2, SpeedMultipler, true, 0.3f);
  // Returned while the walk is still under way.
  return returnIfUnsafe;
}

// ---- GoToAnotherBound ------------------------------------------------------------------------

void GoToAnotherBound::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("minDistance", minDistance);
  v.Field("boundType", boundType);
  v.Field("ReturnIfReached", ReturnIfReached);
}
TaskStatus GoToAnotherBound::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  AIInfoGatherer* f = c ? c->InfoGatherer() : nullptr;
  Engine::Transform* t = f ? f->Target.Get() : nullptr;
  // Having no target is answered in the same way as having arrived.
  if (!u || !t) return ReturnIfReached;
  const auto [L, R] = f->currentSection;
  const Vector3 me = u->UnitPosition();
  // In a section from 0 to 20 with minDistance 2, the goal is x 18 for the right bound and x 2 for
  // the left one.
  const float x = boundType == GameBound::BoundType::Right ? R - minDistance : L + minDistance;
  const float r = Engine::Random::Range(-2.f, 5.f);
  // A positive r leads away from the target's depth and a negative one toward it. As r runs from
  // -2 to 5, moving away is the more likely.
  const float z = t->position().z > me.z ? me.z - r : me.z + r;
  const Vector3 goal = Clamped(*f, {x, 0, z});
  // Only x decides arrival, so the depth drawn anew on each update does not enter the test.
  if (std::fabs(goal.x - me.x) < minDistance) return ReturnIfReached;
  // The refresh time follows an active walk, so the newly drawn goal is used only after more than
  // half a second without one.
  if (Now() - lastRefresh > 0.5f) Walk(*c, goal, 2, 1, false, 0.3f);
  if (c->IsGoToActive()) lastRefresh = Now();
  return TaskStatus::Running;
}

// ---- ReturnToSection -------------------------------------------------------------------------

void ReturnToSection::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("status", status);
  v.Field("offset", offset);
  v.Field("edgeCaseOffset", edgeCaseOffset);
}
TaskStatus ReturnToSection::OnUpdate() {
  TaskStatus gate = SimpleAction::OnUpdate();
  if (gate == TaskStatus::Failure) return gate;
  BehaviourTreeAIController* c = myController.Get();
  Unit* u = UnitOf(c);
  if (!u) return status;
  AIInfoGatherer* f = c->InfoGatherer();
  const Vector3 me = u->UnitPosition();
  Vector3 clamped;
  // Already inside the section, so there is nothing to return from and the task fails; this also
  // replaces a Success left by the walk's callback.
  if (Passes(*f, me, clamped)) return status = TaskStatus::Failure;
  const int64_t frame = Frame();
  if (status == TaskStatus::Running) {
    // A running return is looked at only on frames divisible by 8.
    if (frame % 8 != 0) return TaskStatus::Running;
    // Still Running although the walk is over means the completion callback did not report it, so
    // the return counts as failed and may be asked again below.
    if (!c->IsGoToActive()) status = TaskStatus::Failure;
  }
  const auto [L, R] = f->currentSection;
  const bool grounded = u->MyCharacterMovement() && u->MyCharacterMovement()->Grounded();
  // A new walk needs a unit on the ground and a section wider than 1. An active walk is replaced
  // only on frames divisible by 64.
  if (!(grounded && (!c->IsGoToActive() || frame % 64 == 0) && std::fabs(R - L) > 1)) return status;
  // Enemies waiting for a delayed spawn count here too, so the edge case starts only when two or
  // fewer remain in all.
  const float m = NumberOfEnemiesAlive(u) <= 2 ? edgeCaseOffset : offset;
  // The margin widens the section: with bounds 0 and 20 and a margin of 2, a unit at x 30 heads
  // for 22. std::clamp needs its lower limit not above the upper, so a negative margin must not
  // exceed half the section's width.
  Vector3 goal{std::clamp(me.x, L - m, R + m), me.y, std::clamp(me.z, f->depthBand.first, f->depthBand.second)};
  // If the goal is off the walkable floor, the first player's position replaces it; without a
  // player the goal stays as it was.
  if (!IsOnNavMesh(u, goal, 0.1f))
    if (Unit* p = FirstPlayer(u)) goal = p->UnitPosition();
  if (std::fabs(goal.x - me.x) < 1) return status;
  // The walk may outlive this task, so its callback holds a weak pointer and changes the status
  // only if the task still exists.
  std::weak_ptr<ReturnToSection*> self = self_;
  Walk(*c, goal, 2, 1, true, 0.3f, {[self](bool) {
         if (auto s = self.lock()) (*s)->status = TaskStatus::Success;
       }});
  return status = TaskStatus::Running;
}

// ---- StayAwayFromAllies ----------------------------------------------------------------------

void StayAwayFromAllies::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("step", step);
  v.Field("tresshold", tresshold);
}
TaskStatus StayAwayFromAllies::OnUpdate() {
  TaskStatus gate = SimpleAction::OnUpdate();
  if (gate == TaskStatus::Failure) return gate;
  // Between refreshes the last status is repeated, which the walk's callback may have changed in
  // the meantime.
  if (Now() - lastRefresh < 0.3f) return OnEndOfUpdate(currentTaskStatus);
  lastRefresh = Now();
  currentTaskStatus = [&] {
    BehaviourTreeAIController* c = myController.Get();
    Unit* u = UnitOf(c);
    AIInfoGatherer* f = c ? c->InfoGatherer() : nullptr;
    if (!u || !f->Target.Get()) return TaskStatus::Failure;
    const Vector3 M = u->UnitPosition();
    // The unit's own spot comes first, followed by one step along each axis; the comparisons below
    // depend on this order.
    const Vector3 all[] = {M, M + kForward * step, M - kRight * step, M - kForward * step, M + kRight * step};
    std::vector<Vector3> kept;
    Vector3 clamped;
    for (const Vector3& p : all)
      if (Passes(*f, p, clamped)) kept.push_back(p);
    if (kept.empty()) return TaskStatus::Failure;
    std::vector<float> score(kept.size(), 0.f);
    for (Unit* ally : Allies(c)) {
      const Vector3 a = ally->UnitPosition();
      // Allies more than two steps away on either axis are ignored: with a step of 2, one that is
      // 5 away in x has no influence.
      if (std::fabs(a.x - M.x) > 2 * step || std::fabs(a.z - M.z) > 2 * step) continue;
      // Each nearby ally adds its distance along x plus that along z, so a higher score means more
      // room. With the unit at 0, step 2 and an ally at x 1, staying scores 1, stepping left 3 and
      // stepping right 1.
      for (size_t i = 0; i < kept.size(); ++i) score[i] += std::fabs(a.x - kept[i].x) + std::fabs(a.z - kept[i].z);
    }
    size_t best = 0;
    // The strict comparison lets the earlier candidate win a tie, so the unit's own spot, if kept,
    // wins over an equal one.
    for (size_t i = 0; i < kept.size(); ++i)
      if (score[i] > 0 && score[i] > score[best]) best = i;
    // kept[0] is the unit's own spot only if the section accepted it. In that case a move has to
    // gain at least `tresshold` over staying; a unit whose own spot was refused moves without that
    // condition.
    if ((kept[0] - M).sqrMagnitude() < 1e-10f && score[best] < score[0] + tresshold) return TaskStatus::Failure;
    // Held weakly because the controller may call back after the task has been destroyed.
    std::weak_ptr<StayAwayFromAllies*> self = self_;
    Walk(*c, kept[best], 2, 1, true, 0.3f, {[self](bool arrived) {
           if (auto s = self.lock()) (*s)->currentTaskStatus = arrived ? TaskStatus::Success : TaskStatus::Running;
         }});
    // A goal within 0.35 of the unit counts as reached at once.
    return Vector3::Distance(kept[best], M) > 0.35f ? TaskStatus::Running : TaskStatus::Success;
  }();
  return OnEndOfUpdate(currentTaskStatus);
}

// ---- WonderAround ----------------------------------------------------------------------------

void WonderAround::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("randomizeStrenght", randomizeStrenght);
}
TaskStatus WonderAround::OnUpdate() {
  TaskStatus gate = SimpleAction::OnUpdate();
  if (gate == TaskStatus::Failure) return gate;
  currentTaskStatus = [&] {
    BehaviourTreeAIController* c = myController.Get();
    Unit* u = UnitOf(c);
    if (!u) return TaskStatus::Failure;
    AIInfoGatherer* f = c->InfoGatherer();
    // lastRefresh is stamped on each running update, so a route is kept while the task runs and
    // drawn anew after a break of more than half a second.
    if (Now() - lastRefresh > 0.5f) {
      Engine::Transform* t = f->Target.Get();
      if (!t) return TaskStatus::Failure;
      const Vector3 S = f->DistanceToTarget.x > 0 ? kRight : -kRight;
      const float k = randomizeStrenght;
      const float r1 = Engine::Random::Range(-k, k), r2 = Engine::Random::Range(-k, k);
      const float r3 = Engine::Random::Range(-k, k), r4 = Engine::Random::Range(-k, k);
      // The last point lies five units beyond the target as seen from the unit: unit at x 0 and
      // target at x 6 give 11, before the random shift of up to k on each axis.
      const Vector3 P3 = (u->UnitPosition() + f->DistanceToTarget) + S * 5 + kRight * r1 + kForward * r2;
      const Vector3 T = t->position();
      // Pass the target on the roomier side in depth: a target at z -2 is passed around z -7, one
      // at -8 around -3.
      const float w = T.z > -5 ? -5.f : 5.f;
      const Vector3 B = T + kForward * w + kRight * r3 + kForward * r4;
      // The route runs past the target in three clamped points. For the target at x 6 and no
      // random shift they are x 3.5, 8.5 and 11.
      currentPoints = {Clamped(*f, B - S * 2.5f), Clamped(*f, B + S * 2.5f), Clamped(*f, P3)};
      // Dropping the old walk lets the first point of the new route start in this same update.
      c->ResetGoTo();
    }
    // The next point is taken only when no walk is active, and it leaves the queue before its walk
    // starts, so each is visited at most once.
    if (!c->IsGoToActive() && !currentPoints.empty()) {
      const Vector3 next = currentPoints.front();
      currentPoints.pop_front();
      Walk(*c, next, 5, 1, false, 0.3f);
    }
    // The used-up route ends in Failure; this task has no Success of its own. lastRefresh is left
    // as it was, so the pause before a new route counts from the last running update.
    if (!c->IsGoToActive() && currentPoints.empty()) return TaskStatus::Failure;
    lastRefresh = Now();
    return TaskStatus::Running;
  }();
  return OnEndOfUpdate(currentTaskStatus);
}

}  // namespace Core::AI
