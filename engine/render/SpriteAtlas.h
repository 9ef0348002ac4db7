#pragma once
// Named sprites cut from one texture, read from a JSON sheet next to its PNG:
// {"texture": "sheet.png", "pixelsPerUnit": 100,
//  "sprites": [{"name": "idle_0", "x": 0, "y": 0, "w": 32, "h": 48, "pivot": [0.5, 0]}]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"

namespace Engine {

class SpriteAtlas {
 public:
  /// Reads the sheet and its texture. Bad entries are logged and skipped; a missing file gives none.
  static std::shared_ptr<SpriteAtlas> Load(const std::string& jsonPath);

  /// The sprite called `name`, or none.
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
  const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void Add(std::shared_ptr<Sprite> s) { sprites_.push_back(std::move(s)); }

  std::string name;

 private:
  std::shared_ptr<Texture2D> texture_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace Engine
