/*
 * Registers three components and carries out the pause menu's stage changes. Each change picks a
 * stage asset and passes it through one helper to the world's stage runner, found in the service
 * registry; nothing here loads a scene itself. While enabled, the scene changer also relays the
 * scene manager's load event to its own onSceneLoaded.
 */
#include "game/core/scenes/SceneHelpers.h"

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/World.h"
#include "game/core/scenes/SceneFlowServices.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

ENGINE_REGISTER_CLASS(Surface, "Core.Surface");
ENGINE_REGISTER_CLASS(TimeController, "Core.TimeController");
ENGINE_REGISTER_CLASS(SceneChanger, "Core.SceneChanger");

void Surface::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_surfaceType", _surfaceType);
}

void TimeController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("frameRate", frameRate);
}

// The stage may be null and is passed on as it is; without a runner the request ends in a warning.
void SceneChanger::Complete(std::shared_ptr<Engine::DataAsset> stage, bool restart, bool won) {
  if (auto* runner = Engine::ServiceRegistry::Find<IStageRunner>(this))
    runner->OnLevelCompleted(std::move(stage), restart, won);
  else
    Engine::Log::Warning("Scene changer: no stage is running");
}

void SceneChanger::ReloadScene() {
  auto* runner = Engine::ServiceRegistry::Find<IStageRunner>(this);
  Complete(runner ? runner->CurrentStage() : nullptr, true, false);
}
void SceneChanger::LoadPreviousScene() { Complete(LastStageSO, true, false); }
void SceneChanger::LoadNextScene() {
  auto* runner = Engine::ServiceRegistry::Find<IStageRunner>(this);
  Complete(runner ? runner->NextStage() : nullptr, false, true);
}

void SceneChanger::OnEnable() {
  // Subscribed under this object as target, which lets OnDisable drop it with RemoveTarget;
  // otherwise the lambda's raw pointer could outlive the component.
  Engine::SceneManager::Of(*world()).sceneLoaded +=
      Engine::Callback<Engine::Scene*, Engine::LoadSceneMode>::Lambda(this, [this](Engine::Scene*, Engine::LoadSceneMode) {
        onSceneLoaded.Invoke();
      }, "SceneLoaded");
}

void SceneChanger::OnDisable() { Engine::SceneManager::Of(*world()).sceneLoaded.RemoveTarget(this); }

}  // namespace Core
