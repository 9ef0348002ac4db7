#pragma once
// Survives scene changes and knows which extra animator controllers belong to each scene; the
// scene swap calls it when a scene goes (full releases of the atlas and animator managers) and
// before the next one activates. The heroes' controllers are asked for once, when it wakes.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/loading/AssetReference.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/scenes/SceneAssetStreaming.h"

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

  static AddressablesLoader*& Instance();

  std::vector<Engine::AssetReference> playersAnimators;
  std::vector<SceneWithAnimators> scenesWithAnimators;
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
