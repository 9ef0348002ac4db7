/*
 * Shares streamed assets by address, so that several users of one address get the same object and
 * the same load. A request looks in the cache first, then among the loads in flight, and asks the
 * streamer last; successful results go into the cache along with the handle that keeps them
 * loaded. Templates and data assets have separate caches but share the table of running loads. The
 * tables are static and outlive a world, whereas the streamer is looked up through the current
 * world at each use.
 */
#include "game/core/streaming/AddressableManager.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/scene/World.h"

namespace Core {

std::unordered_map<std::string, AddressableManager::CachedObject> AddressableManager::loadedGameObjects;
std::unordered_map<std::string, AddressableManager::CachedAsset> AddressableManager::loadedObjects;
std::unordered_map<std::string, Engine::AssetHandleBase> AddressableManager::operations;

namespace {
Engine::AssetStreamer* Streamer() {
  auto* world = Engine::World::Current();
  return world ? &Engine::AssetStreamer::Of(*world) : nullptr;
}

// Still loaded by somebody else after our handle went.
bool StillLoaded(const std::string& address) {
  auto* s = Streamer();
  return s && s->ReferenceCount(address) > 0;
}
}  // namespace

Engine::GameObject* AddressableManager::GetObject(const AssetReferenceGameObject& reference) {
  const std::string& key = reference.address;
  if (auto it = loadedGameObjects.find(key); it != loadedGameObjects.end()) {
    // The entry holds a reference that can go empty when the template is destroyed, so finding the
    // key is not enough.
    if (auto* go = it->second.object.Get()) return go;
    // The cached template went: give its load back before asking again.
    it->second.handle.Release();
    loadedGameObjects.erase(it);
  }
  Engine::AssetHandle<Engine::GameObject> handle;
  if (auto op = operations.find(key); op != operations.end()) {
    // Joins the running load by making a typed handle on its state, instead of starting a second
    // load for the address.
    handle = Engine::AssetHandle<Engine::GameObject>(op->second.state());
  } else {
    auto* s = Streamer();
    if (!s) return nullptr;
    handle = s->LoadAssetAsync<Engine::GameObject>(key);
  }
  handle.WaitForCompletion();
  Engine::GameObject* go = handle.Result();
  if (!go) {
    // The streamer logged the failure; nothing cached, so a later call tries again.
    handle.Release();
    return nullptr;
  }
  loadedGameObjects[key] = CachedObject{Engine::Ref<Engine::GameObject>(go), handle};
  return go;
}

void AddressableManager::Release(const AssetReferenceGameObject& reference) {
  auto it = loadedGameObjects.find(reference.address);
  if (it == loadedGameObjects.end()) return;
  // Copied because erasing destroys the entry while its handle and object are still needed.
  CachedObject entry = it->second;
  loadedGameObjects.erase(it);
  entry.handle.Release();
  // The count is read after our own release. With two holders it drops from 2 to 1, and the
  // template stays cached with an empty handle; as the last holder we bring it to 0 and the entry
  // stays out.
  if (StillLoaded(reference.address) && entry.object.Get())
    loadedGameObjects[reference.address] = CachedObject{entry.object, {}};
}

void AddressableManager::Release(const Engine::AssetReference& reference) {
  auto it = loadedObjects.find(reference.address);
  if (it == loadedObjects.end()) return;
  CachedAsset entry = it->second;
  loadedObjects.erase(it);
  entry.handle.Release();
  if (StillLoaded(reference.address) && entry.asset) loadedObjects[reference.address] = CachedAsset{entry.asset, {}};
}

void AddressableManager::ReleaseAll() {
  // The entries are moved to a local map because the loop may put some back into the member, which
  // must not change while it is being walked. A moved-from map has no guaranteed content, hence
  // the clear.
  auto all = std::move(loadedGameObjects);
  loadedGameObjects.clear();
  for (auto& [key, entry] : all) {
    entry.handle.Release();
    if (StillLoaded(key) && entry.object.Get()) loadedGameObjects[key] = CachedObject{entry.object, {}};
  }
}

void AddressableManager::LoadObject(const Engine::AssetReference& reference, bool isTemplate,
                                    std::function<void(const Loaded&)> done) {
  const std::string key = reference.address;
  // A template entry whose object has gone does not count as cached and falls through to a new
  // load.
  if (isTemplate) {
    if (auto it = loadedGameObjects.find(key); it != loadedGameObjects.end() && it->second.object.Get()) {
      if (done) done(Loaded{it->second.object.Get(), nullptr});
      return;
    }
  } else if (auto it = loadedObjects.find(key); it != loadedObjects.end() && it->second.asset) {
    if (done) done(Loaded{nullptr, it->second.asset});
    return;
  }
  auto finish = [key, isTemplate, done](const Engine::AssetHandleBase& h) {
    // The order matters for a callback that asks for the same address again: the load is off the
    // table and the result cached before `done` runs, so the second request is answered from the
    // cache. After a failure nothing is cached, and such a request starts a new load.
    operations.erase(key);
    Loaded result{h.ObjectResult(), h.AssetResult()};
    if (isTemplate) {
      if (result.object)
        loadedGameObjects[key] = CachedObject{Engine::Ref<Engine::GameObject>(result.object),
                                              Engine::AssetHandle<Engine::GameObject>(h.state())};
    } else if (result.asset) {
      loadedObjects[key] = CachedAsset{result.asset, Engine::AssetHandle<Engine::DataAsset>(h.state())};
    }
    if (done) done(result);
  };
  if (auto op = operations.find(key); op != operations.end()) {
    // Someone else started it: wait on the same load; its first waiter caches the result.
    Engine::AssetHandle<Engine::DataAsset> h(op->second.state());
    // The handle's type is only a means to attach here. The callback reads both the object and the
    // asset result, so it also serves a template load.
    h.Completed([done](const Engine::AssetHandle<Engine::DataAsset>& r) {
      if (done) done(Loaded{r.ObjectResult(), r.AssetResult()});
    });
    return;
  }
  auto* s = Streamer();
  if (!s) {
    // Without a world the callback still runs, with both results empty, so a caller waiting for it
    // is not left hanging.
    if (done) done(Loaded{});
    return;
  }
  if (isTemplate) {
    auto h = s->LoadAssetAsync<Engine::GameObject>(key);
    // Entered before the callback is attached: should the load complete at once, `finish` must
    // find the entry to erase, or a finished load would stay listed as running.
    operations[key] = h;
    h.Completed([finish](const Engine::AssetHandle<Engine::GameObject>& r) { finish(r); });
  } else {
    auto h = s->LoadAssetAsync<Engine::DataAsset>(key);
    operations[key] = h;
    h.Completed([finish](const Engine::AssetHandle<Engine::DataAsset>& r) { finish(r); });
  }
}

// Unlike Release, this does not put the asset back in the cache when other holders keep it loaded;
// the next request goes through the streamer again.
void AddressableManager::UnloadObject(const Engine::AssetReference& reference) {
  auto it = loadedObjects.find(reference.address);
  if (it == loadedObjects.end()) return;
  auto handle = it->second.handle;
  loadedObjects.erase(it);
  handle.Release();
}

// Empties the tables without calling Release on the entries or running the callbacks of pending
// loads.
void AddressableManager::ResetForRun() {
  loadedGameObjects.clear();
  loadedObjects.clear();
  operations.clear();
}

}  // namespace Core
