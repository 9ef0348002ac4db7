#pragma once
// A rectangle of a texture drawn as a sprite. `rect` is in texture pixels with y from the top
// of the image; `pivot` is normalised inside the rect with (0,0) its bottom-left corner, so
// (0.5, 0) stands a character on its feet. World size is rect size / pixelsPerUnit.
#include <memory>

#include "engine/assets/DataAsset.h"
#include "engine/assets/Texture.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

class Sprite : public DataAsset {
 public:
  std::shared_ptr<Texture> texture;
  Rect rect;  // pixels; empty means the whole texture
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.f;

  /// Size in world units.
  Vector2 worldSize() const;
  /// The rect in normalised texture coordinates (y from the top); whole texture when empty.
  Rect uvRect() const;
  /// The rect, or the whole texture when it is empty.
  Rect pixelRect() const;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.f, std::string name = {});

  void VisitFields(FieldVisitor& v) override;
  void OnLoaded() override;
};

}  // namespace Engine
