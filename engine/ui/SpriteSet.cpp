/*
 * Finds sprites by name or index, with names falling through to other sets.
 */
#include "engine/ui/SpriteSet.h"

#include "engine/assets/SpriteAtlas.h"

namespace Engine {

std::shared_ptr<SpriteSet> SpriteSet::FromAtlas(const SpriteAtlas& atlas) {
  auto s = std::make_shared<SpriteSet>();
  s->name = atlas.name();
  s->sprites = atlas.GetSprites();
  // An atlas not owned by a shared_ptr leaves this null.
  s->atlas = std::static_pointer_cast<SpriteAtlas>(std::const_pointer_cast<DataAsset>(atlas.weak_from_this().lock()));
  return s;
}

std::shared_ptr<Sprite> SpriteSet::Find(std::string_view n) const {
  for (auto& s : sprites)
    if (s && s->name() == n) return s;
  // Fallbacks are searched depth first in list order, so this set's own sprites win.
  for (auto& f : fallbacks)
    if (f)
      if (auto s = f->Find(n)) return s;
  return nullptr;
}

std::shared_ptr<Sprite> SpriteSet::At(int index) const {
  return index >= 0 && index < static_cast<int>(sprites.size()) ? sprites[index] : nullptr;
}

}  // namespace Engine
