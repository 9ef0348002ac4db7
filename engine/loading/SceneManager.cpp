/*
 * Queues scene loads, unloads and asset cleanups, then carries them out in PostFrame. A call that
 * asks for one of these checks its input and hands back an operation, already failed when the
 * input is bad; the world itself changes later. PostFrame runs the unloads, steps the loads
 * through Advance, passes built scenes to Activate from the front of the queue, and ends with the
 * cleanups. Between Advance and Activate a scene is in the world but hidden, so LoadedScenes and
 * the lookups built on it leave it out.
 */
#include "engine/loading/SceneManager.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/loading/SceneBuilder.h"
#include "engine/scene/World.h"
#include "engine/serialization/DataErrors.h"

namespace Engine {

SceneManager::SceneManager(World& world) : world_(world), db_(AssetDatabase::Of(world)) {
  // A bad list is logged and left empty: scenes still load by path.
  if (db_.Exists("scenes/build.json")) (void)buildList_.Load(db_);
}

SceneManager::~SceneManager() = default;

// Adds the system on the first call, so later calls for the same world share its queues and build
// list.
SceneManager& SceneManager::Of(World& world) {
  if (auto* m = world.GetSystem<SceneManager>()) return *m;
  return *world.AddSystem<SceneManager>(world);
}

// ---- loading -------------------------------------------------------------------------------

std::shared_ptr<AsyncOperation> SceneManager::Start(int index, std::string_view asked, LoadSceneMode mode, bool sync) {
  auto op = std::make_shared<AsyncOperation>();
  const std::string& path = buildList_.PathOf(index);
  // An empty path is how an unknown index shows, including the negative one a failed name lookup
  // gives. The caller still gets an operation, never null, and nothing is queued.
  if (path.empty()) {
    // The overloads by index pass an empty `asked`, so LoadScene(7) on a list of three reports
    // index 7 and the count 3, while an unknown name is quoted itself.
    std::string why = index < 0 && !asked.empty()
                          ? fmt::format("Scene '{}' couldn't be loaded because it is not in the build list", asked)
                          : fmt::format("Scene with build index {} couldn't be loaded: the build list has {} scenes",
                                        index, buildList_.count());
    Log::Error("{}", why);
    op->SetSceneName(std::string(asked));
    op->Fail(why);
    return op;
  }
  op->SetSceneName(buildList_.NameOf(index));
  // The operation is shared: the caller watches the same object that PostFrame advances. The load
  // starts at stage 0.
  loads_.push_back(Load{op, path, buildList_.NameOf(index), index, mode, sync});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return Start(buildList_.IndexOf(name), name, mode, true);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  return Start(buildIndex, {}, mode, true);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return Start(buildList_.IndexOf(name), name, mode, false);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  return Start(buildIndex, {}, mode, false);
}

// Moves one load forward. A synchronous load passes both stages in one call. An asynchronous one
// takes a call for each: progress 0.1 in its first PostFrame, then built with 0.9 in the next,
// where it may also activate.
void SceneManager::Advance(Load& l) {
  if (l.stage == 0) {
    // First step: the file is read (a parse here also warms the OS cache for the build).
    l.stage = 1;
    l.op->SetProgress(0.1f);
    if (!l.sync) return;
  }
  if (l.stage == 1) {
    l.stage = 2;
    Scene* s = world_.CreateScene(l.name, l.buildIndex, l.path);
    s->SetLoaded(false);
    s->SetHidden(true);  // built objects stay out of queries and do not wake until activation
    // The count taken before the build shows whether this build reported anything. If not,
    // DataErrors::Last() would be an older, unrelated message, so the general text is used.
    size_t before = DataErrors::Count();
    auto r = SceneBuilder::BuildScene(db_, l.path, s);
    if (!r.ok) {
      // The half-made scene leaves the world and `l.scene` stays null. Failing the operation is
      // what makes PostFrame drop this load before its stage is looked at.
      world_.RemoveScene(s);
      std::string why = fmt::format("Scene '{}' couldn't be loaded: {}", l.name,
                                    DataErrors::Count() > before ? DataErrors::Last() : std::string("bad scene file"));
      Log::Error("{}", why);
      l.op->Fail(why);
      return;
    }
    // Data errors alone do not stop a load: they are noted on the operation and the scene still
    // activates with what was built.
    if (r.errors > 0) l.op->NoteError(fmt::format("Scene '{}' has {} data error(s)", l.name, r.errors));
    l.scene = s;
    l.op->SetScene(s);
    l.op->SetProgress(0.9f);
  }
}

// Makes a built scene visible, replaces the others in Single mode, wakes its objects and then
// notifies. The order matters, since handlers and woken objects can query the manager.
void SceneManager::Activate(Load& l) {
  Scene* s = l.scene;
  Scene* before = world_.GetActiveScene();
  std::vector<Scene*> replaced;
  // Taken while the new scene is still hidden, so the list of scenes to remove cannot contain it.
  if (l.mode == LoadSceneMode::Single) replaced = LoadedScenes();
  s->SetHidden(false);
  s->SetLoaded(true);
  // Active first, so removing the old active scene does not pick a stand-in.
  if (l.mode == LoadSceneMode::Single || !IsLoadedScene(before) || before->buildIndex() < 0) world_.SetActiveScene(s);
  for (Scene* other : replaced) RemoveScene(other);
  // Wake and enable every object first, object by object; starts run before the first update.
  auto roots = s->GetRootGameObjects();
  // The roots are a snapshot, and waking one can run code that moves a later one elsewhere; the
  // scene check leaves such an object out.
  for (GameObject* go : roots)
    if (go && go->scene() == s) world_.WakeTree(go);
  if (world_.GetActiveScene() != before) activeSceneChanged.Invoke(before, world_.GetActiveScene());
  // Finished before the notification, so sceneLoaded handlers already see the operation as done.
  l.op->Finish();
  sceneLoaded.Invoke(s, l.mode);
}

void SceneManager::PostFrame(World&) {
  // Unloads asked for this frame happen first, so "unload old, load new" swaps cleanly.
  auto unloads = std::move(unloads_);
  // The list is emptied before the loop, so an unload asked for by a handler while it runs waits
  // for the next frame.
  unloads_.clear();
  for (auto& u : unloads) {
    // Checked again because things may have changed since the request. If one scene was asked to
    // unload twice in a frame, the first request removes it and the second fails here. The check
    // compares pointers only and does not read the scene.
    if (!IsLoadedScene(u.scene)) {
      u.op->Fail("the scene is not loaded");
      continue;
    }
    RemoveScene(u.scene);
    u.op->SetScene(nullptr);
    u.op->Finish();
  }
  // Loads advance together; activation goes strictly in the order they were started.
  for (auto& l : loads_)
    if (!l.op->isDone()) Advance(l);
  // Only the front may activate. An asynchronous load held by `allowSceneActivation` therefore
  // also holds back a synchronous one started after it, even though that one is already built.
  while (!loads_.empty()) {
    Load& l = loads_.front();
    if (l.op->isDone()) {  // failed
      loads_.pop_front();
      continue;
    }
    // The stage test also stops at loads that handlers started during this loop: they are at stage
    // 0 and get their first step next frame.
    if (l.stage < 2 || !(l.sync || l.op->allowSceneActivation)) break;
    // Moved out and popped before activation, because handlers may add to the queue and
    // pendingCount should no longer include this load.
    Load taken = std::move(l);
    loads_.pop_front();
    Activate(taken);
  }
  // Cleanups come last, so assets held only by scenes removed this frame can already count as
  // unused.
  auto cleanups = std::move(cleanups_);
  cleanups_.clear();
  for (auto& c : cleanups) {
    db_.UnloadUnused();
    c->Finish();
  }
}

// ---- unloading -----------------------------------------------------------------------------

bool SceneManager::IsLoadedScene(const Scene* s) const {
  if (!s) return false;
  for (Scene* l : LoadedScenes())
    if (l == s) return true;
  return false;
}

// The streamer and the sceneUnloaded handlers run while the scene still exists; after
// world_.RemoveScene the pointer must not be used.
void SceneManager::RemoveScene(Scene* s) {
  Scene* before = world_.GetActiveScene();
  if (auto* streamer = world_.GetSystem<AssetStreamer>()) streamer->ReleaseScene(s);
  sceneUnloaded.Invoke(s);
  world_.RemoveScene(s);
  Scene* after = world_.GetActiveScene();
  // The old scene is given as null because it has just been removed. In a Single load the new
  // scene is already active, so this stays quiet and Activate sends the change.
  if (after != before) activeSceneChanged.Invoke(nullptr, after);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  auto op = std::make_shared<AsyncOperation>();
  // A scene still being built is hidden and so is refused here too, as is null.
  if (!IsLoadedScene(scene)) {
    Log::Error("Unloading a scene that is not loaded");
    op->Fail("the scene is not loaded");
    return op;
  }
  op->SetScene(scene);
  op->SetSceneName(scene->name());
  unloads_.push_back(Unload{op, scene});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  if (Scene* s = GetSceneByName(name)) return UnloadSceneAsync(s);
  auto op = std::make_shared<AsyncOperation>();
  Log::Error("Scene '{}' is not loaded and cannot be unloaded", name);
  op->SetSceneName(std::string(name));
  op->Fail("the scene is not loaded");
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
  if (Scene* s = GetSceneByBuildIndex(buildIndex)) return UnloadSceneAsync(s);
  auto op = std::make_shared<AsyncOperation>();
  Log::Error("Scene with build index {} is not loaded and cannot be unloaded", buildIndex);
  op->Fail("the scene is not loaded");
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  cleanups_.push_back(op);
  return op;
}

// ---- queries -------------------------------------------------------------------------------

Scene* SceneManager::GetActiveScene() const { return world_.GetActiveScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!IsLoadedScene(scene)) return false;
  Scene* before = world_.GetActiveScene();
  if (!world_.SetActiveScene(scene)) return false;
  if (before != scene) activeSceneChanged.Invoke(before, scene);
  return true;
}

