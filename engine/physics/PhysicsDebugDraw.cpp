/*
 * Outlines colliders from their own shape description, placed by a frame worked out from the
 * collider and that shape. DrawDebug walks the registered entries, skips stale ones and passes the
 * rest to DrawCollider, which picks the outline by shape kind. Nothing in the physics state is
 * changed.
 */
#include "engine/physics/PhysicsDebugDraw.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/detail/ColliderFrame.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

void DrawCollider(const Collider& c, DebugDraw& out, Color color) {
  const Transform& t = *c.gameObject()->transform();
  const ColliderShape shape = c.Describe();
  const detail::ColliderFrame f = detail::FrameOf(c, shape);
  switch (shape.kind) {
    case ColliderShape::Kind::Box:
      out.Box(f.origin, detail::BoxHalfExtents(shape, f), f.rot, color);
      break;
    case ColliderShape::Kind::Sphere:
      out.Sphere(f.origin, detail::SphereRadius(shape, f), color);
      break;
    case ColliderShape::Kind::Capsule: {
      const detail::CapsuleSegment s = detail::CapsuleOf(shape, f);
      out.Capsule(s.a, s.b, s.radius, color);
      break;
    }
    case ColliderShape::Kind::Mesh:
      if (!shape.vertices || !shape.triangles) break;
      // Indices come in threes and an incomplete last triangle is left out, so 7 indices give 2
      // triangles.
      for (size_t i = 0; i + 2 < shape.triangles->size(); i += 3) {
        Vector3 p[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
          int idx = (*shape.triangles)[i + k];
          // The arrays are public and can be filled without SetMesh, so indices are checked again
          // here. One bad index drops the whole triangle, as BuildShape does.
          if (idx < 0 || idx >= static_cast<int>(shape.vertices->size())) ok = false;
          else p[k] = t.TransformPoint((*shape.vertices)[idx]);
        }
        if (!ok) continue;
        for (int k = 0; k < 3; ++k) out.Line(p[k], p[(k + 1) % 3], color);
      }
      break;
  }
}

void PhysicsSystem::DrawDebug(DebugDraw& out) const {
  for (auto& e : impl_->colliders) {
    // Freed slots stay in the list with live off. The id is resolved before the collider is
    // followed, as the pointer alone cannot tell whether its object still exists.
    if (!e.live || !e.collider || !Object::Resolve(e.id)) continue;
    if (!e.collider->gameObject()) continue;
    DrawCollider(*e.collider, out, e.collider->isTrigger ? DebugColors::Trigger : DebugColors::Solid);
  }
}

}  // namespace Engine
