/*
 * Listens for atlas requests from the sprite registry and answers those whose name is in the
 * allowed table. The first request for an atlas starts the load and records its handle by address;
 * later ones wait on that same handle. A full release holds new requests back, lets running loads
 * finish, then releases handles and removes their entries once none is valid. The table is built
 * in Start, which also subscribes to the registry.
 */
#include "game/core/streaming/AtlasManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Callback.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/routines/Waits.h"

namespace Core {

ENGINE_REGISTER_CLASS(AtlasManager, "Core.AtlasManager");

bool AtlasManager::IsKeptName(const std::string& atlasName) {
  std::string n = atlasName;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A substring in any letter case is enough: "UI_Items_01" is kept.
  return n.find("effects") != std::string::npos || n.find("items") != std::string::npos;
}

void AtlasManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("allowedByDefault", allowedByDefault);
}

void AtlasManager::Start() {
  Engine::SpriteAtlasRegistry::Of(*world()).atlasRequested.Add(
      Engine::Callback<std::string, Engine::SpriteAtlasRegistry::Ready>(this, &AtlasManager::LoadAtlas, "LoadAtlas"));
  subscribed_ = true;
  _allowedByDefault.clear();
  for (const auto& entry : allowedByDefault) {
    // The first entry for a name wins; a duplicate is reported and ignored.
    if (!_allowedByDefault.emplace(entry.AtlasName, entry).second)
      Engine::Log::Error("AtlasManager: atlas name {} is listed twice", entry.AtlasName);
  }
}

void AtlasManager::OnDestroy() {
  Singleton::OnDestroy();
  // The registry would otherwise keep a callback to a destroyed manager.
  if (subscribed_ && world()) Engine::SpriteAtlasRegistry::Of(*world()).atlasRequested.RemoveTarget(this);
  subscribed_ = false;
}

void AtlasManager::LoadAtlas(std::string atlasName, Engine::SpriteAtlasRegistry::Ready callback) {
  StartRoutine(Request(std::move(atlasName), std::move(callback)));
}

void AtlasManager::ReleaseAll() {
  // Raised now, so a scene change polling right after sees the release.
  isReleasingAll_ = true;
  StartRoutine(ReleaseAllRoutine());
}

Engine::Routine AtlasManager::Request(std::string atlasName, Engine::SpriteAtlasRegistry::Ready callback) {
  auto allowed = _allowedByDefault.find(atlasName);
  if (allowed == _allowedByDefault.end()) co_return;  // not ours to answer
  // Copied because the routine may suspend below, and the table entry could be gone by then.
  const Engine::AssetReference reference = allowed->second.AtlasToLoad;
  if (isReleasingAll_) co_await Engine::WaitWhile([this] { return isReleasingAll_; });
  const std::string guid = reference.address;
  if (auto it = _atlasesHandles.find(guid); it != _atlasesHandles.end()) {
    // A copy of the handle, so the wait does not depend on the map entry staying in place.
    Handle handle = it->second;
    if (!handle.IsDone()) co_await Engine::WaitUntil([&handle] { return handle.IsDone(); });
    if (callback) callback(handle.Result());
    co_return;
  }
  // Nothing suspends between the lookup above and the recording below, so two requests cannot both
  // start a load for one address.
  ++_loadingOperations;
  Handle handle = Engine::AssetStreamer::Of(*world()).LoadAssetAsync<Engine::SpriteAtlas>(reference);
  _atlasesHandles[guid] = handle;
  // The release decides by atlas name, while the handles are keyed by address; this links the two.
  namesByGuid_[guid] = atlasName;
  if (!handle.IsDone()) co_await Engine::WaitUntil([&handle] { return handle.IsDone(); });
  if (callback) callback(handle.Result());
  // Lowered after the callback, so a waiting full release cannot take the atlas before the
  // requester has it.
  --_loadingOperations;
}

Engine::Routine AtlasManager::ReleaseAllRoutine() {
  isReleasingAll_ = true;
  // Requests parked on the flag are not counted yet, so they cannot hold this wait up.
  if (_loadingOperations > 0) co_await Engine::WaitUntil([this] { return _loadingOperations <= 0; });
  std::vector<std::string> listed;
  std::vector<Handle> released;
  for (auto& [guid, handle] : _atlasesHandles) {
    if (IsKeptName(namesByGuid_[guid])) continue;
    listed.push_back(guid);
    handle.Release();
    released.push_back(handle);
  }
  auto anyValid = [&released] {
    return std::any_of(released.begin(), released.end(), [](const Handle& h) { return h.IsValid(); });
  };
  if (anyValid()) co_await Engine::WaitWhile([&anyValid] { return anyValid(); });
  // Erased from a separate list, since erasing inside the loop above would invalidate its
  // iterator.
  for (const auto& guid : listed) {
    _atlasesHandles.erase(guid);
    namesByGuid_.erase(guid);
  }
  isReleasingAll_ = false;
}

}  // namespace Core
