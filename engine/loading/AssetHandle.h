#pragma once
// A handle on one streamed load: done, valid, result, completion callbacks, a blocking wait and
// release. Copies share the load; Release gives back the handle's one reference (once).
// A failed load completes with an empty result and an error line, so nothing waits forever.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Engine {

class AssetStreamer;
class Scene;

enum class AsyncStatus { None = 0, Succeeded = 1, Failed = 2 };

namespace detail {
struct StreamLoad {
  AssetStreamer* owner = nullptr;  // none once the streamer is gone
  std::string key;                 // normalised asset path
  bool isTemplate = false;
  bool instantiate = false;
  Ref<GameObject> parent;
  int ownerScene = 0;              // handle of the scene that asked
  bool done = false;
  bool released = false;
  AsyncStatus status = AsyncStatus::None;
  std::string error;
  std::shared_ptr<DataAsset> asset;
  Ref<GameObject> object;          // template root, or the instance
  std::vector<std::function<void()>> completed;
};
}  // namespace detail

class AssetHandleBase {
 public:
  AssetHandleBase() = default;
  explicit AssetHandleBase(std::shared_ptr<detail::StreamLoad> s) : s_(std::move(s)) {}

  /// True while the handle refers to a load that was not released.
  bool IsValid() const { return s_ && !s_->released; }
  bool IsDone() const { return s_ && s_->done; }
  AsyncStatus Status() const { return s_ ? s_->status : AsyncStatus::None; }
  float PercentComplete() const { return IsDone() ? 1.f : 0.f; }
  const std::string& error() const;
  const std::string& key() const;
  /// Completes the load now (reads the file on this thread) and returns when it is done.
  void WaitForCompletion();
  /// Gives back this handle's reference; the asset is freed when the last one goes.
  void Release();

  std::shared_ptr<DataAsset> AssetResult() const { return s_ ? s_->asset : nullptr; }
  GameObject* ObjectResult() const { return s_ ? s_->object.Get() : nullptr; }
  const std::shared_ptr<detail::StreamLoad>& state() const { return s_; }
  bool operator==(const AssetHandleBase& o) const { return s_ == o.s_; }

 protected:
  void AddCompleted(std::function<void()> f);
  std::shared_ptr<detail::StreamLoad> s_;
};

/// T is a data asset class (the result is shared_ptr<T>) or GameObject (a template or instance).
template <class T>
class AssetHandle : public AssetHandleBase {
 public:
  AssetHandle() = default;
  explicit AssetHandle(std::shared_ptr<detail::StreamLoad> s) : AssetHandleBase(std::move(s)) {}

  auto Result() const {
    if constexpr (std::is_same_v<T, GameObject>)
      return ObjectResult();
    else
      return std::dynamic_pointer_cast<T>(AssetResult());
  }
  /// Called once on completion (at once when already done), success or not.
  void Completed(std::function<void(const AssetHandle<T>&)> f) {
    AssetHandle<T> self = *this;
    AddCompleted([self, f = std::move(f)] { f(self); });
  }
};

}  // namespace Engine
