/*
 * Starts the scene change its fields describe, either on request or from Awake once localization
 * is ready. The loader passes itself to the loading manager, along with a callback that raises
 * onLoad.
 */
#include "game/core/scenes/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/serialization/EnumNames.h"
#include "game/core/scenes/LoadingManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(SceneLoader, "Core.SceneLoader");
ENGINE_REGISTER_MESSAGE(SceneLoader, LoadScenes);

std::vector<std::string> SceneLoader::SceneNames() const {
  std::vector<std::string> names;
  for (const auto& s : scenesToInstantlyLoad) names.push_back(s.SceneName());
  return names;
}

void SceneLoader::Awake() {
  Engine::Log::Info("Scene loader: {}", loadAtAwake ? "True" : "False");
  if (loadAtAwake) StartRoutine(LoadWhenLocalised());
}

Engine::Routine SceneLoader::LoadWhenLocalised() {
  auto& loc = Engine::Localization::Of(*world());
  // Polled by the routine, so Awake returns at once and the load follows in a later step if the
  // texts are not ready.
  co_await Engine::WaitUntil([&loc] { return loc.IsInitialized(); });
  LoadScenes();
}

void SceneLoader::LoadScenes() {
  // The change may unload the scene this loader lives in, so the callback holds a Ref and skips
  // onLoad when the loader is gone.
  Engine::Ref<SceneLoader> self(this);
  LoadingManager::LoadScenes(this, disableLoadingScreen, [self] {
    if (auto* l = self.Get()) l->onLoad.Invoke();
  }, {});
}

void SceneLoader::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("scenesToInstantlyLoad", scenesToInstantlyLoad);
  v.Field("loadAtAwake", loadAtAwake);
  v.Field("unloadOptions", unloadOptions);
  v.Field("waitAtLeastFrame", waitAtLeastFrame);
  v.Field("waitTime_ms", waitTime_ms);
  v.Field("disableLoadingScreen", disableLoadingScreen);
  v.Field("onLoad", onLoad);
}

}  // namespace Core