// Builds a new list on each call, so callers can remove scenes while walking it.
std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : world_.scenes())
    if (!s->hidden() && s->isLoaded() && s.get() != world_.PersistentScene()) out.push_back(s.get());
  return out;
}

Scene* SceneManager::GetSceneAt(int i) const {
  auto all = LoadedScenes();
  return i >= 0 && i < static_cast<int>(all.size()) ? all[i] : nullptr;
}

// With duplicate names the first scene in the list wins.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (Scene* s : LoadedScenes())
    if (s->name() == name) return s;
  return nullptr;
}

// A negative index matches nothing, even a scene whose own build index is negative.
Scene* SceneManager::GetSceneByBuildIndex(int index) const {
  for (Scene* s : LoadedScenes())
    if (index >= 0 && s->buildIndex() == index) return s;
  return nullptr;
}

Scene* SceneManager::SceneOf(const GameObject* go) { return go ? go->scene() : nullptr; }

void SceneManager::MoveGameObjectToScene(GameObject* go, Scene* scene) {
  // The persistent scene needs its own test because LoadedScenes leaves it out. A null scene ends
  // in the error.
  if (scene != world_.PersistentScene() && !IsLoadedScene(scene)) {
    Log::Error("Objects can only move to a loaded scene");
    return;
  }
  world_.MoveGameObjectToScene(go, scene);
}

}  // namespace Engine
