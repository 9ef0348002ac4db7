/*
 * Turns the entries read from a sheet into sprites that can be looked up by name. VisitFields
 * fills the plain data; OnLoaded then builds a list in sheet order and an index from name to list
 * position, which GetSprite reads.
 */
#include "engine/assets/SpriteAtlas.h"

#include "engine/core/Log.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(SpriteAtlas, "Engine.SpriteAtlas");

void SpriteAtlas::Entry::VisitFields(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("rect", rect);
  v.Field("pivot", pivot);
  v.Field("pixelsPerUnit", pixelsPerUnit);
}

void SpriteAtlas::VisitFields(FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("texture", texture);
  v.Field("pixelsPerUnit", pixelsPerUnit);
  v.Field("sprites", sprites);
}

void SpriteAtlas::OnLoaded() {
  built_.clear();
  byName_.clear();
  for (auto& e : sprites) {
    if (byName_.count(e.name)) {
      Log::Warning("Sprite atlas '{}': sprite '{}' appears twice; the first one is kept", name(), e.name);
      continue;
    }
    // The entry's own value wins, then the atlas's, then 100: an entry of 0 in an atlas of 32
    // gives 32.
    float ppu = e.pixelsPerUnit > 0 ? e.pixelsPerUnit : (pixelsPerUnit > 0 ? pixelsPerUnit : 100.f);
    // Read before the push, when the size equals the new sprite's position.
    byName_[e.name] = built_.size();
    built_.push_back(Sprite::Create(texture, e.rect, e.pivot, ppu, e.name));
  }
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view n) const {
  auto it = byName_.find(std::string(n));
  return it == byName_.end() ? nullptr : built_[it->second];
}

}  // namespace Engine
