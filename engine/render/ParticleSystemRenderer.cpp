/*
 * Turns the live particles of the ParticleSystem on the same object into one indexed batch of
 * quads, and gives a box around them for culling. Both bounds and BuildDraw read the particle list
 * afresh on each call. The vertex and index buffers are members that outlive the call, and the
 * DrawItem gets raw pointers into them, so a draw has to be consumed before the next BuildDraw on
 * the same renderer.
 */
#include "engine/render/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(ParticleSystemRenderer, "Engine.ParticleSystemRenderer");

ParticleSystemRenderer::ParticleSystemRenderer() { sharedMaterial_ = Material::Create("Sprite-Default"); }

// The draw buffers are the copy's own.
ParticleSystemRenderer::ParticleSystemRenderer(const ParticleSystemRenderer& o)
    : Renderer(o), sprites(o.sprites), cycles(o.cycles) {}

void ParticleSystemRenderer::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("sprites", sprites);
  v.Field("cycles", cycles);
  v.Field("sortingOrder", sortingOrder);
  std::string layer = sortingLayerName();
  v.Field("sortingLayer", layer);
  // The layer travels as a name through a local string, so a read has to hand it back through the
  // setter.
  if (v.IsReading()) SetSortingLayerName(layer);
}

ParticleSystem* ParticleSystemRenderer::System() const { return GetComponent<ParticleSystem>(); }

Bounds ParticleSystemRenderer::bounds() const {
  ParticleSystem* ps = System();
  // With nothing alive the box has no size and sits at the object's position.
  if (!ps || ps->particles().empty()) return Bounds(transform()->position(), Vector3::zero());
  const bool world = ps->simulationSpace == ParticleSystemSimulationSpace::World;
  const Matrix4x4 m = world ? Matrix4x4::identity() : transform()->localToWorldMatrix();
  // Local particles grow with the object, so half sizes take the larger of the x and y scales: at
  // scale (2, -3) a particle of size 0.2 reaches 0.2 * 0.5 * 3 = 0.3. The small floor keeps the
  // box from collapsing at zero scale.
  const float scale = world ? 1.f : std::max({std::fabs(transform()->lossyScale().x), std::fabs(transform()->lossyScale().y), 1e-3f});
  Bounds b;
  bool first = true;
  for (const Particle& p : ps->particles()) {
    const Vector3 c = m.MultiplyPoint3x4(p.position);
    const float h = ps->SizeOf(p) * 0.5f * scale;
    const Vector3 e{h, h, h};
    // The first particle sets the box outright, so the initial contents of b never widen it.
    if (first) b.SetMinMax(c - e, c + e);
    else {
      b.Encapsulate(c - e);
      b.Encapsulate(c + e);
    }
    first = false;
  }
  return b;
}

bool ParticleSystemRenderer::BuildDraw(DrawItem& out) {
  ParticleSystem* ps = System();
  if (!ps || ps->particles().empty()) return false;
  const auto& list = ps->particles();
  // One draw binds one texture, so the first sprite decides it for every frame.
  const std::shared_ptr<Texture> texture = !sprites.empty() && sprites[0] ? sprites[0]->texture : WhiteTexture();
  if (!texture) return false;
  verts_.resize(list.size() * 4);
  // The index pattern does not depend on the particles, so the buffer only grows and older quads
  // stay valid. Going from 10 to 12 quads fills just i = 10 and 11, with b = 40 and 44; indexCount
  // below limits what is drawn.
  if (indices_.size() < list.size() * 6) {
    const size_t from = indices_.size() / 6;
    indices_.resize(list.size() * 6);
    for (size_t i = from; i < list.size(); ++i) {
      const uint32_t b = static_cast<uint32_t>(i * 4);
      uint32_t* q = &indices_[i * 6];
      q[0] = b, q[1] = b + 1, q[2] = b + 2, q[3] = b, q[4] = b + 2, q[5] = b + 3;
    }
  }
  static const std::array<Vector2, 4> kWhole{Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}, Vector2{0, 0}};
  const size_t frames = sprites.size();
  Vertex* v = verts_.data();
  for (const Particle& p : list) {
    const float h = ps->SizeOf(p) * 0.5f;
    const Color c = ps->ColorOf(p);
    std::array<Vector2, 4> uv = kWhole;
    if (frames > 0) {
      // The cap below 1 holds the last frame at the end of life: with 4 sprites and one cycle,
      // 0.9999 * 4 gives frame 3, where 1.0 would wrap to frame 0. Negative cycles count as 0 and
      // stay on frame 0.
      const float t = std::clamp(p.age / p.lifetime, 0.f, 0.9999f) * std::max(cycles, 0.f);
      const size_t f = static_cast<size_t>(t * static_cast<float>(frames)) % frames;
      if (sprites[f]) uv = SpriteUVs(*sprites[f]);
    }
    const Vector3& o = p.position;
    v[0] = {{o.x - h, o.y - h, o.z}, uv[0], c};
    v[1] = {{o.x + h, o.y - h, o.z}, uv[1], c};
    v[2] = {{o.x + h, o.y + h, o.z}, uv[2], c};
    v[3] = {{o.x - h, o.y + h, o.z}, uv[3], c};
    v += 4;
  }
  out.vertices = verts_.data();
  out.vertexCount = static_cast<uint32_t>(list.size() * 4);
  out.indices = indices_.data();
  out.indexCount = static_cast<uint32_t>(list.size() * 6);
  out.material = drawMaterial();
  out.texture = texture;
  // World-space positions are already final, so the object's matrix would move them a second time.
  out.model = ps->simulationSpace == ParticleSystemSimulationSpace::World ? Matrix4x4::identity()
                                                                          : transform()->localToWorldMatrix();
  out.transparent = true;
  return true;
}

}  // namespace Engine
