/*
 * Helpers that lead from a controller or a component to the facts a tree task needs, and that
 * start or end a walk. A controller leads to its unit, the unit to its movement and team, and a
 * component to the roster, path and camera services through the service registry. Where a link in
 * such a chain is absent, the helper gives a neutral answer such as null, zero, false or an empty
 * list, so a task can test the result instead of each step. No state is kept here; walk state
 * belongs to the controller.
 */
#include "game/ai/TaskSupport.h"

#include <cmath>

#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/ICharacterRoster.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/Team.h"
#include "game/stage/CameraMovement.h"
#include "game/character/Unit.h"

namespace Core::AI::TaskSupport {

using Core::Character::Unit;

float Now() { return Engine::Time::time(); }
int64_t Frame() { return static_cast<int64_t>(Engine::Time::frameCount()); }

Unit* UnitOf(const BehaviourTreeAIController* c) { return c ? dynamic_cast<Unit*>(c->Unit()) : nullptr; }

Core::Character::CharacterMovement* MovementOf(const BehaviourTreeAIController* c) {
  Unit* u = UnitOf(c);
  return u ? u->MyCharacterMovement() : nullptr;
}

Engine::Vector3 Facing(const BehaviourTreeAIController* c) {
  auto* m = MovementOf(c);
  // With no movement component the unit counts as looking right, so callers still get a direction
  // of length 1 rather than a zero vector.
  return m ? m->currentVisualDirection : Engine::Vector3{1, 0, 0};
}

std::vector<Unit*> Allies(const BehaviourTreeAIController* c) {
  std::vector<Unit*> out;
  Unit* u = UnitOf(c);
  if (!u || !u->MyTeam()) return out;
  // Team members that are not a `Unit` drop out through the cast. The team's own order is kept,
  // and FirstAlly depends on it.
  for (Core::Character::IUnit* a : u->MyTeam()->GetTeamAllies())
    if (auto* ally = dynamic_cast<Unit*>(a); ally && ally != u) out.push_back(ally);
  return out;
}

Unit* FirstAlly(const BehaviourTreeAIController* c) {
  auto allies = Allies(c);
  return allies.empty() ? nullptr : allies.front();
}

bool IsOnNavMesh(const Engine::Component* near, Engine::Vector3 p, float maxError) {
  auto* paths = Engine::ServiceRegistry::Find<Core::Character::IPathService>(near);
  // Without a path service no point counts as walkable.
  return paths && paths->IsOnNavMesh(p, maxError);
}

const Core::CameraMovement* StageCamera(const Engine::Component* near) {
  return dynamic_cast<const Core::CameraMovement*>(Engine::ServiceRegistry::Find<Core::ICameraManager>(near));
}

// Without the stage camera (a bare stage slice) the stage's bounds tell the view.
float CameraLeftX(const Engine::Component* near) {
  if (const Core::CameraMovement* cam = StageCamera(near)) return cam->GetLeftXPos();
  auto* b = Engine::ServiceRegistry::Find<Core::Character::IStageBounds>(near);
  return b ? b->CameraLeftX() : 0;
}
float CameraRightX(const Engine::Component* near) {
  if (const Core::CameraMovement* cam = StageCamera(near)) return cam->GetRightXPos();
  auto* b = Engine::ServiceRegistry::Find<Core::Character::IStageBounds>(near);
  return b ? b->CameraRightX() : 0;
}
float CameraX(const Engine::Component* near) {
  if (const Core::CameraMovement* cam = StageCamera(near)) return cam->CameraX();
  // Edges at -4 and 10 give a centre of 3.
  return 0.5f * (CameraLeftX(near) + CameraRightX(near));
}

int LiveEnemyCount(const Engine::Component* near) {
  auto* r = Engine::ServiceRegistry::Find<ICharacterRoster>(near);
  return r ? static_cast<int>(r->Enemies().size()) : 0;
}
int NumberOfEnemiesAlive(const Engine::Component* near) {
  auto* r = Engine::ServiceRegistry::Find<ICharacterRoster>(near);
  return r ? r->NumberOfEnemiesAlive() : 0;
}
Unit* FirstPlayer(const Engine::Component* near) {
  auto* r = Engine::ServiceRegistry::Find<ICharacterRoster>(near);
  if (!r) return nullptr;
  auto players = r->Players();
  return players.empty() ? nullptr : players.front();
}

void Walk(BehaviourTreeAIController& c, Core::Character::PositionTarget goal, float timeWhileWalking, float speed,
          bool stopOnEnd, float refreshInterval, std::vector<Core::Character::Controller::CompleteCallback> onComplete) {
  c.GoToPosition(std::move(goal), false, true, timeWhileWalking, speed, stopOnEnd, refreshInterval,
                 std::move(onComplete));
}

void EndWalkArrived(BehaviourTreeAIController& c) {
  // Read before the reset, so that the zero direction goes out only if a walk was active;
  // otherwise the controller's direction is left alone.
  const bool walking = c.IsGoToActive();
  c.ResetGoTo();
  if (walking) c.AddDirection(Engine::Vector2::zero(), false);
}

Engine::Vector3 TurnAboutUp(Engine::Vector3 v, float radians) {
  const float s = std::sin(radians), co = std::cos(radians);
  // A quarter turn takes (0, 0, 1) to (1, 0, 0) and (1, 0, 0) to (0, 0, -1); the height stays as
  // it was.
  return {v.x * co + v.z * s, v.y, -v.x * s + v.z * co};
}

}  // namespace Core::AI::TaskSupport
