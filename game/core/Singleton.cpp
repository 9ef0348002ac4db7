#include "game/core/Singleton.h"

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"

namespace Core {

bool BaseSingleton::_managersLoaded = false;
bool BaseSingleton::_isQuitting = false;
SingletonsManager::FrameMark SingletonsManager::frameCount{};

std::function<void(const std::string&)>& BaseSingleton::AdditiveSceneLoader() {
  // The plain (non-asynchronous) additive load: the scene's objects exist from the next frame.
  static std::function<void(const std::string&)> loader = [](const std::string& name) {
    if (auto* world = Engine::World::Current())
      Engine::SceneManager::Of(*world).LoadScene(name, Engine::LoadSceneMode::Additive);
  };
  return loader;
}

void BaseSingleton::AssureManagersLoaded() {
  if (_managersLoaded) return;
  _managersLoaded = true;
  if (auto& load = AdditiveSceneLoader()) load("Managers");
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
