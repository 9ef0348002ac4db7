#include "game/core/Singleton.h"

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"

namespace Core {

bool BaseSingleton::_managersLoaded = false;
bool BaseSingleton::_isQuitting = false;
SingletonsManager::FrameMark SingletonsManager::frameCount{};

void BaseSingleton::AssureManagersLoaded() {
  if (_managersLoaded) return;
  _managersLoaded = true;
  // The plain (non-asynchronous) additive load: the scene's objects exist from the next frame.
  // A world may route the load elsewhere (a sandbox that has its managers already).
  if (auto* world = Engine::World::Current()) {
    if (auto* loader = world->services().Get<IAdditiveSceneLoader>())
      loader->LoadAdditive("Managers");
    else
      Engine::SceneManager::Of(*world).LoadScene("Managers", Engine::LoadSceneMode::Additive);
  }
  Engine::Log::Info("Load Managers");
}

void BaseSingleton::ResetRunState() {
  _managersLoaded = false;
  _isQuitting = false;
  SingletonsManager::frameCount = {};
}

void BaseSingleton::OnApplicationQuit() {
  _managersLoaded = false;
  _isQuitting = true;
}

void SingletonsManager::TrySetAllSingletons(Engine::GameObject* obj) {
  if (!obj) return;
  auto* world = &obj->world();
  const long long frame = static_cast<long long>(world->time().frameCount);
  const std::string sceneName = obj->scene() ? obj->scene()->name() : std::string();
  if (frameCount.frame == frame && frameCount.scene == sceneName) return;
  frameCount = {frame, sceneName};
  for (BaseSingleton* s : world->FindObjectsOfType<BaseSingleton>(true)) {
    if (s->IsDestroyRequested()) continue;
    s->InitInit();
  }
}

}  // namespace Core
