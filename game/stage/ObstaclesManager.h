#pragma once
// Damages every visible breakable obstacle of the stage at once (a super that hits the whole
// screen); owned by the game manager.
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Component;
class Renderer;
}

namespace Core {

class GameManager;
class Obstacle;

class ObstaclesManager {
 public:
  explicit ObstaclesManager(GameManager* gameManager) : gameManager(gameManager) {}

  /// Gathers the obstacles on the stage object and its active children.
  void Init();
  void DealDamageToAllObstaclesInstant(float damage, const Engine::Component* unit);
  /// Replaces a pending delayed damage: this one lands `delay` / 3 s from now.
  void DealDamageToAllObstacles(float damage, float delay, const Engine::Component* unit);
  bool IsInFieldOfView(const Engine::Renderer* rend) const;
  Engine::Routine DealDamageToAllObstaclesWithDelay(float damage, float delay, Engine::Ref<Engine::Component> unit);

  /// The owner; outlives this object.
  GameManager* gameManager = nullptr;
  std::vector<Engine::Ref<Obstacle>> obstacles;
  Engine::RoutineHandle delayedDamage;
};

}  // namespace Core
