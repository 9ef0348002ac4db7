/*
 * Computes a sprite's quad corners, texture coordinates and flat local bounds, and holds the
 * shared white texture. Corners and coordinates use the same index order, so callers can pair them
 * entry by entry.
 */
#include "engine/render/SpriteGeometry.h"

namespace Engine {

std::array<Vector2, 4> SpriteCorners(const Sprite& s) {
  Vector2 sz = s.worldSize();
  float l = -s.pivot.x * sz.x, b = -s.pivot.y * sz.y;
  return {Vector2{l, b}, Vector2{l + sz.x, b}, Vector2{l + sz.x, b + sz.y}, Vector2{l, b + sz.y}};
}

// v grows downwards, so yMax goes to the two bottom corners.
std::array<Vector2, 4> SpriteUVs(const Sprite& s) {
  Rect r = s.uvRect();
  return {Vector2{r.x, r.yMax()}, Vector2{r.xMax(), r.yMax()}, Vector2{r.xMax(), r.y}, Vector2{r.x, r.y}};
}

Bounds SpriteLocalBounds(const Sprite& s) {
  auto v = SpriteCorners(s);
  Bounds b;
  b.SetMinMax(Vector3(v[0].x, v[0].y, 0), Vector3(v[2].x, v[2].y, 0));
  return b;
}

const std::shared_ptr<Texture>& WhiteTexture() {
  // Made on the first call and kept until the process ends.
  static const std::shared_ptr<Texture> white =
      Texture::FromPixels(1, 1, std::vector<uint8_t>{255, 255, 255, 255}, "white");
  return white;
}

}  // namespace Engine
