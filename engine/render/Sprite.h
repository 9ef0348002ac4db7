#pragma once
// A rectangle of a texture drawn as a quad: pivot and pixels-per-unit place it in local space.
#include <array>
#include <memory>
#include <string>

#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"

namespace Engine {

struct Sprite {
  std::string name;
  std::shared_ptr<Texture2D> texture;
  /// Pixels of the texture, x right and y down from its top-left corner.
  Rect rect;
  /// Normalised pivot: (0, 0) bottom-left, (0.5, 0.5) centre.
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.f;

  /// A sprite over the whole texture (or `rect` when given a non-empty one).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect = {},
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);

  /// Size in world units.
  Vector2 size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
  /// Corners in local units: bottom-left, bottom-right, top-right, top-left.
  std::array<Vector2, 4> vertices() const;
  /// Texture coordinates of the same corners (v = 0 at the texture's top row).
  std::array<Vector2, 4> uv() const;
  Bounds bounds() const;
};

}  // namespace Engine
