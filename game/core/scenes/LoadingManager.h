#pragma once
// Runs one scene change at a time behind the loading screen: start events, the configured
// waits, the coordinator's swap, end events, then frees assets and resets the time scale.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/routines/Task.h"
#include "game/core/Singleton.h"
#include "engine/routines/Routine.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/core/scenes/UnloadOptons.h"

namespace Core {

class SceneLoader;

class LoadingManager : public Singleton<LoadingManager> {
 public:
  using Action = std::function<void()>;
  using UnloadOptons = ::Core::UnloadOptons;

  bool IsWorking = false;
  bool IsVisible = false;
  SceneEvent onLoadingStart;
  SceneEvent onLoadingEnd;
  float waitTimeBeforeLoadOperation = 0;
  Engine::Multicast<> OnUnloadingOldScene;
  Engine::Multicast<> OnLoadingEndAction;

  SceneEvent& OnLoadingStart() { return onLoadingStart; }

  static bool LoadScenes(Engine::GameObject* objectToUnload, bool waitAtLastFrame, Action onStart, Action onComplete,
                         const std::vector<std::string>& scenesToLoad);
  static bool LoadScenes(SceneLoader* sceneLoader, bool disableLoadingScreen, Action onStart, Action onComplete);

  /// A change or the loading canvas is up.
  static bool IsLoading();
  /// No change is going on (a manager exists and is neither working nor visible).
  static bool IsShown();

  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(LoadingManager)

 private:
  Engine::Routine LoadRoutine(std::vector<std::string> scenes, Engine::Ref<Engine::GameObject> given, bool waitAFrame,
                              int waitMs, UnloadOptons option, Action onStart, Action onComplete);
  Engine::Task<void> LoadTask(std::vector<std::string> scenes, Engine::Ref<Engine::GameObject> given, UnloadOptons option,
                              Action onComplete);
};

}  // namespace Core
