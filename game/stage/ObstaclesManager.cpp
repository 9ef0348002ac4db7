/*
 * Hurts the gathered obstacles that a camera can see, at once or after a wait. Init takes a
 * snapshot of the obstacles, so ones added later are missed until it runs again. The delayed path
 * is a routine hosted by the game manager that ends in the same instant pass, with one pending at
 * a time.
 */
#include "game/stage/ObstaclesManager.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/stage/GameManager.h"
#include "game/stage/props/Obstacle.h"

namespace Core {

void ObstaclesManager::Init() {
  obstacles.clear();
  if (!gameManager) return;
  for (Obstacle* o : gameManager->GetComponentsInChildren<Obstacle>(false)) obstacles.emplace_back(o);
}

bool ObstaclesManager::IsInFieldOfView(const Engine::Renderer* rend) const {
  if (!rend || !gameManager) return false;
  const Engine::Camera* cam = Engine::Camera::main(*gameManager->world());
  return cam && cam->IsVisible(rend->bounds());
}

void ObstaclesManager::DealDamageToAllObstaclesInstant(float damage, const Engine::Component* unit) {
  const float unitX = unit ? unit->transform()->position().x : 0;
  for (const auto& ref : obstacles) {
    Obstacle* o = ref.Get();
    if (!o || o->IsDestroyed() || !o->gameObject()->activeInHierarchy()) continue;
    bool visible = false;
    for (const Engine::SpriteRenderer* r : o->GetComponentsInChildren<Engine::SpriteRenderer>(false))
      visible = visible || IsInFieldOfView(r);
    // The flag is true for an obstacle left of the unit: obstacle at 2, unit at 5. Without a unit,
    // the comparison is against x 0.
    if (visible) o->Damage(damage, o->transform()->position().x < unitX);
  }
}

void ObstaclesManager::DealDamageToAllObstacles(float damage, float delay, const Engine::Component* unit) {
  if (!gameManager) return;
  if (delayedDamage.IsRunning()) gameManager->StopRoutine(delayedDamage);
  delayedDamage = gameManager->StartRoutine(
      DealDamageToAllObstaclesWithDelay(damage, delay, const_cast<Engine::Component*>(unit)));
}

Engine::Routine ObstaclesManager::DealDamageToAllObstaclesWithDelay(float damage, float delay,
                                                                    Engine::Ref<Engine::Component> unit) {
  // A delay of 0.9 waits 0.3 s. The unit is held by reference because it may be gone by then.
  co_await Engine::WaitForSeconds(delay / 3);
  DealDamageToAllObstaclesInstant(damage, unit.Get());
  delayedDamage = {};
}

}  // namespace Core
