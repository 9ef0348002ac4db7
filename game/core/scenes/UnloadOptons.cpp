/*
 * Turns an unload option into a game object that stands for the scene to unload. Null means there
 * is nothing to unload.
 */
#include "game/core/scenes/UnloadOptons.h"

#include "engine/loading/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/core/scenes/SceneFlowServices.h"

namespace Core {

// The hub is whichever component provides the stage runner service; without a world or a provider
// the result is null.
Engine::GameObject* GameManagerObject() {
  auto* world = Engine::World::Current();
  Engine::Component* hub = world ? world->services().ProviderOf<IStageRunner>() : nullptr;
  return hub ? hub->gameObject() : nullptr;
}

Engine::GameObject* ChooseObjectToUnload(UnloadOptons option, Engine::GameObject* given) {
  switch (option) {
    case UnloadOptons::Nothing:
      return nullptr;
    case UnloadOptons::SceneOfThisGO:
      return given;
    case UnloadOptons::MainScene: {
      auto* world = Engine::World::Current();
      if (!world) return nullptr;
      Engine::Scene* active = Engine::SceneManager::Of(*world).GetActiveScene();
      if (!active || active->GetRootGameObjects().empty()) return nullptr;
      // Any object of the scene would identify it, so the first root is enough; a scene without
      // roots gives null above.
      return active->GetRootGameObjects().front();
    }
    case UnloadOptons::SceneOfGameManager:
      return GameManagerObject();
  }
  // Reached only by a value outside the enum, which is treated like Nothing.
  return nullptr;
}

}  // namespace Core
