/*
 * Builds sprites and works out their quad: corners around the pivot, matching texture coordinates
 * and flat local bounds. vertices() and uv() share one corner order, and bounds() relies on
 * entries 0 and 2 being opposite corners.
 */
#include "engine/render/Sprite.h"

namespace Engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  if (texture && (rect.width <= 0 || rect.height <= 0))
    rect = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  // size() divides by this, so zero or less becomes 100.
  s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.f;
  if (s->texture) s->name = s->texture->name;
  return s;
}

// A 200x100 pixel rect at 100 pixels per unit with a centred pivot spans (-1, -0.5) to (1, 0.5).
std::array<Vector2, 4> Sprite::vertices() const {
  Vector2 sz = size();
  float l = -pivot.x * sz.x, b = -pivot.y * sz.y;
  return {Vector2{l, b}, Vector2{l + sz.x, b}, Vector2{l + sz.x, b + sz.y}, Vector2{l, b + sz.y}};
}

// rect counts y downwards, so yMax belongs to the bottom corners.
std::array<Vector2, 4> Sprite::uv() const {
  float w = texture ? static_cast<float>(texture->width()) : 1.f;
  float h = texture ? static_cast<float>(texture->height()) : 1.f;
  float u0 = rect.x / w, u1 = rect.xMax() / w;
  float vTop = rect.y / h, vBottom = rect.yMax() / h;
  return {Vector2{u0, vBottom}, Vector2{u1, vBottom}, Vector2{u1, vTop}, Vector2{u0, vTop}};
}

Bounds Sprite::bounds() const {
  auto v = vertices();
  Bounds b;
  b.SetMinMax(Vector3(v[0].x, v[0].y, 0), Vector3(v[2].x, v[2].y, 0));
  return b;
}

}  // namespace Engine
