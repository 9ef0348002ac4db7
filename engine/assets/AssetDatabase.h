#pragma once
// The asset store of one world: reads data assets, images and templates from the assets folder
// of the installed game (next to the executable, or --assets DIR). Each path loads once and is
// shared; UnloadUnused drops what nobody else holds. Paths are relative to the assets folder
// with '/' separators ("characters/Vava.json"); absolute paths and ".." are refused.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"
#include "engine/serialization/ReadContext.h"

namespace Engine {

class GameObject;
class Scene;
class World;

class AssetDatabase final : public WorldSystem {
 public:
  explicit AssetDatabase(World& world);
  ~AssetDatabase() override;

  /// The store of `world`, added on first use.
  static AssetDatabase& Of(World& world);
  /// Folder every new store starts with (set once by the app; tests point it at test data).
  static void SetDefaultRoot(std::filesystem::path root);
  static const std::filesystem::path& DefaultRoot();

  void SetRoot(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  /// The shared asset at `path` (.json data asset, .png texture, "atlas.json#sprite"), or none
  /// with one error line naming the file and what went wrong.
  [[nodiscard]] std::shared_ptr<DataAsset> LoadAsset(std::string_view path);
  template <class T>
  [[nodiscard]] std::shared_ptr<T> Load(std::string_view path);
  /// Cached only: none when `path` was not loaded.
  [[nodiscard]] std::shared_ptr<DataAsset> Find(std::string_view path) const;
  /// True when a file exists at `path` (no error when it does not).
  bool Exists(std::string_view path) const;

  /// Paths of every data asset file whose class is T or derives from it, sorted.
  template <class T>
  std::vector<std::string> PathsOf();
  /// Loads every data asset of class T (registries that collect all assets of a kind).
  template <class T>
  std::vector<std::shared_ptr<T>> LoadAll();
  /// Every .json file under the assets folder with its "type" (empty for scenes, lists...).
  const std::vector<std::pair<std::string, std::string>>& Index();

  /// The root object of the template at `path`, built once into the hidden template store and
  /// never woken there; Instantiate it to use it. None with an error when it cannot be built.
  GameObject* LoadTemplate(std::string_view path);
  /// A built-in resource template by name ("ControllerDisconnect": resources/<name>.json).
  GameObject* LoadResource(std::string_view name);
  /// Destroys a loaded template (clones made from it stay); false when it was not loaded.
  bool UnloadTemplate(std::string_view path);
  /// Path of a loaded template root; empty for other objects.
  std::string_view TemplatePathOf(const Object* root) const;
  Scene* TemplateStore();

  /// What another module's loader made of the file at `key` (clips, controllers, timelines), held
  /// weakly: shared in this world while anyone holds it, never seen by another world.
  template <class T>
  std::shared_ptr<const T> FindLoaded(std::string_view key) const {
    return std::static_pointer_cast<const T>(FindLoadedAs(typeid(T), key));
  }
  template <class T>
  void KeepLoaded(std::string_view key, const std::shared_ptr<const T>& loaded) {
    KeepLoadedAs(typeid(T), key, loaded);
  }

  /// Drops cached data assets nobody else holds; returns how many were dropped.
  size_t UnloadUnused();
  size_t CachedCount() const { return cache_.size(); }

  /// A filesystem path for an asset path, or empty (with an error) when the path is unsafe.
  std::filesystem::path FilePath(std::string_view path, bool report = true) const;
  /// Normalised form used as cache key ("./a//b.json" -> "a/b.json"); empty when unsafe.
  static std::string Normalize(std::string_view path);

  /// Reading context whose relative data asset and template paths resolve in this store.
  ReadContext& context() { return *context_; }
  World& world() { return world_; }

 private:
  std::shared_ptr<DataAsset> LoadUncached(const std::string& key);
  std::vector<std::string> PathsWhere(bool (*isA)(std::string_view type));
  std::shared_ptr<const void> FindLoadedAs(const std::type_info& type, std::string_view key) const;
  void KeepLoadedAs(const std::type_info& type, std::string_view key, std::shared_ptr<const void> loaded);

  World& world_;
  std::filesystem::path root_;
  std::unordered_map<std::string, std::shared_ptr<DataAsset>> cache_;
  std::unordered_map<std::string, Ref<GameObject>> templates_;
  std::unordered_map<std::string, std::weak_ptr<const void>> loaded_;  // by type name and key
  std::vector<std::string> loadingStack_;  // cycle guard
  bool indexed_ = false;
  std::vector<std::pair<std::string, std::string>> index_;
  Scene* templateStore_ = nullptr;
  std::unique_ptr<ReadContext> context_;
};

template <class T>
std::shared_ptr<T> AssetDatabase::Load(std::string_view path) {
  auto a = LoadAsset(path);
  if (!a) return nullptr;
  auto t = std::dynamic_pointer_cast<T>(a);
  if (!t) Log::Error("Asset '{}' is a {}, not a {}", path, ClassRegistry::NameOf(*a), ClassRegistry::NameOf<T>());
  return t;
}

template <class T>
std::vector<std::string> AssetDatabase::PathsOf() {
  return PathsWhere([](std::string_view type) { return ClassRegistry::IsA<T>(type); });
}

template <class T>
std::vector<std::shared_ptr<T>> AssetDatabase::LoadAll() {
  std::vector<std::shared_ptr<T>> out;
  for (auto& p : PathsOf<T>())
    if (auto a = std::dynamic_pointer_cast<T>(LoadAsset(p))) out.push_back(std::move(a));
  return out;
}

/// Load<T>(path) on the current world's store; none when no world exists.
template <class T>
[[nodiscard]] std::shared_ptr<T> Load(std::string_view path);

[[nodiscard]] std::shared_ptr<DataAsset> LoadAssetInCurrentWorld(std::string_view path);
template <class T>
std::shared_ptr<T> Load(std::string_view path) {
  auto a = LoadAssetInCurrentWorld(path);
  if (!a) return nullptr;
  auto t = std::dynamic_pointer_cast<T>(a);
  if (!t) Log::Error("Asset '{}' is a {}, not a {}", path, ClassRegistry::NameOf(*a), ClassRegistry::NameOf<T>());
  return t;
}

}  // namespace Engine
