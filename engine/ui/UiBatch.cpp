/*
 * Collects textured quads and polygons into shared vertex and index lists and submits them as one
 * draw while the texture stays the same. Positions are transformed as they are added, so a later
 * transform leaves earlier shapes alone. A texture change flushes first, which keeps shapes in the
 * order they were added; the last group waits for a call to Flush.
 */
#include "engine/ui/UiBatch.h"

#include <cmath>

#include "engine/render/SpriteGeometry.h"

namespace Engine {

UiAffine UiAffine::Rotated(float radians, Vector2 pivot) const {
  const float cs = std::cos(radians), sn = std::sin(radians);
  // Local turn about the pivot: q = R (p - pivot) + pivot, then this map.
  UiAffine r{cs, sn, -sn, cs, pivot.x - (cs * pivot.x - sn * pivot.y), pivot.y - (sn * pivot.x + cs * pivot.y)};
  // The turn applies first, then this map. From the identity, 90 degrees about (1, 0) takes (2, 0)
  // to (1, 1).
  return {a * r.a + c * r.b, b * r.a + d * r.b, a * r.c + c * r.d, b * r.c + d * r.d, a * r.tx + c * r.ty + tx,
          b * r.tx + d * r.ty + ty};
}

void UiBatch::AddQuad(const std::shared_ptr<Texture>& texture, const Vector2 (&pos)[4], const Vector2 (&uv)[4], Color color) {
  // Tested before the texture, so an invisible quad does not split a batch.
  if (color.a <= 0.f) return;
  // Flush draws with texture_, so it must run before the new one is stored.
  if (texture != texture_) Flush(), texture_ = texture;
  uint32_t base = static_cast<uint32_t>(verts_.size());
  for (int i = 0; i < 4; ++i) {
    const Vector2 q = transform_.Apply(pos[i]);
    verts_.push_back({Vector3(q.x, q.y, 0), uv[i], color});
  }
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  ++quads_;
}

void UiBatch::AddRect(const std::shared_ptr<Texture>& texture, const Rect& r, const Rect& uv, Color color) {
  const Vector2 p[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
  // V is flipped: the rect's bottom edge takes the uv rect's yMax.
  const Vector2 t[4] = {{uv.x, uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.y}, {uv.x, uv.y}};
  AddQuad(texture, p, t, color);
}

void UiBatch::AddPolygon(const std::shared_ptr<Texture>& texture, const std::vector<Vector2>& pos, const std::vector<Vector2>& uv,
                         Color color) {
  if (color.a <= 0.f || pos.size() < 3 || uv.size() != pos.size()) return;
  if (texture != texture_) Flush(), texture_ = texture;
  uint32_t base = static_cast<uint32_t>(verts_.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    const Vector2 q = transform_.Apply(pos[i]);
    verts_.push_back({Vector3(q.x, q.y, 0), uv[i], color});
  }
  // A fan from the first point, which suits convex outlines; five points give three triangles.
  for (uint32_t i = 1; i + 1 < pos.size(); ++i) indices_.insert(indices_.end(), {base, base + i, base + i + 1});
  ++quads_;
}

void UiBatch::Flush() {
  if (indices_.empty()) return;
  DrawItem d;
  d.vertices = verts_.data();
  d.vertexCount = static_cast<uint32_t>(verts_.size());
  d.indices = indices_.data();
  d.indexCount = static_cast<uint32_t>(indices_.size());
  d.material = material_;
  // Shapes without a texture use white, so their vertex colour shows unchanged.
  d.texture = texture_ ? texture_ : WhiteTexture();
  d.transparent = true;
  d.depthTest = false;
  // The draw item points into the lists, so they are cleared only afterwards.
  if (device_) device_->Draw(d);
  ++draws_;
  verts_.clear();
  indices_.clear();
}

}  // namespace Engine
