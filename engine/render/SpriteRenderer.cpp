/*
 * Turns sprites and sprite masks into quad draws and world bounds. Both BuildDraw methods fill the
 * object's own four vertices in local space and hand the draw pointers to them together with the
 * model matrix. A draw item therefore stays usable only while its renderer lives, and the next
 * BuildDraw on that renderer overwrites the vertices.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/scene/Transform.h"

namespace Engine {
namespace {
// Two triangles sharing the diagonal from corner 0 to corner 2.
const uint32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// All four corners are transformed because a rotation can make any of them the extreme one: a 1x1
// quad turned by 45 degrees needs a box about 1.41 wide. Starting from the first corner keeps the
// contents of a default Bounds out of the result.
Bounds WorldBounds(const Transform* t, const std::array<Vector2, 4>& c) {
  Matrix4x4 m = t->localToWorldMatrix();
  Bounds b;
  Vector3 p0 = m.MultiplyPoint3x4(Vector3(c[0].x, c[0].y, 0));
  b.SetMinMax(p0, p0);
  for (int i = 1; i < 4; ++i) b.Encapsulate(m.MultiplyPoint3x4(Vector3(c[i].x, c[i].y, 0)));
  return b;
}

void FillQuad(Vertex* v, const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uv, Color c) {
  for (int i = 0; i < 4; ++i) v[i] = {Vector3(corners[i].x, corners[i].y, 0), uv[i], c};
}
}  // namespace

SpriteRenderer::SpriteRenderer() { sharedMaterial_ = Material::Create("Sprite-Default"); }

// Flips mirror about the pivot at the origin: corners from x = 0 to 2 end up from 0 to -2. Entries
// keep their index, so each corner still matches its texture coordinate.
std::array<Vector2, 4> SpriteRenderer::LocalCorners() const {
  if (!sprite_) return {};
  auto v = SpriteCorners(*sprite_);
  if (flipX)
    for (auto& p : v) p.x = -p.x;
  if (flipY)
    for (auto& p : v) p.y = -p.y;
  return v;
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite_) return Bounds(transform()->position(), Vector3::zero());
  return WorldBounds(transform(), LocalCorners());
}

bool SpriteRenderer::BuildDraw(DrawItem& out) {
  if (!sprite_ || !sprite_->texture) return false;
  // Flipping mirrors positions and keeps uvs, so winding changes; sprites draw both sides.
  FillQuad(verts_, LocalCorners(), SpriteUVs(*sprite_), color);
  out.vertices = verts_;
  out.vertexCount = 4;
  out.indices = kQuadIndices;
  out.indexCount = 6;
  out.material = drawMaterial();
  out.texture = sprite_->texture;
  out.model = transform()->localToWorldMatrix();
  out.transparent = IsTransparent();
  out.stencil = maskInteraction == SpriteMaskInteraction::VisibleInsideMask    ? StencilMode::InsideMask
                : maskInteraction == SpriteMaskInteraction::VisibleOutsideMask ? StencilMode::OutsideMask
                                                                               : StencilMode::None;
  return true;
}

Bounds SpriteMask::bounds() const {
  if (!sprite) return Bounds(transform()->position(), Vector3::zero());
  return WorldBounds(transform(), SpriteCorners(*sprite));
}

bool SpriteMask::BuildDraw(DrawItem& out) {
  if (!sprite || !sprite->texture) return false;
  // The cutoff travels in the vertex colour's alpha, since a mask sets no material.
  FillQuad(verts_, SpriteCorners(*sprite), SpriteUVs(*sprite), Color(1, 1, 1, alphaCutoff));
  out.vertices = verts_;
  out.vertexCount = 4;
  out.indices = kQuadIndices;
  out.indexCount = 6;
  out.material = nullptr;
  out.texture = sprite->texture;
  out.model = transform()->localToWorldMatrix();
  out.stencil = StencilMode::WriteMask;
  return true;
}

}  // namespace Engine
