#pragma once
// A named group of sprites cut from one texture, authored as a JSON sheet next to a PNG:
//   {"type": "Engine.SpriteAtlas", "name": "Hero", "texture": "sprites/hero.png",
//    "pixelsPerUnit": 32, "sprites": [{"name": "idle_0", "rect": [0, 0, 32, 48], "pivot": [0.5, 0]}]}
// A sprite inside an atlas is also reachable as the asset path "sprites/hero.json#idle_0".
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Sprite.h"

namespace Engine {

class SpriteAtlas : public DataAsset {
 public:
  struct Entry {
    std::string name;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    /// 0: the atlas's value.
    float pixelsPerUnit = 0;
    void VisitFields(FieldVisitor& v);
  };

  std::shared_ptr<Texture> texture;
  float pixelsPerUnit = 100.f;
  std::vector<Entry> sprites;

  /// The sprite with this name, or none.
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
  /// Every sprite in sheet order.
  const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return built_; }
  int spriteCount() const { return static_cast<int>(built_.size()); }

  /// Rebuilds the sprites from `sprites` (called after loading; call again after edits).
  void OnLoaded() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  std::vector<std::shared_ptr<Sprite>> built_;
  std::unordered_map<std::string, size_t> byName_;
};

}  // namespace Engine
