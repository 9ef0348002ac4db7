/*
 * Runs a unit from a prioritised list of timed actions. Init must come first, as it creates the
 * gatherer and the idle action; Evaluate then refreshes the facts, ends or repeats the current
 * action and, when none is left, starts the next. Actions steer the unit through the helpers here,
 * which turn wishes into moves, directions and walks on the controller. The tests among them
 * mostly read facts from the gatherer's last turn, so those can be a few frames old.
 */
#include "game/ai/AIv2.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/ai/ICharacterRoster.h"
#include "game/ai/SimpleAIController.h"
#include "game/ai/WorldState.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"

namespace Core {

ENGINE_REGISTER_CLASS(AIv2, "Core.AIv2");

using Core::Character::MoveType;
using Core::Character::Unit;

namespace {
float Now() { return Engine::Time::time(); }

// One clock per world. Starting at minus infinity lets the first gatherer refresh at once,
// whatever the time is.
struct GathererClock {
  float lastTrigTime = -std::numeric_limits<float>::infinity();
};

}  // namespace

// ---- AIAction ----------------------------------------------------------------------------

AIv2::AIAction::AIAction(Test shouldDo, Step doStep, Test endCondition, Step endAction, float duration_,
                         std::string name)
    : Do(std::move(doStep)), EndAction(std::move(endAction)), duration(duration_) {
  // The cast matters because toupper is undefined for negative char values other than EOF.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Name = std::move(name);
  // The cool-down is checked first, so the caller's test does not run while it lasts. Both
  // wrappers capture this, so an action has to stay at its address, which is why copying is
  // deleted.
  ShouldDo = [this, shouldDo = std::move(shouldDo)] { return Now() > lastInvokeTime + duration && shouldDo(); };
  // Time runs from the start of the action: with duration 0.5 and a start at 10, it ends at the
  // latest on the first check after 10.5. The caller's test runs first, even when time is up.
  EndCondition = [this, endCondition = std::move(endCondition)] {
    return endCondition() || lastInvokeTime + duration < Now();
  };
}

std::string AIv2::AIAction::ToString() const { return Name + "  Core.AIv2+AIAction"; }

// ---- InfoGatgerer ------------------------------------------------------------------------

float& AIv2::InfoGatgerer::lastTrigTime(const Engine::Component* near) {
  return AI::WorldState<GathererClock>(near).lastTrigTime;
}

AIv2::InfoGatgerer::InfoGatgerer(Unit* u) : unit_(u) {
  // The unit must have enemy stats; its base aggression is read once.
  if (u)
    if (auto* s = dynamic_cast<Core::Character::EnemyCharacterStats*>(u->MyStats())) Agression = s->aggression;
  if (u && u->MyStats()) lastCheckHP = u->MyStats()->hp;
}

// Turns are kept by time, with half a frame of tolerance. At 0.02 per frame and a refresh at 1.00,
// others in that frame are below 1.01 and hold back; one of them goes at 1.02. If nobody does, the
// waiting ones are released at 1.02 + 0.02, or here already once the clock passes 1.03.
void AIv2::InfoGatgerer::Gather() {
  Unit* u = unit_.Get();
  if (!u) return;
  const float now = Now();
  const float dt = Engine::Time::deltaTime();
  // A reference into the world's state, so assigning it below claims the turn for all gatherers.
  float& T = lastTrigTime(u);
  if (waitForOtherGatherersBeforeNextTirgger) {
    if (now > T + 1.5f * dt) waitForOtherGatherersBeforeNextTirgger = false;
    return;
  }
  if (now < T + 0.5f * dt) return;
  waitForOtherGatherersBeforeNextTirgger = true;
  T = now;

  const Engine::Vector3 me = u->transform()->position();
  // Target choice.
  if (auto* roster = Engine::ServiceRegistry::Find<AI::ICharacterRoster>(u)) {
    std::vector<Unit*> players = roster->Players();
    if (!players.empty()) {
      // Without a target the distance stays infinite, so the first other player in the list
      // replaces the front one chosen here.
      float distance = std::numeric_limits<float>::infinity();
      if (Engine::Transform* t = target_.Get())
        distance = Engine::Vector3::Distance(t->position(), me);
      else if (players.front())
        target_ = players.front()->transform();
      if (Engine::Transform* t = target_.Get()) DistanceToTarget = t->position() - me;
      for (Unit* p : players) {
        if (!p || p->transform() == target_.Get()) continue;
        const Engine::Vector3 d = p->transform()->position() - me;
        // Another player must be more than 5 nearer, which keeps the target steady. With the
        // target 12 away, a player at 6 takes over and one at 8 does not.
        if (d.magnitude() < distance - 5) {
          target_ = p->transform();
          DistanceToTarget = d;
          break;
        }
      }
    }
  }
  // The playing section's bounds, a unit inside each.
  if (auto* bounds = Engine::ServiceRegistry::Find<Core::Character::IStageBounds>(u))
    currentSection = {-bounds->LeftDistance({0, 0, 0}) + 1, bounds->RightDistance({0, 0, 0}) - 1};
  // Recent damage.
  if (auto* s = u->MyStats()) {
    // Any change of hp, a gain too, holds the flag for 2 seconds. The old value must be compared
    // before it is overwritten below.
    if (s->hp != lastCheckHP) lastCheckHPTimer = now + 2;
    TookDamageRecently = now < lastCheckHPTimer;
    lastCheckHP = s->hp;
  }
  // Allies between this unit and the target, on its side.
  AlliesNearbyTarget = 0;
  if (Engine::Transform* t = target_.Get()) {
    const Engine::Vector3 tp = t->position();
    // Squared lengths on both sides of the comparison below, which gives the same order without a
    // root.
    const float r = (tp - me).sqrMagnitude();
    if (auto* team = u->MyTeam())
      for (Core::Character::IUnit* ally : team->GetTeamAllies()) {
        if (!ally || ally == u) continue;
        const Engine::Vector3 a = ally->UnitPosition();
        // A positive product means both stand on the same side of the target. Target at 0, this
        // unit at 5: an ally at 3 counts, one at -3 does not.
        if ((me.x - tp.x) * (a.x - tp.x) > 0 && (tp - a).sqrMagnitude() < r) ++AlliesNearbyTarget;
      }
  }
}

// ---- AIv2 ------------------------------------------------------------------------------

void AIv2::Init(SimpleAIController* controller) {
  aIController = controller;
  unit = controller ? dynamic_cast<Unit*>(controller->Unit()) : nullptr;
  info = std::make_unique<InfoGatgerer>(unit.Get());
  // The idle action does nothing and its end test never holds, so it ends through its duration of
  // 0.5 alone.
  nullAction = std::make_unique<AIAction>([] { return true; }, [] {}, [] { return false; }, [] {}, 0.5f);
  // A pointer kept from an earlier Init could refer to the idle action just replaced, so it is
  // cleared.
  currenAction = nullptr;
}

// The body runs before the start time is stored, so during this first call TimeSinceHappened still
// measures from the previous start.
void AIv2::StartAction(AIAction* action) {
  currenAction = action;
  action->Do();
  action->lastInvokeTime = Now();
  info->LastActionTime = Now();
}

void AIv2::Evaluate() {
  if (!info || !unit) return;
  // Runs on every call, before the early returns, so this gatherer does not miss its turn.
  info->Gather();
  const float now = Now();
  // For 0.15 seconds after a start nothing is repeated, ended or started.
  if (now - info->LastActionTime < 0.15f) return;
  if (currenAction) {
    if (currenAction->EndCondition()) {
      AIAction* ended = currenAction;
      // Cleared before the end step, so that step sees no current action. The code then falls
      // through and may start the next one in the same call.
      currenAction = nullptr;
      ended->EndAction();
    } else if (now - currenAction->lastInvokeTime > 0.1f) {
      currenAction->Do();
    }
  }
  // Losing the target blocks new starts, while a running action goes on until its end test holds.
  if (currenAction || !info->Target()) return;
  // List order is priority: the first action that is ready wins. If none is, the idle action
  // delays the next look at the list by its duration.
  for (auto& a : actions)
    if (a->ShouldDo()) {
      StartAction(a.get());
      return;
    }
  StartAction(nullAction.get());
}

bool AIv2::AttackStarted() const {
  Unit* u = unit.Get();
  auto* combat = u ? u->MyCombat() : nullptr;
  auto* dealer = combat ? combat->MyAttackDealer() : nullptr;
  return dealer && dealer->AttackConfig() != nullptr;
}

// Compares squared speed, so the threshold is about 0.55 units per second.
bool AIv2::IsMoving() const {
  Unit* u = unit.Get();
  auto* cc = u ? u->MyCharacterController() : nullptr;
  return cc && cc->velocity().sqrMagnitude() > 0.3f;
}

// Looks at the requested direction, so it can hold while the body stands still.
bool AIv2::TriesMoving() const {
  return aIController && (aIController->direction.x != 0 || aIController->direction.y != 0);
}

bool AIv2::LooksAtTarget() const {
  Unit* u = unit.Get();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  // Equal signs mean the unit faces the target: -3 and -1 give 3. A product of 0, with the target
  // at the same x, counts as facing it.
  return m && info && info->DistanceToTarget.x * m->currentVisualDirection.x >= 0;
}

// Measured from the action's last start. An action not started yet has -1111 as its time, so
// ordinary windows give false.
bool AIv2::ActionHappened(const AIAction* action, float seconds) const {
  return action && Now() - action->lastInvokeTime < seconds;
}

// A null action gives 0, which reads as just happened; one not started yet gives more than 1111.
float AIv2::TimeSinceHappened(const AIAction* action) const { return action ? Now() - action->lastInvokeTime : 0; }

void AIv2::Attack(MoveType moveType) {
  if (aIController) aIController->AddMove(moveType, true);
}
void AIv2::AttackA() { Attack(MoveType::A); }
void AIv2::AttackB() { Attack(MoveType::B); }
void AIv2::Block() { Attack(MoveType::Block); }
void AIv2::Taunt() { Attack(MoveType::Taunt); }
void AIv2::Jump() {
  if (aIController) aIController->AddMove(MoveType::Jump, false);
}

void AIv2::MoveDir(Engine::Vector2 direction) {
  if (aIController) aIController->AddDirection(direction);
}

void AIv2::Rotate() {
  Unit* u = unit.Get();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  if (!m || !m->CanRotate) return;
  // The zero direction goes out before the flip, so the last direction sent from here does not ask
  // for movement.
  MoveDir(Engine::Vector2::zero());
  if (m->currentVisualDirection.x > 0)
    m->ForceFlipToLeft();
  else
    m->ForceFlipToRight();
}

// Needs info to be set; both walking helpers make sure of that by asking for a target first. With
// the stage edges 12 to each side of x 0, the section is -11 to 11.
float AIv2::ClampToSection(float x) const {
  const auto [left, right] = info->currentSection;
  if (x < left) return left;
  if (x > right) return right;
  return x;
}

namespace {
// A walk goal that follows the target and, once it is gone, stays where it last was. The
// pointer follows the walker itself, which lives as long as its walk.
Core::Character::PositionTarget FollowOr(Engine::Transform* walker, Engine::Ref<Engine::Transform> target,
                                         std::function<Engine::Vector3(Engine::Vector3)> goalOf,
                                         Engine::Vector3 fallback) {
  // Shared rather than captured by value, so copies of the callback agree on the last goal.
  auto last = std::make_shared<Engine::Vector3>(fallback);
  return Core::Character::PositionTarget(
      walker,
      [target, goalOf = std::move(goalOf), last](Engine::Transform*) {
        if (Engine::Transform* t = target.Get()) *last = goalOf(t->position());
        return *last;
      },
      fallback);
}
}  // namespace

void AIv2::KeepOffset(Engine::Vector2 offset, Engine::Vector2 errorMargin) {
  Engine::Transform* target = info ? info->Target() : nullptr;
  if (!target || !aIController) return;
  const Engine::Vector3 d = info->DistanceToTarget;
  Engine::Vector3 o{0, 0, 0};
  // Each axis is decided alone: beyond offset plus margin the offset applies, otherwise the goal
  // is the target's own coordinate. With offset x -2, margin 0.5 and the target 5 to the right,
  // the goal is 2 left of the target, on the unit's side; a positive offset puts it on the far
  // side.
  if (std::fabs(d.z) > std::fabs(offset.y) + errorMargin.y) o.z = d.z < 0 ? -offset.y : offset.y;
  if (std::fabs(d.x) > std::fabs(offset.x) + errorMargin.x) o.x = d.x < 0 ? -offset.x : offset.x;
  // The offset is fixed when the walk is ordered, but the clamp runs again each time the goal is
  // computed, with the section known then.
  auto goal = [this, o](Engine::Vector3 tp) {
    Engine::Vector3 g = tp + o;
    g.x = ClampToSection(g.x);
    return g;
  };
  const Engine::Vector3 first = goal(target->position());
  aIController->GoToPosition(FollowOr(aIController->transform(), target, goal, first), false, true, 2, 1, false,
                             0.3f);
}

void AIv2::MoveToTarget() {
  Engine::Transform* target = info ? info->Target() : nullptr;
  Unit* u = unit.Get();
  if (!aIController || aIController->ControllerBlocked() || !target || !u) return;
  // Drawn once per walk, so the goal does not jitter while the target is followed.
  const float r = Engine::Random::Range(-0.8f, 0.8f);
  auto* m = u->MyCharacterMovement();
  Engine::Transform* self = aIController->transform();
  auto goal = [this, r, m, self](Engine::Vector3 tp) {
    const float facing = m ? m->currentVisualDirection.x : 1.f;
    // Stops 0.2 to 1.8 short of the target. From x 0, facing 1, target at 5 and r 0.3: 4 is
    // positive, s is 1.3 and the goal is 3.7. Subtracting the facing moves the switch: a target
    // 0.5 ahead gives -0.5, so the goal lies beyond it.
    const float s = tp.x - self->position().x - facing > 0 ? r + 1 : r - 1;
    Engine::Vector3 g = tp - Engine::Vector3{s, 0, 0};
    g.x = ClampToSection(g.x);
    return g;
  };
  // Without the target the unit's own place is the goal.
  Core::Character::PositionTarget p(
      self,
      [target = Engine::Ref<Engine::Transform>(target), goal, self](Engine::Transform*) {
        if (Engine::Transform* t = target.Get()) return goal(t->position());
        return self->position();
      },
      goal(target->position()));
  aIController->GoToPosition(std::move(p), false, true, 2, 1, false, 0.3f);
}

// Half-widths of a box around the target, edges excluded. Until a target is known the distance is
// 1e7, so normal sizes fail.
bool AIv2::IsInNearTarget(float x, float z) const {
  return info && std::fabs(info->DistanceToTarget.z) < z && std::fabs(info->DistanceToTarget.x) < x;
}

// Both ends are exclusive, and the side of the target does not matter.
bool AIv2::IsInX(float min, float max) const {
  if (!info) return false;
  const float dx = std::fabs(info->DistanceToTarget.x);
  return min < dx && dx < max;
}

float AIv2::DistanceToBounds() const {
  Unit* u = unit.Get();
  if (!u || !info) return 0;
  const float x = u->transform()->position().x;
  // Distance to the nearer end of the section. For -11 to 11, x 8 gives 3; outside at 13 it gives
  // 2, not a negative value.
  return std::min(std::fabs(x - info->currentSection.first), std::fabs(info->currentSection.second - x));
}

}  // namespace Core
