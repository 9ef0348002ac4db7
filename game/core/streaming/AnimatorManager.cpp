/*
 * Keeps one handle per asset address and answers every request for that address from it. Requests
 * with a callback also raise a keep-alive count, which section changes wear down; requests without
 * one leave the counts alone. Both kinds of release mark handles as released, wait until none is
 * valid, and only then drop the map entries. A full release first lets running loads finish, while
 * new requests wait on its flag.
 */
#include "game/core/streaming/AnimatorManager.h"

#include <algorithm>
#include <cctype>

#include "engine/loading/AssetStreamer.h"
#include "engine/routines/Waits.h"

namespace Core {

ENGINE_REGISTER_CLASS(AnimatorManager, "Core.AnimatorManager");

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
const std::string& Guid(const Engine::AssetReference& r) { return r.address; }
}  // namespace

bool AnimatorManager::IsKeptName(const std::string& assetName) {
  // The whole name must match, in any letter case: "Vava" is kept, "vava2" is not.
  const std::string n = Lower(assetName);
  return n == "zeziz" || n == "vuzedad" || n == "vedade" || n == "vava";
}

// The pointer leads into the vector, so it is good only until an entry is added or removed.
int* AnimatorManager::KeepAlive(const Engine::AssetReference& reference) {
  for (auto& [ref, count] : _additionalLoadedAnimators)
    if (ref == reference) return &count;
  return nullptr;
}

void AnimatorManager::ForgetReleased(const Engine::AssetReference& reference) {
  // A handle given back elsewhere no longer holds its controller: it must not answer as loaded.
  auto it = _animatorsHandles.find(Guid(reference));
  // During a full release the entry stays, since the release routine erases its own list at the
  // end.
  if (it != _animatorsHandles.end() && !it->second.IsValid() && !isReleasingAll_) _animatorsHandles.erase(it);
}

void AnimatorManager::LoadAnimator(const Engine::AssetReference& reference, Callback callback) {
  ForgetReleased(reference);
  // A repeated request resets the count to 2 rather than adding to it, so many users of one
  // controller do not extend its stay.
  if (int* count = KeepAlive(reference))
    *count = 2;
  else
    _additionalLoadedAnimators.emplace_back(reference, 2);
  auto it = _animatorsHandles.find(Guid(reference));
  // A finished load answers before this call returns, so callers must be ready for their callback
  // to run at once.
  if (it != _animatorsHandles.end() && it->second.IsDone()) {
    if (callback) callback(it->second.Result());
    return;
  }
  StartRoutine(Request(reference, std::move(callback)));
}

void AnimatorManager::LoadAnimator(const Engine::AssetReference& reference) {
  ForgetReleased(reference);
  auto it = _animatorsHandles.find(Guid(reference));
  if (it == _animatorsHandles.end() || !it->second.IsDone()) StartRoutine(Request(reference, nullptr));
}

void AnimatorManager::ManageLoadedCharacters(std::vector<Engine::AssetReference> references) {
  StartRoutine(ManageSection(std::move(references)));
}

void AnimatorManager::ReleaseAll() {
  // Raised now, so a scene change polling right after sees the release.
  isReleasingAll_ = true;
  StartRoutine(ReleaseAllRoutine());
}

Engine::Routine AnimatorManager::Request(Engine::AssetReference reference, Callback callback) {
  // Loading now would record an entry in the map that the release is still emptying.
  if (isReleasingAll_) co_await Engine::WaitWhile([this] { return isReleasingAll_; });
  Handle handle;
  bool loading = false;
  if (auto it = _animatorsHandles.find(Guid(reference)); it != _animatorsHandles.end()) {
    handle = it->second;
  } else {
    // Only the request that starts a load is counted; those that join it are not, so one load
    // counts once.
    ++_loadingOperations;
    loading = true;
    handle = Engine::AssetStreamer::Of(*world()).LoadAssetAsync<AnimatorControllerAsset>(reference);
    // Recorded before waiting, so other requests of this frame share the load.
    _animatorsHandles[Guid(reference)] = handle;
  }
  if (!handle.IsDone()) co_await Engine::WaitUntil([&handle] { return handle.IsDone(); });
  if (callback) callback(handle.Result());
  // Lowered after the callback, so a full release cannot begin releasing until the starter has
  // received its controller.
  if (loading) --_loadingOperations;
}

std::vector<std::string> AnimatorManager::ReleaseList(const std::vector<std::string>& kept) const {
  std::vector<std::string> list;
  for (const auto& [guid, handle] : _animatorsHandles) {
    if (std::find(kept.begin(), kept.end(), guid) != kept.end()) continue;
    // A handle without an asset has no name to check, so it is listed for release like the others.
    auto asset = handle.Result();
    if (asset && IsKeptName(asset->name())) continue;
    list.push_back(guid);
  }
  return list;
}

std::vector<AnimatorManager::Handle> AnimatorManager::ReleaseHandles(const std::vector<std::string>& guids) {
  std::vector<Handle> released;
  for (const auto& guid : guids) {
    auto it = _animatorsHandles.find(guid);
    if (it == _animatorsHandles.end()) continue;
    it->second.Release();
    released.push_back(it->second);
  }
  return released;
}

bool AnimatorManager::AnyValid(const std::vector<Handle>& handles) {
  return std::any_of(handles.begin(), handles.end(), [](const Handle& h) { return h.IsValid(); });
}

Engine::Routine AnimatorManager::ManageSection(std::vector<Engine::AssetReference> references) {
  std::vector<std::string> kept;
  // A count of 2 drops to 1 at the first section change and the controller is kept; at the second
  // it reaches 0, the entry goes, and the controller is released unless the new section lists it.
  for (auto it = _additionalLoadedAnimators.rbegin(); it != _additionalLoadedAnimators.rend(); ++it) --it->second;
  std::erase_if(_additionalLoadedAnimators, [](const auto& e) { return e.second <= 0; });
  for (const auto& r : references) kept.push_back(Guid(r));
  for (const auto& [r, count] : _additionalLoadedAnimators) kept.push_back(Guid(r));
  const auto listed = ReleaseList(kept);
  const auto released = ReleaseHandles(listed);
  // The local copies are watched, and they live in the routine's frame, so the reference stays
  // good across the wait.
  if (AnyValid(released)) co_await Engine::WaitWhile([&released] { return AnyValid(released); });
  for (const auto& guid : listed) _animatorsHandles.erase(guid);
  // Runs after the erase, so a controller that stayed is found as loaded and only the missing ones
  // are requested.
  for (const auto& r : references) LoadAnimator(r);
}

Engine::Routine AnimatorManager::ReleaseAllRoutine() {
  isReleasingAll_ = true;
  // Requests held back by the flag have not raised the count yet, so this waits only for loads
  // already under way.
  if (_loadingOperations > 0) co_await Engine::WaitUntil([this] { return _loadingOperations <= 0; });
  const auto listed = ReleaseList({});
  const auto released = ReleaseHandles(listed);
  if (AnyValid(released)) co_await Engine::WaitWhile([&released] { return AnyValid(released); });
  for (const auto& guid : listed) _animatorsHandles.erase(guid);
  _additionalLoadedAnimators.clear();
  isReleasingAll_ = false;
}

}  // namespace Core
