/*
 * Swaps scenes in two ways. The task version unloads the old scene, waits for streamed assets to
 * be released, loads the new scenes additively and activates them in list order, reporting
 * progress and throwing on failure. The plain version requests the unloads and loads at once, and
 * leaves a short routine to set the active scene. In both, the first name in the list is the one
 * that becomes active, so its position matters.
 */
#include "game/core/scenes/SceneCoordinator.h"

#include <memory>
#include <stdexcept>

#include <fmt/ranges.h>

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Scene.h"
#include "game/core/scenes/SceneAssetStreaming.h"

namespace Core {

ENGINE_REGISTER_CLASS(SceneCoordinator, "Core.SceneCoordinator");

namespace {
constexpr int kStepMs = 10;

// No streaming loader means there is nothing to wait for.
bool ReleasingDone() {
  auto* streaming = ISceneAssetStreaming::Current();
  return !streaming || !streaming->IsReleasing();
}
}  // namespace

// The names are taken by value because the task uses them across waits. The object is only read
// before the first wait, as unloading its scene can destroy it.
Engine::Task<void> SceneCoordinator::LoadScenesTask(Engine::GameObject* objectOnSceneToUnload,
                                                    std::vector<std::string> scenesToInstantlyLoad,
                                                    std::function<void(float)> onLoading, std::function<void()> onComplete) {
  // An empty list ends the task without calling onComplete.
  if (scenesToInstantlyLoad.empty()) co_return;
  Engine::World& w = *world();
  auto& sm = Engine::SceneManager::Of(w);
  // Refuse before anything is unloaded, so a bad request leaves the game where it was.
  for (const auto& name : scenesToInstantlyLoad)
    if (sm.buildList().IndexOf(name) < 0) throw std::runtime_error("Scene '" + name + "' is not in the build");

  Engine::Log::Info("Scene change to {}", fmt::join(scenesToInstantlyLoad, ", "));
  Engine::Scene* oldScene = objectOnSceneToUnload ? objectOnSceneToUnload->scene() : nullptr;
  // Name and index are copied now, because the scene must not be read once it has been unloaded.
  const std::string oldName = oldScene ? oldScene->name() : std::string();
  const int oldIndex = oldScene ? oldScene->buildIndex() : -1;

  // The build index decides the order. A scene at index 5 is fully unloaded before any load
  // starts; one at 0 or 1, or without an index (-1), stays until the first new scene is nearly
  // loaded.
  if (oldScene && oldIndex > 1) {
    auto unload = sm.UnloadSceneAsync(oldScene);
    if (auto* streaming = ISceneAssetStreaming::Current()) streaming->UnloadAddressablesForScene(oldName);
    while (!unload->isDone()) co_await Engine::Delay(kStepMs);
    // Waits one step before asking, so a release that was only just requested has time to begin.
    do co_await Engine::Delay(kStepMs);
    while (!ReleasingDone());
    // Comes after the unload and the release, when the assets they held are no longer in use and
    // can be freed.
    auto cleanup = sm.UnloadUnusedAssets();
    do co_await Engine::Delay(kStepMs);
    while (!cleanup->isDone());
    // Memory is reclaimed as objects go; there is no collector to run.
  }

  std::vector<std::shared_ptr<Engine::AsyncOperation>> ops;
  // The loads are all requested together, then brought in one at a time below. Streamed assets are
  // requested for the first scene only.
  for (const auto& name : scenesToInstantlyLoad) ops.push_back(sm.LoadSceneAsync(name, Engine::LoadSceneMode::Additive));
  if (auto* streaming = ISceneAssetStreaming::Current()) streaming->LoadAddressablesForScene(scenesToInstantlyLoad[0]);

  const std::string& first = scenesToInstantlyLoad[0];
  auto firstLoaded = [&] {
    Engine::Scene* s = sm.GetSceneByName(first);
    return s && s->isLoaded();
  };
  for (size_t i = 0; i < ops.size(); ++i) {
    auto& op = ops[i];
    op->allowSceneActivation = false;
    while (op->progress() < 0.9f && !op->isDone()) co_await Engine::Delay(kStepMs);
    if (op->failed()) throw std::runtime_error("Loading scene '" + op->sceneName() + "' failed: " + op->error());
    if (i == 0) {
      // The old pointer is only compared, not read: the lookup by name shows whether that scene
      // still exists before it is unloaded. The unload is not waited for.
      if (oldScene && oldIndex <= 1 && sm.GetSceneByName(oldName) == oldScene) sm.UnloadSceneAsync(oldScene);
      co_await Engine::Delay(100);
    }
    op->allowSceneActivation = true;
    while (!op->isDone()) {
      float sum = 0;
      for (auto& o : ops) sum += o->progress();
      // The average over all loads, as a percentage: two scenes at 1.0 and 0.9 give 95.
      totalSceneProgress = sum / static_cast<float>(ops.size()) * 100.f;
      if (onLoading) onLoading(totalSceneProgress);
      co_await Engine::Delay(kStepMs);
    }
    if (op->failed()) throw std::runtime_error("Loading scene '" + op->sceneName() + "' failed: " + op->error());
    while (!firstLoaded()) co_await Engine::Delay(kStepMs);
    // Only the first scene is made active; later ones are just added beside it.
    if (i == 0 && sm.SetActiveScene(sm.GetSceneByName(first))) Engine::Log::Info("Active scene: {}", first);
  }
  // Reached only if no load failed, since failures leave through an exception.
  if (onComplete) onComplete();
}

bool SceneCoordinator::LoadScenes(const std::vector<Engine::GameObject*>& objectsOnScenesToUnload,
                                  const std::vector<std::string>& scenesToInstantlyLoad) {
  if (scenesToInstantlyLoad.empty()) return false;
  auto& sm = Engine::SceneManager::Of(*world());
  // One match is enough to go on. If no name is in the build, the call returns false before
  // anything is destroyed or unloaded.
  bool anyInBuild = false;
  for (int i = 0; i < sm.sceneCountInBuildSettings() && !anyInBuild; ++i) {
    const std::string& path = sm.buildList().PathOf(i);
    // The file name without its six-character extension (".scene" there, ".json" files here
    // are named by the build list).
    std::string name = Engine::BuildList::NameFromPath(path);
    for (const auto& wanted : scenesToInstantlyLoad)
      if (wanted == name) anyInBuild = true;
  }
  if (!anyInBuild) return false;

  // Destroyed immediately, so these objects are gone before any unload is requested; the list is
  // then cleared and serves one change only.
  for (auto& obj : destroyBeforeUnloading)
    if (auto* o = obj.Get()) world()->DestroyImmediate(o);
  destroyBeforeUnloading.clear();

  bool activeUnloaded = false;
  Engine::Scene* active = sm.GetActiveScene();
  for (Engine::GameObject* go : objectsOnScenesToUnload) {
    if (!go || !go->scene()) continue;
    // If the active scene is among those going, the first new scene has to take over; otherwise
    // the active scene stays as it is.
    if (go->scene() == active) activeUnloaded = true;
    sm.UnloadSceneAsync(go->scene());
  }
  for (const auto& name : scenesToInstantlyLoad) sm.LoadScene(name, Engine::LoadSceneMode::Additive);
  if (activeUnloaded) StartRoutine(ActivateAfterFrame(scenesToInstantlyLoad[0]));
  return true;
}

// Takes its own copy of the name, because the caller's list may be gone by the next frame. It
// looks on up to three successive frames and then gives up, leaving the active scene unchanged.
Engine::Routine SceneCoordinator::ActivateAfterFrame(std::string sceneName) {
  co_await Engine::NextFrame();
  auto& sm = Engine::SceneManager::Of(*world());
  // A plain load is ready from the next frame; a call made between frames needs one more.
  for (int tries = 0; tries < 3; ++tries) {
    Engine::Scene* s = sm.GetSceneByName(sceneName);
    if (s && s->isLoaded()) {
      sm.SetActiveScene(s);
      co_return;
    }
    co_await Engine::NextFrame();
  }
}

void SceneCoordinator::ChangeScene(const std::string& sceneName) {
  Engine::GameObject* marker = world()->CreateGameObject("SceneChange");
  LoadScenes(marker, {sceneName});
}

// The id is turned into a name through the build list, so it follows the same path as a change by
// name.
void SceneCoordinator::ChangeScene(int sceneId) {
  ChangeScene(Engine::SceneManager::Of(*world()).buildList().NameOf(sceneId));
}

void SceneCoordinator::ChangeScene(Engine::Scene* scene) {
  if (scene) ChangeScene(scene->name());
}

}  // namespace Core
