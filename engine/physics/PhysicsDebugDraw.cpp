#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

namespace {
Vector3 Abs(Vector3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

void DrawShape(const Collider& c, DebugDraw& out) {
  const Transform& t = *c.gameObject()->transform();
  const ColliderShape shape = c.Describe();
  const Color color = c.isTrigger ? DebugColors::Trigger : DebugColors::Solid;
  const Vector3 scale = Abs(t.lossyScale());
  switch (shape.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 s = shape.size * 0.5f;
      out.Box(t.TransformPoint(shape.center), {s.x * scale.x, s.y * scale.y, s.z * scale.z}, t.rotation(), color);
      break;
    }
    case ColliderShape::Kind::Sphere:
      out.Sphere(t.TransformPoint(shape.center), shape.radius * std::max({scale.x, scale.y, scale.z}), color);
      break;
    case ColliderShape::Kind::Capsule: {
      const int d = std::clamp(shape.direction, 0, 2);
      const float along[3] = {scale.x, scale.y, scale.z};
      const float across = std::max(along[(d + 1) % 3], along[(d + 2) % 3]);
      const float radius = shape.radius * across;
      // The end spheres' centres sit half the height in, less a radius.
      const float half = std::max(0.f, shape.height * 0.5f * along[d] - radius);
      Vector3 axis;
      (d == 0 ? axis.x : d == 1 ? axis.y : axis.z) = 1;
      Vector3 mid = t.TransformPoint(shape.center), dir = t.rotation() * axis;
      out.Capsule(mid - dir * half, mid + dir * half, radius, color);
      break;
    }
    case ColliderShape::Kind::Mesh:
      if (!shape.vertices || !shape.triangles) break;
      for (size_t i = 0; i + 2 < shape.triangles->size(); i += 3) {
        Vector3 p[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
          int idx = (*shape.triangles)[i + k];
          if (idx < 0 || idx >= static_cast<int>(shape.vertices->size())) ok = false;
          else p[k] = t.TransformPoint((*shape.vertices)[idx]);
        }
        if (!ok) continue;
        for (int k = 0; k < 3; ++k) out.Line(p[k], p[(k + 1) % 3], color);
      }
      break;
  }
}
}  // namespace

void PhysicsSystem::DrawDebug(DebugDraw& out) const {
  for (auto& e : impl_->colliders) {
    if (!e.live || !e.collider || !Object::Resolve(e.id)) continue;
    if (!e.collider->gameObject()) continue;
    DrawShape(*e.collider, out);
  }
}

}  // namespace Engine
