#pragma once
// Sprites a label can show inline by name (<sprite name="...">), e.g. button icons.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Sprite.h"

namespace Engine {

class SpriteAtlas;

class SpriteSet {
 public:
  /// Every sprite of an atlas.
  [[nodiscard]] static std::shared_ptr<SpriteSet> FromAtlas(const SpriteAtlas& atlas);
  void Add(std::shared_ptr<Sprite> s) { sprites.push_back(std::move(s)); }
  std::shared_ptr<Sprite> Find(std::string_view name) const;
  std::shared_ptr<Sprite> At(int index) const;

  std::string name;
  std::vector<std::shared_ptr<Sprite>> sprites;
  /// Sets searched when a name is not here.
  std::vector<std::shared_ptr<SpriteSet>> fallbacks;
  /// The atlas the set was made from, when it was: scene data names a set by its atlas.
  std::shared_ptr<SpriteAtlas> atlas;
};

}  // namespace Engine
