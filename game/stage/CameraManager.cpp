/*
 * Passes new limits to the camera, releases its lock and rebuilds its list of followed players
 * from the spawner; with the camera gone, the calls do nothing.
 */
#include "game/stage/CameraManager.h"

#include "game/character/Unit.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/CharacterSpawner.h"

namespace Core {

CameraManager::CameraManager(CameraMovement* movement, Engine::Vector2 boundaries, IGameManager* gm)
    : cameraMovement(movement), gameManager(gm) {
  SetCameraParameters(boundaries);
}

void CameraManager::SetCameraParameters(Engine::Vector2 boundaries) {
  CameraMovement* cam = cameraMovement.Get();
  if (!cam) return;
  cam->SetBounds(boundaries.x, boundaries.y, 0);
  cam->ResetLock();
  ResetPlayers();
}

void CameraManager::ResetPlayers() {
  CameraMovement* cam = cameraMovement.Get();
  if (!cam) return;
  // Cleared before the spawner is looked up, so without a spawner the camera follows no one.
  cam->Players.clear();
  CharacterSpawner* spawner = gameManager ? gameManager->Spawner() : nullptr;
  if (!spawner) return;
  for (Character::Unit* p : spawner->Players())
    if (p) cam->Players.emplace_back(p->transform());
}

}  // namespace Core
