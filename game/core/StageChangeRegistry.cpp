#include "game/core/StageChangeRegistry.h"

#include "game/core/pools/PoolManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(StageChangeRegistry, "Core.StageChangeRegistry");
ENGINE_REGISTER_CLASS(OnMenuLoadedCaller, "Core.OnMenuLoadedCaller");
ENGINE_REGISTER_CLASS(StageChangeEditorEvent, "Core.StageChangeEditorEvent");

void StageChangeRegistry::Awake() {
  Singleton::Awake();
  if (IsDestroyRequested()) return;
  // A pool manager made on demand before this registry woke has no list to put its wipe in yet.
  if (PoolManager::HasInstance()) PoolManager::Instance()->RegisterWipe(this);
}

void OnMenuLoadedCaller::Start() {
  Engine::Log::Info("Menu loaded");
  if (auto* r = StageChangeRegistry::Instance()) r->OnMenuLoadedInvoke();
}

void StageChangeEditorEvent::Awake() {
  if (auto* r = StageChangeRegistry::Instance())
  {
    // The registration outlives this component (it is never removed), so it holds a handle.
    Engine::Ref<StageChangeEditorEvent> self(this);
    r->RegisterOnStageStart(Engine::Callback<>::Lambda(this, [self] {
                              if (auto* e = self.Get()) e->Raise();
                            }, "Raise"),
                            order);
  }
}

}  // namespace Core
