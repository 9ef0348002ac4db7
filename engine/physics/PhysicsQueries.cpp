// Ray casts, shape casts and overlaps on the backend's collision world.
#include <algorithm>
#include <map>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletConvert.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/World.h"

namespace Engine {

using detail::FromBt;
using detail::ToBt;

// Null when nothing was hit, and also for a static collider. The body is looked up at the time of
// the call, not stored with the hit.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

namespace detail {

// The cast relies on isController, which Register sets from a dynamic_cast. The flag is read from
// the component itself, so a change counts for queries before the next sync.
bool PhysicsImpl::Detects(const ColliderEntry& e) const {
  return !e.isController || static_cast<const CharacterController*>(e.collider)->detectCollisions;
}

// The one filter behind ray casts, sweeps and overlaps; their callbacks override needsCollision
// with it, so the backend's own group and mask test does not apply to queries. The object's user
// index is its collider slot, and a body without a collider shape carries -1 and is refused before
// the list is indexed.
bool PhysicsImpl::Accept(const btCollisionObject* o, int mask, bool triggers) const {
  int slot = o->getUserIndex();
  if (slot < 0 || slot >= int(colliders.size())) return false;
  const ColliderEntry& e = colliders[slot];
  if (!e.live || !Detects(e)) return false;
  // A mask of 64 accepts layer 6 alone. The mask is taken as unsigned so that layer 31, the sign
  // bit, is tested like the others.
  if (!(uint32_t(mask) & (1u << e.layer))) return false;
  if (e.trigger && !triggers) return false;
  return true;
}

// Callers that only want a yes or no pass null. The backend reports a fraction of the path, so the
// caller turns it into a distance with the same length it cast with.
void PhysicsImpl::FillHit(RaycastHit* hit, const btCollisionObject* o, const btVector3& point,
                          const btVector3& normal, float distance) {
  if (!hit) return;
  hit->point = FromBt(point);
  hit->normal = FromBt(normal).normalized();
  hit->distance = distance;
  ColliderEntry* e = EntryOf(o);
  hit->collider = e ? e->collider : nullptr;
}

namespace {

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  const PhysicsImpl* impl;
  int mask;
  bool triggers;
  ClosestRay(const btVector3& a, const btVector3& b, const PhysicsImpl* i, int m, bool t)
      : ClosestRayResultCallback(a, b), impl(i), mask(m), triggers(t) {}
  // Refusing an object here keeps it out of the narrowphase, so a filtered-out collider cannot
  // hide an accepted one behind it.
  bool needsCollision(btBroadphaseProxy* p) const override {
    return impl->Accept(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
};

// Keeps every accepted hit instead of the nearest. The base class stores object, point, normal and
// fraction in parallel arrays, so one index names one hit in all of them.
struct AllRay : btCollisionWorld::AllHitsRayResultCallback {
  const PhysicsImpl* impl;
  int mask;
  bool triggers;
  AllRay(const btVector3& a, const btVector3& b, const PhysicsImpl* i, int m, bool t)
      : AllHitsRayResultCallback(a, b), impl(i), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return impl->Accept(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  const PhysicsImpl* impl;
  int mask;
  bool triggers;
  ClosestSweep(const btVector3& a, const btVector3& b, const PhysicsImpl* i, int m, bool t)
      : ClosestConvexResultCallback(a, b), impl(i), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return impl->Accept(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
  const PhysicsImpl* impl;
  const btCollisionObject* probe;
  int mask;
  bool triggers;
  std::vector<const btCollisionObject*> found;
  OverlapCollect(const PhysicsImpl* i, const btCollisionObject* p, int m, bool t)
      : impl(i), probe(p), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return impl->Accept(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // The backend can also report points of shapes that are close but still apart, with a positive
    // distance. Only touching or overlapping ones count.
    if (cp.getDistance() > 0) return 0;
    // The probe can come on either side of the pair, so the other object is found by comparison.
    const btCollisionObject* other = a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
    // One object can give several contact points, a mesh above all, yet it must be listed once.
    if (std::find(found.begin(), found.end(), other) == found.end()) found.push_back(other);
    return 0;
  }
};

}  // namespace
}  // namespace detail

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 dir, float maxDistance, int mask, QueryTriggerInteraction q,
                            RaycastHit* hit) {
  // A direction shorter than about 1e-6 has no usable heading. The negated comparison also refuses
  // a distance that is not a number, which a plain test for zero or less would let through.
  if (!detail::Finite(origin) || !detail::Finite(dir) || dir.sqrMagnitude() < 1e-12f || !(maxDistance > 0)) return false;
  // Does the work only for the first sync of a frame; later queries in that frame reuse it unless
  // SyncTransforms or a step ran.
  impl_->SyncAll(false);
  // The default reach of 1e30 is cut to a million units so the end point stays in a workable float
  // range. The distance below must use this cut value: a fraction of 0.25 on a 40 unit ray is 10
  // units.
  maxDistance = std::min(maxDistance, 1e6f);
  Vector3 d = dir.normalized();
  btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  detail::ClosestRay cb(from, to, impl_.get(), mask, impl_->HitTriggers(q));
  impl_->dynamics->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  impl_->FillHit(hit, cb.m_collisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 float(cb.m_closestHitFraction) * maxDistance);
  return true;
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(Vector3 origin, Vector3 dir, float maxDistance, int mask,
                                                  QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  if (!detail::Finite(origin) || !detail::Finite(dir) || dir.sqrMagnitude() < 1e-12f || !(maxDistance > 0)) return out;
  impl_->SyncAll(false);
  maxDistance = std::min(maxDistance, 1e6f);
  Vector3 d = dir.normalized();
  btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  detail::AllRay cb(from, to, impl_.get(), mask, impl_->HitTriggers(q));
  impl_->dynamics->rayTest(from, to, cb);
  // A mesh reports one hit per triangle crossed: keep each collider's nearest.
  std::map<const btCollisionObject*, int> best;
  // With fractions 0.5 and 0.2 for the same object, the map ends up holding the index of 0.2.
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    auto it = best.find(cb.m_collisionObjects[i]);
    if (it == best.end() || cb.m_hitFractions[i] < cb.m_hitFractions[it->second]) best[cb.m_collisionObjects[i]] = i;
  }
  for (auto& [obj, i] : best) {
    RaycastHit h;
    impl_->FillHit(&h, obj, cb.m_hitPointWorld[i], cb.m_hitNormalWorld[i], float(cb.m_hitFractions[i]) * maxDistance);
    if (h.collider) out.push_back(h);
  }
  // The map runs in order of object address, which says nothing about distance, so the
  // nearest-first order is made here.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

namespace {

// Shared by SphereCast and BoxCast. Unlike a ray, a sweep accepts a distance of 0, since the shape
// has a volume of its own.
bool Sweep(detail::PhysicsImpl& impl, const btConvexShape& shape, Vector3 origin, Quaternion rot, Vector3 dir,
           float maxDistance, int mask, QueryTriggerInteraction q, RaycastHit* hit) {
  if (!detail::Finite(origin) || !detail::Finite(dir) || dir.sqrMagnitude() < 1e-12f || !(maxDistance >= 0)) return false;
  impl.SyncAll(false);
  maxDistance = std::min(maxDistance, 1e6f);
  Vector3 d = dir.normalized();
  // Both ends have the same rotation, so the shape slides along the path without turning.
  btTransform from = ToBt(origin, rot), to = ToBt(origin + d * maxDistance, rot);
  detail::ClosestSweep cb(from.getOrigin(), to.getOrigin(), &impl, mask, impl.HitTriggers(q));
  impl.dynamics->convexSweepTest(&shape, from, to, cb);
  if (!cb.hasHit()) return false;
  impl.FillHit(hit, cb.m_hitCollisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld,
               float(cb.m_closestHitFraction) * maxDistance);
  return true;
}

// Tests a temporary object against the world and returns the colliders it touches in the order the
// backend found them, not by distance.
std::vector<Collider*> Overlap(detail::PhysicsImpl& impl, btCollisionShape& shape, Vector3 p, Quaternion rot, int mask,
                               QueryTriggerInteraction q) {
  if (!detail::Finite(p)) return {};
  impl.SyncAll(false);
  // The probe is never added to the world, so it needs no removal and other queries cannot find
  // it. Its shape and pose must be set before the contact test, which takes its bounds from them.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(ToBt(p, rot));
  detail::OverlapCollect cb(&impl, &probe, mask, impl.HitTriggers(q));
  impl.dynamics->contactTest(&probe, cb);
  std::vector<Collider*> out;
  for (auto* o : cb.found)
    if (auto* e = impl.EntryOf(o)) out.push_back(e->collider);
  return out;
}

}  // namespace

bool PhysicsSystem::SphereCast(Vector3 origin, float radius, Vector3 dir, float maxDistance, int mask,
                               QueryTriggerInteraction q, RaycastHit* hit) {
  // A zero or negative radius becomes a tiny sphere rather than a degenerate shape. The shape can
  // live on the stack because the sweep is finished before this returns.
  btSphereShape s(std::max(1e-4f, radius));
  return Sweep(*impl_, s, origin, Quaternion::identity(), dir, maxDistance, mask, q, hit);
}

bool PhysicsSystem::BoxCast(Vector3 center, Vector3 halfExtents, Quaternion rot, Vector3 dir, float maxDistance,
                            int mask, QueryTriggerInteraction q, RaycastHit* hit) {
  // The floor applies to each axis: half extents of (1, 0, 1) become (1, 0.0001, 1), so a flat box
  // still has some thickness.
  btBoxShape s(ToBt(Vector3::Max(halfExtents, Vector3(1e-4f, 1e-4f, 1e-4f))));
  return Sweep(*impl_, s, center, rot, dir, maxDistance, mask, q, hit);
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vector3 p, float radius, int mask, QueryTriggerInteraction q) {
  btSphereShape s(std::max(1e-4f, radius));
  return Overlap(*impl_, s, p, Quaternion::identity(), mask, q);
}

std::vector<Collider*> PhysicsSystem::OverlapBox(Vector3 c, Vector3 halfExtents, Quaternion rot, int mask,
                                                 QueryTriggerInteraction q) {
  btBoxShape s(ToBt(Vector3::Max(halfExtents, Vector3(1e-4f, 1e-4f, 1e-4f))));
  return Overlap(*impl_, s, c, rot, mask, q);
}

}  // namespace Engine
