#pragma once
// Holds one sprite atlas by name for as long as the object is enabled, and puts a named sprite
// of it on a renderer once it is there (menus and props outside the late-atlas path).
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SpriteAtlas.h"
#include "engine/loading/AssetHandle.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/streaming/AtlasManager.h"

namespace Ombrak {

class SimpleAtlasLoader : public Engine::Component {
 public:
  Core::AtlasManager::AtlasReference atlasReference;
  std::shared_ptr<Engine::SpriteAtlas> Atlas;
  std::vector<Engine::AssetHandle<Engine::SpriteAtlas>> handles;

  void Awake() override;
  void OnDisable() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  /// Streams the atlas at AtlasName + ".spriteatlasv2"; the tag is not used.
  void LoadAtlas(const std::string& tag = {});
  void UnloadAssets();
};

class SimpleSpriteSetter : public Engine::Component {
 public:
  Engine::Ref<SimpleAtlasLoader> loader;
  std::string spriteName;
  Engine::Ref<Engine::SpriteRenderer> renderer;

  void Awake() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  Engine::Routine SetWhenLoaded();
};

}  // namespace Ombrak
