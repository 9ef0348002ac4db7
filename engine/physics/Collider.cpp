/*
 * Gives colliders their shared behaviour: they join the physics system when enabled and leave it
 * when disabled, find the body and character controller they belong to, and answer world-space
 * bounds and closest-point queries. The geometry queries start from Describe(), which supplies the
 * shape, and FrameOf, which places it in the world; a switch on the shape kind does the rest.
 * Hierarchy searches are cached per collider and redone when the world's lookup stamp changes.
 * Mesh data enters through SetMesh, which filters out unusable triangles.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/ColliderFrame.h"
#include "engine/scene/World.h"

namespace Engine {

ENGINE_REGISTER_CLASS(BoxCollider, "BoxCollider");
ENGINE_REGISTER_CLASS(SphereCollider, "SphereCollider");
ENGINE_REGISTER_CLASS(CapsuleCollider, "CapsuleCollider");
ENGINE_REGISTER_CLASS(MeshCollider, "MeshCollider");

// Copies the settings but not lookups_, so a clone searches its own hierarchy instead of
// inheriting the source's body and receivers.
Collider::Collider(const Collider& o)
    : Component(o), isTrigger(o.isTrigger), friction(o.friction), bounciness(o.bounciness) {}

int Collider::layer() const { return gameObject() ? gameObject()->layer() : 0; }

void Collider::SetTrigger(bool on) { isTrigger = on; }

// Needs a game object, since it is dereferenced unchecked; callers test for that first. The
// returned reference is to the member, so a later rebuild overwrites what it shows.
const Collider::Lookups& Collider::CachedLookups() const {
  GameObject* go = gameObject();
  uint64_t version = World::LookupStamp(*go);
  if (lookups_.version == version) return lookups_;
  Lookups l;
  l.version = version;
  // Every parent of an active object is active, so the search need not look at activity.
  l.body = go->GetComponentInParent<Rigidbody>(true);
  if (auto* cc = go->GetComponentInParent<CharacterController>(true)) l.carrier = cc->gameObject();
  // A new list is allocated per rebuild, so a holder of the previous pointer keeps an unchanged
  // one.
  auto receivers = std::make_shared<std::vector<Ref<Component>>>();
  for (auto& c : go->components()) receivers->emplace_back(c.get());
  // Marks where the object's own components end and the body's begin: with 3 here and 2 on the
  // body, the list has 5 entries and this is 3.
  l.ownReceivers = receivers->size();
  // A body on this same object is skipped, or its components would be listed twice.
  if (l.body && l.body->gameObject() != go)
    for (auto& c : l.body->gameObject()->components()) receivers->emplace_back(c.get());
  l.receivers = std::move(receivers);
  lookups_ = std::move(l);
  return lookups_;
}

Rigidbody* Collider::attachedRigidbody() const {
  GameObject* go = gameObject();
  if (!go) return nullptr;
  // An inactive object's search skips inactive parents; that answer is not kept.
  if (!go->activeInHierarchy()) return go->GetComponentInParent<Rigidbody>();
  return CachedLookups().body;
}

GameObject* Collider::carrier() const {
  if (!gameObject()) return nullptr;
  return CachedLookups().carrier.Get();
}

void Collider::OnEnable() {
  if (World* w = world()) PhysicsSystem::Of(*w).Register(this);
}

void Collider::OnDisable() {
  if (World* w = world())
    if (auto* s = w->GetSystem<PhysicsSystem>()) s->Unregister(this);
}

Bounds Collider::bounds() const {
  if (!gameObject()) return {};
  ColliderShape d = Describe();
  detail::ColliderFrame f = detail::FrameOf(*this, d);
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 half = detail::BoxHalfExtents(d, f);
      // Summing the absolute rotated half axes gives the world-aligned half size. Half extents (1,
      // 2, 0.5) turned 90 degrees about z give (2, 1, 0.5), so the size is (4, 2, 1).
      Vector3 ext = detail::Abs(f.rot * Vector3(half.x, 0, 0)) + detail::Abs(f.rot * Vector3(0, half.y, 0)) +
                    detail::Abs(f.rot * Vector3(0, 0, half.z));
      return Bounds(f.origin, ext * 2.f);
    }
    case ColliderShape::Kind::Sphere: {
      float r = detail::SphereRadius(d, f);
      return Bounds(f.origin, Vector3(r, r, r) * 2.f);
    }
    case ColliderShape::Kind::Capsule: {
      auto [a, b, r] = detail::CapsuleOf(d, f);
      Vector3 lo = Vector3::Min(a, b) - Vector3(r, r, r), hi = Vector3::Max(a, b) + Vector3(r, r, r);
      return Bounds((lo + hi) * 0.5f, hi - lo);
    }
    case ColliderShape::Kind::Mesh: {
      // Without vertices the loop below would leave lo above hi and yield a negative size.
      if (!d.vertices || d.vertices->empty()) return Bounds(transform()->position(), {});
      Matrix4x4 m = transform()->localToWorldMatrix();
      Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (Vector3 v : *d.vertices) {
        Vector3 w = m.MultiplyPoint3x4(v);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
      }
      return Bounds((lo + hi) * 0.5f, hi - lo);
    }
  }
  return {};
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
  if (!gameObject()) return p;
  ColliderShape d = Describe();
  detail::ColliderFrame f = detail::FrameOf(*this, d);
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 half = detail::BoxHalfExtents(d, f);
      Vector3 local = Quaternion::Inverse(f.rot) * (p - f.origin);
      // Clamping in box space leaves inside points alone; with half (1, 1, 1), (3, 0.5, -2)
      // becomes (1, 0.5, -1).
      local = Vector3::Max(-half, Vector3::Min(half, local));
      return f.origin + f.rot * local;
    }
    case ColliderShape::Kind::Sphere: {
      float r = detail::SphereRadius(d, f);
      Vector3 off = p - f.origin;
      float len = off.magnitude();
      // The inside test also keeps a point at the centre from dividing by zero.
      return len <= r ? p : f.origin + off * (r / len);
    }
    case ColliderShape::Kind::Capsule: {
      auto [a, b, r] = detail::CapsuleOf(d, f);
      Vector3 ab = b - a;
      // Position of p along the segment, held to its ends; a zero-length segment acts as a sphere
      // at a.
      float t = ab.sqrMagnitude() > 0 ? std::clamp(Vector3::Dot(p - a, ab) / ab.sqrMagnitude(), 0.f, 1.f) : 0.f;
      Vector3 c = a + ab * t;
      Vector3 off = p - c;
      float len = off.magnitude();
      return len <= r ? p : c + off * (r / len);
    }
    case ColliderShape::Kind::Mesh:
      // Meshes answer with their world-aligned box, so the result may lie off the triangles.
      return bounds().ClosestPoint(p);
  }
  return p;
}

void MeshCollider::SetMesh(std::vector<Vector3> verts, std::vector<int> tris) {
  vertices = std::move(verts);
  triangles.clear();
  bool dropped = false;
  int n = static_cast<int>(vertices.size());
  // Written as i + 2 so that short lists don't wrap the unsigned size; of 7 indices, the last is
  // left over and caught by the remainder test below.
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    int a = tris[i], b = tris[i + 1], c = tris[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      dropped = true;
      continue;
    }
    triangles.insert(triangles.end(), {a, b, c});
  }
  if (dropped || tris.size() % 3 != 0)
    Log::Warning("MeshCollider '{}': triangles with bad vertex indices were dropped",
                 gameObject() ? gameObject()->name() : std::string("?"));
  ++version_;
}

}  // namespace Engine
