#pragma once
// What the game's tree tasks share: the clock and frame, the unit and facts behind a task's
// controller, the view's edges, the navigation test, the roster counts and the walk request
// every walking task makes (simple directions off, sideways first).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/character/Controller.h"

namespace Engine {
class Component;
}
namespace Core {
class CameraMovement;
}
namespace Core::Character {
class Unit;
class CharacterMovement;
}

namespace Core::AI {

class AIInfoGatherer;
class BehaviourTreeAIController;

namespace TaskSupport {

float Now();
int64_t Frame();
Core::Character::Unit* UnitOf(const BehaviourTreeAIController* c);
Core::Character::CharacterMovement* MovementOf(const BehaviourTreeAIController* c);
/// The unit's facing (its current visual direction; x > 0 looks right).
Engine::Vector3 Facing(const BehaviourTreeAIController* c);
/// The unit's living-or-not allies of its own team, itself left out.
std::vector<Core::Character::Unit*> Allies(const BehaviourTreeAIController* c);
Core::Character::Unit* FirstAlly(const BehaviourTreeAIController* c);
/// Whether the walkable floor has a point within `maxError` of (p.x, 0, p.z).
bool IsOnNavMesh(const Engine::Component* near, Engine::Vector3 p, float maxError);
/// The stage camera (`CameraMovement`) of `near`'s world, or none.
const Core::CameraMovement* StageCamera(const Engine::Component* near);
/// The camera view's edges and centre x: the stage camera's, else the stage bounds' (0 without).
float CameraLeftX(const Engine::Component* near);
float CameraRightX(const Engine::Component* near);
float CameraX(const Engine::Component* near);
/// The spawner's live enemies, and those plus the ones still waiting for a delayed spawn.
int LiveEnemyCount(const Engine::Component* near);
int NumberOfEnemiesAlive(const Engine::Component* near);
/// The first player of the spawner's list, or none.
Core::Character::Unit* FirstPlayer(const Engine::Component* near);
/// The controller's walk to `goal` as every walking task asks it.
void Walk(BehaviourTreeAIController& c, Core::Character::PositionTarget goal, float timeWhileWalking, float speed,
          bool stopOnEnd, float refreshInterval, std::vector<Core::Character::Controller::CompleteCallback> onComplete = {});
/// Ends the walk where a task judges it arrived; a walk cut short leaves its last direction on the controller,
/// so the unit is stopped as the walk's own stop at the end would.
void EndWalkArrived(BehaviourTreeAIController& c);
/// v normalised, zero when its length is 0.00001 or less.
inline Engine::Vector3 Normalised(Engine::Vector3 v) { return v.normalized(); }
inline Engine::Vector2 Normalised(Engine::Vector2 v) { return v.normalized(); }
/// `v` turned about the vertical by `radians` (forward (0, 0, 1) goes to (sin, 0, cos)).
Engine::Vector3 TurnAboutUp(Engine::Vector3 v, float radians);

}  // namespace TaskSupport
}  // namespace Core::AI
