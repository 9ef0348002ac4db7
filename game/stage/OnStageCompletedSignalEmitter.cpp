/*
 * Ties the signal to the game manager's level-completed event while the component is enabled.
 * Start and later enables both go through Hook, which does nothing while a manager is held;
 * disabling removes the callback and clears that reference, so the next enable can hook again.
 */
#include "game/stage/OnStageCompletedSignalEmitter.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/stage/GameManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(OnStageCompletedSignalEmitter, "Core.OnStageCompletedSignalEmitter");

void OnStageCompletedSignalEmitter::Hook() {
  if (hooked_.Get()) return;
  auto* gm = dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(this));
  // Without a GameManager the component stays unhooked.
  if (!gm) return;
  hooked_ = gm;
  gm->onLevelCompleted.Add(Engine::Callback<>(static_cast<Universal::SignalEmitter*>(this), &Universal::SignalEmitter::EmitSignal, "EmitSignal"));
}

void OnStageCompletedSignalEmitter::Start() { Hook(); }

// Enabled again after a switch-off: hooked again (the first start hooks it otherwise).
void OnStageCompletedSignalEmitter::OnEnable() {
  if (HasStarted()) Hook();
}

void OnStageCompletedSignalEmitter::OnDisable() {
  if (GameManager* gm = hooked_.Get()) gm->onLevelCompleted.RemoveTarget(this);
  hooked_ = nullptr;
}

}  // namespace Core
