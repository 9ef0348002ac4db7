/*
 * Streams one atlas when the loader wakes and gives its handles back on disable, while a separate
 * component waits for that atlas and takes a single sprite from it. The two meet only through the
 * loader's Atlas pointer, which the setter polls, so either may wake first.
 */
#include "game/core/streaming/SimpleAtlasLoader.h"

#include "engine/core/ClassRegistry.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"

namespace Ombrak {

ENGINE_REGISTER_CLASS(SimpleAtlasLoader, "Ombrak.SimpleAtlasLoader");
ENGINE_REGISTER_CLASS(SimpleSpriteSetter, "Ombrak.SimpleSpriteSetter");

void SimpleAtlasLoader::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("atlasReference", atlasReference);
}

void SimpleAtlasLoader::Awake() { LoadAtlas(); }

void SimpleAtlasLoader::LoadAtlas(const std::string&) {
  // The address comes from the name alone: "menu" gives "menu.spriteatlasv2". AtlasToLoad is not
  // read here.
  auto handle = Engine::AssetStreamer::Of(*world()).LoadAssetAsync<Engine::SpriteAtlas>(atlasReference.AtlasName +
                                                                                        ".spriteatlasv2");
  Engine::Ref<SimpleAtlasLoader> self(this);
  handle.Completed([self](const Engine::AssetHandle<Engine::SpriteAtlas>& h) {
    auto* me = self.Get();
    if (!me) {
      // The loader went before its atlas came: nobody holds this load.
      Engine::AssetHandle<Engine::SpriteAtlas> orphan = h;
      orphan.Release();
      return;
    }
    // The handle is stored along with the atlas so that disabling can release it.
    me->handles.push_back(h);
    me->Atlas = h.Result();
  });
}

void SimpleAtlasLoader::OnDisable() { UnloadAssets(); }

void SimpleAtlasLoader::UnloadAssets() {
  for (auto& h : handles) h.Release();
  handles.clear();
}

void SimpleSpriteSetter::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("loader", loader);
  v.Field("spriteName", spriteName);
}

void SimpleSpriteSetter::Awake() {
  // The renderer is not among the serialized fields; unless code has set it, the one on this
  // object is used.
  if (!renderer.Get()) renderer = Engine::Ref<Engine::SpriteRenderer>(GetComponent<Engine::SpriteRenderer>());
  StartRoutine(SetWhenLoaded());
}

Engine::Routine SimpleSpriteSetter::SetWhenLoaded() {
  // A failed atlas leaves the sprite unset; this keeps waiting, as the data expects it to come.
  co_await Engine::WaitUntil([this] { return loader.Get() && loader.Get()->Atlas != nullptr; });
  // The wait has just confirmed the loader and its atlas, but the renderer may be missing.
  if (auto* r = renderer.Get()) r->SetSprite(loader.Get()->Atlas->GetSprite(spriteName));
}

}  // namespace Ombrak
