/*
 * Runs scene changes one at a time behind the loading screen, or directly through the coordinator
 * when there is no manager or the screen is disabled. An accepted request sets IsWorking and
 * starts LoadRoutine, which waits, announces the start and hands over to LoadTask. LoadTask picks
 * what to unload, has the coordinator swap the scenes and clears IsWorking at the end. The bool
 * from LoadScenes tells whether the request was taken, not whether the scenes loaded.
 */
#include "game/core/scenes/LoadingManager.h"

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/routines/Waits.h"
#include "engine/time/Time.h"
#include "game/core/scenes/SceneCoordinator.h"
#include "game/core/scenes/SceneLoader.h"

namespace Core {

ENGINE_REGISTER_CLASS(LoadingManager, "Core.LoadingManager");

namespace {
LoadingManager::Action WithTimeScaleReset(LoadingManager::Action onComplete) {
  // A null callback is allowed. The reset comes last, so the time scale ends at 1 even if the
  // callback changed it.
  return [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
    Engine::Time::SetTimeScale(1.f);
  };
}

/// The change without the loading screen: straight to the coordinator. The caller's start and
/// completion callbacks still run (the level end hands its before-change list over as start).
// Without the loading screen nothing marks a start or an end: the callers' callbacks and
// the loader's own event belong to a change the screen shows.
bool DirectSwap(Engine::GameObject* toUnload, std::vector<std::string> scenes) {
  auto* coordinator = SceneCoordinator::Instance();
  if (!coordinator) return false;
  // Passes empty callbacks, so the caller's onStart and onComplete do not run on this path.
  auto task = coordinator->LoadScenesTask(toUnload, std::move(scenes), {}, {});
  (void)task;
  return true;
}
}  // namespace

bool LoadingManager::LoadScenes(Engine::GameObject* objectToUnload, bool waitAtLastFrame, Action onStart, Action onComplete,
                                const std::vector<std::string>& scenesToLoad) {
  if (scenesToLoad.empty()) return false;
  Engine::Log::Info("TryLoadScenes");
  if (auto* manager = Instance()) {
    if (manager->IsWorking) return false;
    // Set here rather than in the routine, whose first step is a wait: a second request during
    // that wait must already be refused.
    manager->IsWorking = true;
    manager->StartRoutine(manager->LoadRoutine(scenesToLoad, Engine::Ref<Engine::GameObject>(objectToUnload), waitAtLastFrame, 0,
                                               UnloadOptons::SceneOfThisGO, std::move(onStart),
                                               WithTimeScaleReset(std::move(onComplete))));
    return true;
  }
  // The time scale is reset only by changes that go through the manager.
  DirectSwap(objectToUnload, scenesToLoad);
  return true;
}

bool LoadingManager::LoadScenes(SceneLoader* sceneLoader, bool disableLoadingScreen, Action onStart, Action onComplete) {
  if (!sceneLoader) return false;
  std::vector<std::string> names = sceneLoader->SceneNames();
  Engine::Log::Info("TryLoadScenes");
  if (names.empty()) return false;
  auto* manager = Instance();
  // A direct swap neither checks nor sets IsWorking; that guard covers only changes run by the
  // manager.
  if (!manager || disableLoadingScreen) {
    DirectSwap(ChooseObjectToUnload(sceneLoader->unloadOptions, sceneLoader->gameObject()), std::move(names));
    return true;
  }
  if (manager->IsWorking) return false;
  manager->IsWorking = true;
  manager->StartRoutine(manager->LoadRoutine(std::move(names), Engine::Ref<Engine::GameObject>(sceneLoader->gameObject()),
                                             sceneLoader->waitAtLeastFrame, sceneLoader->waitTime_ms, sceneLoader->unloadOptions,
                                             std::move(onStart), WithTimeScaleReset(std::move(onComplete))));
  return true;
}

bool LoadingManager::IsLoading() {
  auto* m = HasInstance() ? Instance() : nullptr;
  return m && (m->IsWorking || m->IsVisible);
}

bool LoadingManager::IsShown() {
  auto* m = HasInstance() ? Instance() : nullptr;
  // True when a manager exists and is idle, neither working nor visible. Without a manager both
  // this and IsLoading are false, so one is not the opposite of the other.
  return m && !m->IsWorking && !m->IsVisible;
}

// The object arrives as a Ref because it may be destroyed during the waits below; LoadTask
// resolves it only when the swap begins.
Engine::Routine LoadingManager::LoadRoutine(std::vector<std::string> scenes, Engine::Ref<Engine::GameObject> given,
                                            bool waitAFrame, int waitMs, UnloadOptons option, Action onStart,
                                            Action onComplete) {
  co_await Engine::WaitForSeconds(waitTimeBeforeLoadOperation);
  // Listeners of the event hear of the start before the caller's own callback, and both run before
  // the optional waits.
  onLoadingStart.Invoke();
  if (onStart) onStart();
  if (waitAFrame) co_await Engine::NextFrame();
  // Whole seconds only: 1500 ms waits 1 s, 999 ms not at all.
  if (waitMs > 0) {
    const int seconds = waitMs / 1000;
    if (seconds > 0) co_await Engine::WaitForSeconds(seconds);
  }
  // The routine ends here without awaiting the task, so IsWorking stays set until LoadTask clears
  // it.
  auto task = LoadTask(std::move(scenes), given, option, std::move(onComplete));
  (void)task;
}

Engine::Task<void> LoadingManager::LoadTask(std::vector<std::string> scenes, Engine::Ref<Engine::GameObject> given,
                                            UnloadOptons option, Action onComplete) {
  // The manager may be destroyed while the scenes are swapped, so code that runs after the swap
  // starts goes through this reference instead of `this`.
  Engine::Ref<LoadingManager> self(this);
  Engine::GameObject* toUnload = ChooseObjectToUnload(option, given.Get());
  OnUnloadingOldScene.Invoke();
  auto* coordinator = SceneCoordinator::Instance();
  if (!coordinator) {
    IsWorking = false;
    co_return;
  }
  // Completion order matters: the manager's end events come first, then the caller's callback with
  // its time scale reset, and unused assets are unloaded last. The callback and the unloading do
  // not depend on the manager still existing.
  auto swap = coordinator->LoadScenesTask(toUnload, std::move(scenes), {}, [self, onComplete] {
    auto* m = self.Get();
    if (m) m->onLoadingEnd.Invoke();
    if (m) m->OnLoadingEndAction.Invoke();
    if (onComplete) onComplete();
    if (auto* world = Engine::World::Current()) Engine::SceneManager::Of(*world).UnloadUnusedAssets();
  });
  // Wait without rethrowing: a failed swap must not leave the manager busy.
  while (!swap.IsCompleted()) co_await Engine::NextFrame();
  if (swap.IsFaulted()) Engine::Log::Error("Scene change failed: {}", swap.Error());
  // Reached after a failed swap as well as a good one, so the next request can be accepted.
  if (auto* m = self.Get()) m->IsWorking = false;
}

// IsWorking and IsVisible are not visited: they describe the current run, not the configured
// component.
void LoadingManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("onLoadingStart", onLoadingStart);
  v.Field("onLoadingEnd", onLoadingEnd);
  v.Field("waitTimeBeforeLoadOperation", waitTimeBeforeLoadOperation);
}

}  // namespace Core
