// The game manager as the bosses' minion spawner.
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"
#include "game/stage/StageServices.h"

namespace Core {

// Without a camera the answer is 0, which callers cannot tell from a camera at x 0.
float GameManager::CameraX() const {
  const ICameraManager* cam = Camera();
  return cam ? cam->CameraX() : 0.f;
}

void GameManager::SpawnEnemy(const std::shared_ptr<Character::CharacterSO>& character, Engine::Vector3 position,
                             Character::SpawnVariants variant) {
  // A request made before the spawner exists is dropped silently.
  if (characterSpawner) characterSpawner->SpawnEnemy(character, position, variant);
}

}  // namespace Core
