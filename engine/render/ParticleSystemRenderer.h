#pragma once
// Draws the particles of the ParticleSystem on its object as sprite quads in one draw: every
// particle a quad of its size in the x-y plane, textured with a frame of `sprites` chosen by its
// age (a flip-book over its life; one sprite: a still picture; none: a plain square).
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/render/Renderer.h"

namespace Engine {

class ParticleSystem;

class ParticleSystemRenderer : public Renderer {
 public:
  ENGINE_CLONEABLE(ParticleSystemRenderer)
  ParticleSystemRenderer();
  ParticleSystemRenderer(const ParticleSystemRenderer& o);
  void VisitFields(FieldVisitor& v) override;

  /// Frames over a particle's life; they share the first frame's texture.
  std::vector<std::shared_ptr<Sprite>> sprites;
  /// Passes over the frames in one life.
  float cycles = 1;

  Bounds bounds() const override;
  bool BuildDraw(DrawItem& out) override;

 private:
  ParticleSystem* System() const;
  std::vector<Vertex> verts_;
  std::vector<uint32_t> indices_;
};

}  // namespace Engine
