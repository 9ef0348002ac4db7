#pragma once
// Draws a sprite as a quad in the object's plane: colour tint, flips, sorting, mask interaction.
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/assets/Sprite.h"
#include "engine/render/SpriteGeometry.h"

namespace Engine {

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class SpriteRenderer : public Renderer {
 public:
  ENGINE_CLONEABLE(SpriteRenderer)
  void VisitFields(FieldVisitor& v) override;
  SpriteRenderer();

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  /// World bounds of the sprite's quad; a point at the object's position when there is no sprite.
  Bounds bounds() const override;
  /// Corners in local units after flips: bottom-left, bottom-right, top-right, top-left.
  std::array<Vector2, 4> LocalCorners() const;
  bool BuildDraw(DrawItem& out) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  Vertex verts_[4];
};

/// Writes its sprite's shape into the mask buffer of the cameras; sprites with a mask
/// interaction show only inside (or outside) it.
class SpriteMask : public Renderer {
 public:
  ENGINE_CLONEABLE(SpriteMask)
  void VisitFields(FieldVisitor& v) override;
  std::shared_ptr<Sprite> sprite;
  /// Texels with alpha at or below this leave the mask untouched.
  float alphaCutoff = 0.2f;
  Bounds bounds() const override;
  bool BuildDraw(DrawItem& out) override;
  bool IsTransparent() const override { return true; }

 private:
  Vertex verts_[4];
};

}  // namespace Engine
