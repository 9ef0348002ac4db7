#pragma once
// Streaming of assets by address or reference: loads complete on the next frame (or at once
// through WaitForCompletion), are counted per asset, and are freed when the last handle is
// released. A scene's unload releases every handle asked for while it was the active scene.
//
// Addresses are asset paths, or names listed in assets/addresses.json:
//   {"addresses": {"Vava": "characters/Vava.json", "HitSpark": "effects/HitSpark.json"}}
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class AssetDatabase;
class Transform;
class World;

class AssetStreamer final : public WorldSystem {
 public:
  explicit AssetStreamer(World& world);
  ~AssetStreamer() override;
  /// The streamer of `world`, added on first use.
  static AssetStreamer& Of(World& world);

  /// Data asset (T derives DataAsset) or template (T = GameObject; .json files with "root").
  template <class T>
  AssetHandle<T> LoadAssetAsync(std::string_view address) {
    return AssetHandle<T>(Begin(address, std::is_same_v<T, GameObject>, false, nullptr));
  }
  template <class T>
  AssetHandle<T> LoadAssetAsync(const AssetReference& ref) {
    return LoadAssetAsync<T>(std::string_view(ref.address));
  }
  /// Loads a template and clones it (active, under `parent`); releasing destroys the clone.
  AssetHandle<GameObject> InstantiateAsync(std::string_view address, Transform* parent = nullptr);
  AssetHandle<GameObject> InstantiateAsync(const AssetReference& ref, Transform* parent = nullptr) {
    return InstantiateAsync(std::string_view(ref.address), parent);
  }

  void Release(AssetHandleBase& handle) { handle.Release(); }
  /// Releases the handle that instantiated `instance`; false when none did.
  bool ReleaseInstance(GameObject* instance);
  /// Releases every live handle asked for while `scene` was active.
  void ReleaseScene(const Scene* scene);

  /// Live references to the asset at `address` (0 when not loaded).
  int ReferenceCount(std::string_view address) const;
  /// The asset path an address stands for; empty when it is not valid.
  std::string Resolve(std::string_view address);

  void EarlyUpdate(World&) override;
  int Order() const override { return -100; }

  // Used by handles.
  void Complete(detail::StreamLoad& load);
  void ReleaseLoad(detail::StreamLoad& load);

 private:
  struct Entry {
    int count = 0;
    std::shared_ptr<DataAsset> asset;
    bool isTemplate = false;
  };
  std::shared_ptr<detail::StreamLoad> Begin(std::string_view address, bool isTemplate, bool instantiate, Transform* parent);
  void LoadAddresses();

  World& world_;
  AssetDatabase& db_;
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::shared_ptr<detail::StreamLoad>> pending_;
  std::vector<std::weak_ptr<detail::StreamLoad>> live_;
  std::unordered_map<std::string, std::string> addresses_;
  bool addressesLoaded_ = false;
};

}  // namespace Engine
