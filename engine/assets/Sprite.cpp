/*
 * Describes a region of a texture and derives its pixel, world and texture coordinate sizes. Both
 * worldSize and uvRect go through pixelRect, so an empty rect means the whole texture in each.
 */
#include "engine/assets/Sprite.h"

#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(Sprite, "Engine.Sprite");

Rect Sprite::pixelRect() const {
  if (rect.width > 0 && rect.height > 0) return rect;
  if (!texture) return {};
  return Rect(0, 0, float(texture->width()), float(texture->height()));
}

Vector2 Sprite::worldSize() const {
  Rect r = pixelRect();
  // Repeats the fallback of OnLoaded because Create and direct writes bypass it. A 200 by 50 rect
  // at 100 gives 2 by 0.5.
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.f;
  return {r.width / ppu, r.height / ppu};
}

Rect Sprite::uvRect() const {
  // Avoids dividing by zero when there is no texture or it has no size.
  if (!texture || texture->width() == 0 || texture->height() == 0) return Rect(0, 0, 1, 1);
  Rect r = pixelRect();
  float w = float(texture->width()), h = float(texture->height());
  return Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                                       std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit;
  s->SetName(std::move(name));
  return s;
}

void Sprite::VisitFields(FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("texture", texture);
  v.Field("rect", rect);
  v.Field("pivot", pivot);
  v.Field("pixelsPerUnit", pixelsPerUnit);
}

void Sprite::OnLoaded() {
  if (pixelsPerUnit <= 0) pixelsPerUnit = 100.f;
}

}  // namespace Engine
