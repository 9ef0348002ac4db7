#pragma once
// Survives scene changes and knows which stage data asset and which extra animator controllers
// belong to each scene; the scene swap calls it when a scene goes (the stage's intros go, then
// the full releases of the atlas and animator managers) and before the next one activates (the
// stage's intros and first-section characters, then the extra controllers). The heroes'
// controllers are asked for once, when it wakes.
#include <string>
#include <unordered_map>
#include <vector>

#include <memory>

#include "engine/loading/AssetReference.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/scenes/SceneAssetStreaming.h"
#include "game/stage/StageSO.h"

namespace Core {

class AddressablesLoader : public Engine::Component, public ISceneAssetStreaming {
 public:
  struct SceneWithAnimators {
    std::string SceneName;
    std::vector<Engine::AssetReference> AnimatorsReferences;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("SceneName", SceneName);
      v.Field("AnimatorsReferences", AnimatorsReferences);
    }
  };

  struct SceneWithStage {
    std::string SceneName;
    std::shared_ptr<Stages::StageSO> Stage;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("SceneName", SceneName);
      v.Field("Stage", Stage);
    }
  };

  /// The loader of the current world, or none.
  static AddressablesLoader* Instance();

  std::vector<Engine::AssetReference> playersAnimators;
  std::vector<SceneWithStage> scenesWithStage;
  std::vector<SceneWithAnimators> scenesWithAnimators;
  std::unordered_map<std::string, std::shared_ptr<Stages::StageSO>> _scenesWithAddressables;
  std::unordered_map<std::string, std::vector<Engine::AssetReference>> _scenesWithAnimators;

  /// Neither the atlas nor the animator manager runs a full release.
  bool ReleasingDone() const;

  void Awake() override;
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;

  void LoadAddressablesForScene(const std::string& sceneName) override;
  void UnloadAddressablesForScene(const std::string& sceneName) override;
  bool IsReleasing() const override { return !ReleasingDone(); }

 private:
  Engine::Routine LoadPlayers();
};

}  // namespace Core
