#pragma once
// Swaps scenes additively: unloads the old scene itself, holds each new scene at 90 % so the
// scenes activate one by one, and drops the boot scene just before the first new one wakes.
#include <functional>
#include <string>
#include <vector>

#include "engine/routines/Task.h"
#include "engine/scene/Ref.h"
#include "game/core/Singleton.h"
#include "engine/routines/Routine.h"

namespace Engine {
class Scene;
}

namespace Core {

class SceneCoordinator : public Singleton<SceneCoordinator>, public CanCreateSingletonInstanceAtGetAttribute {
 public:
  float totalSceneProgress = 0;
  std::vector<Engine::Ref<Engine::Object>> destroyBeforeUnloading;

  void Awake() override {
    _DontDestroyOnLoad = true;
    Singleton::Awake();
  }

  /// The swap (see the class comment). Every name is checked against the build before anything
  /// is unloaded; an unknown one ends the task with an error and changes nothing.
  Engine::Task<void> LoadScenesTask(Engine::GameObject* objectOnSceneToUnload, std::vector<std::string> scenesToInstantlyLoad,
                                    std::function<void(float)> onLoading = {}, std::function<void()> onComplete = {});

  /// Direct swaps: no held activation, no waits.
  void ChangeScene(const std::string& sceneName);
  void ChangeScene(int sceneId);
  void ChangeScene(Engine::Scene* scene);
  bool LoadScenes(const std::vector<Engine::GameObject*>& objectsOnScenesToUnload, const std::vector<std::string>& scenesToInstantlyLoad);
  bool LoadScenes(Engine::GameObject* objectOnSceneToUnload, const std::vector<std::string>& scenesToInstantlyLoad) {
    return LoadScenes(std::vector<Engine::GameObject*>{objectOnSceneToUnload}, scenesToInstantlyLoad);
  }
  void RegisterObjectToDestroy(Engine::Object* obj) { destroyBeforeUnloading.emplace_back(obj); }

  ENGINE_CLONEABLE(SceneCoordinator)

 private:
  Engine::Routine ActivateAfterFrame(std::string sceneName);
};

}  // namespace Core
