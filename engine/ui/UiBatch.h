#pragma once
// Collects interface quads in screen pixels and hands them to the device, one draw per run of
// quads that share a texture.
#include <vector>

#include "engine/math/Rect.h"
#include "engine/render/DrawItem.h"
#include "engine/render/Material.h"
#include "engine/render/RenderDevice.h"

namespace Engine {

/// A 2D affine map of screen pixels: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct UiAffine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// This map after a turn of `radians` about `pivot`.
  UiAffine Rotated(float radians, Vector2 pivot) const;
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

class UiBatch {
 public:
  explicit UiBatch(RenderDevice* device, const Material* material) : device_(device), material_(material) {}
  /// Applied to every vertex added from now on (rotated elements and their children).
  void SetTransform(const UiAffine& t) { transform_ = t; }
  /// Corners bottom-left, bottom-right, top-right, top-left; uv likewise.
  void AddQuad(const std::shared_ptr<Texture>& texture, const Vector2 (&pos)[4], const Vector2 (&uv)[4], Color color);
  void AddRect(const std::shared_ptr<Texture>& texture, const Rect& r, const Rect& uv, Color color);
  /// Triangle fan around pos[0] (radial fills).
  void AddPolygon(const std::shared_ptr<Texture>& texture, const std::vector<Vector2>& pos, const std::vector<Vector2>& uv, Color color);
  void Flush();
  int draws() const { return draws_; }
  int quads() const { return quads_; }

 private:
  RenderDevice* device_;
  const Material* material_;
  std::shared_ptr<Texture> texture_;
  UiAffine transform_;
  std::vector<Vertex> verts_;
  std::vector<uint32_t> indices_;
  int draws_ = 0, quads_ = 0;
};

}  // namespace Engine
