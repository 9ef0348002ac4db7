#pragma once
// Streams characters' animator controllers, shared per reference. A controller asked for one by
// one stays through the next section change; a section change releases what it no longer needs
// and a scene change everything but the heroes' controllers.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/routines/Routine.h"
#include "game/core/Singleton.h"
#include "game/core/streaming/AnimatorControllerAsset.h"

namespace Core {

class AnimatorManager : public Singleton<AnimatorManager> {
 public:
  using Handle = Engine::AssetHandle<AnimatorControllerAsset>;
  using Callback = std::function<void(std::shared_ptr<AnimatorControllerAsset>)>;

  std::unordered_map<std::string, Handle> _animatorsHandles;
  /// Keep-alive counts in the order they were first added.
  std::vector<std::pair<Engine::AssetReference, int>> _additionalLoadedAnimators;
  int _loadingOperations = 0;

  bool IsReleasingAll() const { return isReleasingAll_; }
  bool IsReady() const { return _loadingOperations == 0; }

  void LoadAnimator(const Engine::AssetReference& reference, Callback callback);
  void LoadAnimator(const Engine::AssetReference& reference);
  void ManageLoadedCharacters(std::vector<Engine::AssetReference> references);
  void ReleaseAll();

  /// The four heroes' controllers are never released.
  static bool IsKeptName(const std::string& assetName);

 private:
  Engine::Routine Request(Engine::AssetReference reference, Callback callback);
  Engine::Routine ManageSection(std::vector<Engine::AssetReference> references);
  Engine::Routine ReleaseAllRoutine();
  std::vector<Handle> ReleaseHandles(const std::vector<std::string>& guids);
  static bool AnyValid(const std::vector<Handle>& handles);
  std::vector<std::string> ReleaseList(const std::vector<std::string>& kept) const;
  int* KeepAlive(const Engine::AssetReference& reference);
  void ForgetReleased(const Engine::AssetReference& reference);

  bool isReleasingAll_ = false;
};

}  // namespace Core
