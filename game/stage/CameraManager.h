#pragma once
// Hands the stage camera its limits and the players to follow; owned by the game manager.
#include "engine/math/Vector2.h"
#include "engine/scene/Ref.h"

namespace Core {

class CameraMovement;
class IGameManager;

class CameraManager {
 public:
  /// Sets the camera's limits to `boundaries` (lowest x, highest x), unlocks it and gives it
  /// the spawner's players.
  CameraManager(CameraMovement* cameraMovement, Engine::Vector2 boundaries, IGameManager* gameManager);

  void SetCameraParameters(Engine::Vector2 boundaries);
  /// The camera follows the spawner's existing players, in spawn order.
  void ResetPlayers();

  Engine::Ref<CameraMovement> cameraMovement;
  /// The owner; outlives this object.
  IGameManager* gameManager = nullptr;
};

}  // namespace Core
