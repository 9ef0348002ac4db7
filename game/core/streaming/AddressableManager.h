#pragma once
// Run-wide cache of streamed templates and data assets. Pools ask for templates they need at
// once (GetObject blocks until the file is read); everything else goes through LoadObject.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/DataAsset.h"
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/scene/Ref.h"

namespace Core {

/// A streamed reference whose asset is a template object.
struct AssetReferenceGameObject : Engine::AssetReference {
  using Engine::AssetReference::AssetReference;
};

class AddressableManager {
 public:
  struct CachedObject {
    Engine::Ref<Engine::GameObject> object;
    Engine::AssetHandle<Engine::GameObject> handle;  // empty once only other holders keep it
  };
  struct CachedAsset {
    std::shared_ptr<Engine::DataAsset> asset;
    Engine::AssetHandle<Engine::DataAsset> handle;
  };
  /// What LoadObject yields: a template object or a data asset (both empty when the load failed).
  struct Loaded {
    Engine::GameObject* object = nullptr;
    std::shared_ptr<Engine::DataAsset> asset;
  };

  static std::unordered_map<std::string, CachedObject> loadedGameObjects;
  static std::unordered_map<std::string, CachedAsset> loadedObjects;
  static std::unordered_map<std::string, Engine::AssetHandleBase> operations;

  /// The template now: cached, else the load in flight finished at once, else a blocking load.
  static Engine::GameObject* GetObject(const AssetReferenceGameObject& reference);
  static void Release(const AssetReferenceGameObject& reference);
  static void Release(const Engine::AssetReference& reference);
  static void ReleaseAll();
  /// Calls back once the asset is there (at once when cached), also when the load failed.
  static void LoadObject(const Engine::AssetReference& reference, bool isTemplate, std::function<void(const Loaded&)> done);
  static void UnloadObject(const Engine::AssetReference& reference);
  /// Forgets every table (a new run in the same process).
  static void ResetForRun();
};

}  // namespace Core
