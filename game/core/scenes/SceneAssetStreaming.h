#pragma once
// What the scene swap needs from the per-scene streamed-asset loader: release a scene's assets
// when it goes, load the next scene's, and say when releasing is over. Until a loader is set,
// nothing is streamed and releasing is always done.
#include <string>

#include "engine/scene/ServiceRegistry.h"

namespace Core {

class ISceneAssetStreaming {
 public:
  virtual ~ISceneAssetStreaming() = default;
  virtual void UnloadAddressablesForScene(const std::string& sceneName) = 0;
  virtual void LoadAddressablesForScene(const std::string& sceneName) = 0;
  virtual bool IsReleasing() const = 0;

  /// The loader of the current world, or none (the loader provides itself when it wakes).
  static ISceneAssetStreaming* Current() {
    return Engine::ServiceRegistry::Find<ISceneAssetStreaming>(static_cast<const Engine::Component*>(nullptr));
  }
};

}  // namespace Core
