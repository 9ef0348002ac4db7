#include "game/core/Singleton.h"

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/WorldSystem.h"

namespace Core {

bool BaseSingleton::_isQuitting = false;

namespace {

// The managers load and the last initialisation pass belong to one world: a world built after
// another in the same process loads its own managers and runs its own first pass.
class SingletonRunState final : public Engine::WorldSystem {
 public:
  static SingletonRunState& Of(Engine::World& world) {
    if (auto* s = world.GetSystem<SingletonRunState>()) return *s;
    return *world.AddSystem<SingletonRunState>();
  }
  bool managersLoaded = false;
  SingletonsManager::FrameMark lastPass;
};

}  // namespace

void BaseSingleton::AssureManagersLoaded() {
  auto* world = Engine::World::Current();
  if (!world) return;
  auto& state = SingletonRunState::Of(*world);
  if (state.managersLoaded) return;
  state.managersLoaded = true;
  // The plain (non-asynchronous) additive load: the scene's objects exist from the next frame.
  // A world may route the load elsewhere (a sandbox that has its managers already).
  if (auto* loader = world->services().Get<IAdditiveSceneLoader>())
    loader->LoadAdditive("Managers");
  else
    Engine::SceneManager::Of(*world).LoadScene("Managers", Engine::LoadSceneMode::Additive);
  Engine::Log::Info("Load Managers");
}

bool BaseSingleton::ManagersLoaded() {
  auto* world = Engine::World::Current();
  return world && SingletonRunState::Of(*world).managersLoaded;
}

void BaseSingleton::ResetRunState() {
  _isQuitting = false;
  if (auto* world = Engine::World::Current()) {
    auto& state = SingletonRunState::Of(*world);
    state.managersLoaded = false;
    state.lastPass = {};
  }
}

void BaseSingleton::OnApplicationQuit() {
  _isQuitting = true;
  if (world()) SingletonRunState::Of(*world()).managersLoaded = false;
}

void SingletonsManager::TrySetAllSingletons(Engine::GameObject* obj) {
  if (!obj) return;
  auto* world = &obj->world();
  const long long frame = static_cast<long long>(world->time().frameCount);
  const std::string sceneName = obj->scene() ? obj->scene()->name() : std::string();
  FrameMark& last = SingletonRunState::Of(*world).lastPass;
  if (last.frame == frame && last.scene == sceneName) return;
  last = {frame, sceneName};
  for (BaseSingleton* s : world->FindObjectsOfType<BaseSingleton>(true)) {
    if (s->IsDestroyRequested()) continue;
    s->InitInit();
  }
}

}  // namespace Core
