#pragma once
// Loads and unloads the scenes of the build list in one world.
//
// Load by name or build index, Single (replaces every loaded scene but the persistent one) or
// Additive. LoadScene is synchronous: the scene is built and woken at the end of this frame and
// available from the next. LoadSceneAsync reads and builds the scene inactive over the next
// frames (progress 0 to 0.9), holds at 0.9 while `allowSceneActivation` is false, then wakes and
// enables the scene's objects (starts follow before their first update), reaches 1 and is done.
// Loads in flight activate in the order they were started. A scene that cannot load ends its
// operation with `failed()` and an error; the rest of the world keeps running.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/loading/AsyncOperation.h"
#include "engine/loading/BuildList.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class AssetDatabase;
class GameObject;
class Scene;
class World;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager final : public WorldSystem {
 public:
  explicit SceneManager(World& world);
  ~SceneManager() override;
  /// The manager of `world`, added on first use; it reads the build list of the world's store.
  static SceneManager& Of(World& world);

  BuildList& buildList() { return buildList_; }
  int sceneCountInBuildSettings() const { return buildList_.count(); }

  // ---- loading ---------------------------------------------------------------------------
  std::shared_ptr<AsyncOperation> LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  /// Unloads at the end of the frame; the active scene may be unloaded (another becomes active).
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
  /// Drops cached data assets nobody holds, at the end of the frame.
  std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

  // ---- queries ---------------------------------------------------------------------------
  Scene* GetActiveScene() const;
  /// Refused (false) for the persistent scene and scenes not loaded yet.
  bool SetActiveScene(Scene* scene);
  /// Loaded scenes (not the persistent scene, not template stores), in load order.
  std::vector<Scene*> LoadedScenes() const;
  int sceneCount() const { return static_cast<int>(LoadedScenes().size()); }
  Scene* GetSceneAt(int i) const;
  Scene* GetSceneByName(std::string_view name) const;
  Scene* GetSceneByBuildIndex(int index) const;
  static Scene* SceneOf(const GameObject* go);
  void MoveGameObjectToScene(GameObject* go, Scene* scene);
  /// Operations not done yet.
  size_t pendingCount() const { return loads_.size() + unloads_.size(); }

  // ---- notifications ---------------------------------------------------------------------
  Multicast<Scene*, LoadSceneMode> sceneLoaded;
  Multicast<Scene*> sceneUnloaded;
  Multicast<Scene*, Scene*> activeSceneChanged;

  void PostFrame(World&) override;
  int Order() const override { return 100; }

 private:
  struct Load {
    std::shared_ptr<AsyncOperation> op;
    std::string path;
    std::string name;
    int buildIndex;
    LoadSceneMode mode;
    bool sync;
    int stage = 0;  // 0 queued, 1 read, 2 built
    Scene* scene = nullptr;
  };
  struct Unload {
    std::shared_ptr<AsyncOperation> op;
    Scene* scene;
  };
  std::shared_ptr<AsyncOperation> Start(int buildIndex, std::string_view asked, LoadSceneMode mode, bool sync);
  void Advance(Load& l);
  void Activate(Load& l);
  void RemoveScene(Scene* s);
  bool IsLoadedScene(const Scene* s) const;

  World& world_;
  AssetDatabase& db_;
  BuildList buildList_;
  std::deque<Load> loads_;
  std::vector<Unload> unloads_;
  std::vector<std::shared_ptr<AsyncOperation>> cleanups_;
};

}  // namespace Engine
