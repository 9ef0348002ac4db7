#pragma once
// Answers the engine's late sprite-atlas requests for the atlases listed as allowed, one load
// per atlas shared by every sprite. A scene change releases all but the effect and item atlases.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/SpriteAtlasRegistry.h"
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/routines/Routine.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/Singleton.h"

namespace Core {

class AtlasManager : public Singleton<AtlasManager> {
 public:
  struct AtlasReference {
    Engine::AssetReference AtlasToLoad;
    std::string AtlasName;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("AtlasToLoad", AtlasToLoad);
      v.Field("AtlasName", AtlasName);
    }
  };
  using Handle = Engine::AssetHandle<Engine::SpriteAtlas>;

  std::vector<AtlasReference> allowedByDefault;
  std::unordered_map<std::string, AtlasReference> _allowedByDefault;
  std::unordered_map<std::string, Handle> _atlasesHandles;
  int _loadingOperations = 0;

  bool IsReleasingAll() const { return isReleasingAll_; }
  bool IsReady() const { return _loadingOperations == 0; }

  void Start() override;
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;

  void LoadAtlas(std::string atlasName, Engine::SpriteAtlasRegistry::Ready callback);
  void ReleaseAll();

  /// Effect and item atlases stay for the whole run.
  static bool IsKeptName(const std::string& atlasName);

 private:
  Engine::Routine Request(std::string atlasName, Engine::SpriteAtlasRegistry::Ready callback);
  Engine::Routine ReleaseAllRoutine();

  std::unordered_map<std::string, std::string> namesByGuid_;
  bool isReleasingAll_ = false;
  bool subscribed_ = false;
};

}  // namespace Core
