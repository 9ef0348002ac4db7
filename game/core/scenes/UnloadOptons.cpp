#include "game/core/scenes/UnloadOptons.h"

#include "engine/loading/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace Core {

Engine::GameObject* (*&GameManagerLink::Object())() {
  static Engine::GameObject* (*get)() = [] { return static_cast<Engine::GameObject*>(nullptr); };
  return get;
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
      return active->GetRootGameObjects().front();
    }
    case UnloadOptons::SceneOfGameManager:
      return GameManagerLink::Object()();
  }
  return nullptr;
}

}  // namespace Core
