#pragma once
// Recording stand-ins for the scene-flow services a test world lacks: an additive scene loader
// (so a missing manager does not load the real "Managers" scene), a stage runner and the input
// manager's last-input clock. Each provides its service in its own world when it wakes.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneFlowServices.h"

namespace CoreTesting {

class SceneLoadRecorder : public Engine::Component, public Core::IAdditiveSceneLoader {
 public:
  std::vector<std::string> requested;
  void Awake() override { world()->services().Provide<Core::IAdditiveSceneLoader>(this); }
  void OnDestroy() override { world()->services().Withdraw<Core::IAdditiveSceneLoader>(this); }
  void LoadAdditive(const std::string& sceneName) override { requested.push_back(sceneName); }
};

/// Places a scene-load recorder in `world` and returns it.
inline SceneLoadRecorder* RecordSceneLoads(Engine::World& world) {
  return world.CreateGameObject("SceneLoads")->AddComponent<SceneLoadRecorder>();
}

class FakeStageRunner : public Engine::Component, public Core::IStageRunner {
 public:
  struct Call {
    std::shared_ptr<Engine::DataAsset> stage;
    bool restart, won;
  };
  std::vector<Call> calls;
  std::shared_ptr<Engine::DataAsset> current, next;
  void Awake() override { world()->services().Provide<Core::IStageRunner>(this); }
  void OnDestroy() override { world()->services().Withdraw<Core::IStageRunner>(this); }
  void OnLevelCompleted(std::shared_ptr<Engine::DataAsset> stage, bool restart, bool won) override {
    calls.push_back({std::move(stage), restart, won});
  }
  std::shared_ptr<Engine::DataAsset> CurrentStage() const override { return current; }
  std::shared_ptr<Engine::DataAsset> NextStage() const override { return next; }
};

class FakeInputActivity : public Engine::Component, public Core::IInputActivity {
 public:
  float lastInput = -1, lastMouse = -1;
  void Awake() override { world()->services().Provide<Core::IInputActivity>(this); }
  void OnDestroy() override { world()->services().Withdraw<Core::IInputActivity>(this); }
  float LastInputTime() const override { return lastInput; }
  float LastMouseMove() const override { return lastMouse; }
};

}  // namespace CoreTesting
