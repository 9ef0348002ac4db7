// The character controller's collide-and-slide: step up, slide sideways, step down.
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BoxGap.h"
#include "engine/physics/detail/BulletConvert.h"
#include "engine/physics/detail/CapsulePair.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/World.h"

namespace Engine {

ENGINE_REGISTER_CLASS(CharacterController, "CharacterController");

using detail::FromBt;
using detail::ToBt;

CollisionFlags CharacterController::Move(Vector3 motion) {
  World* w = world();
  if (!w || !IsActiveAndEnabled()) return CollisionFlagsNone;
  return PhysicsSystem::Of(*w).MoveController(this, motion);
}

bool CharacterController::SimpleMove(Vector3 speed) {
  World* w = world();
  if (!w) return false;
  float dt = static_cast<float>(w->time().deltaTime);
  float g = PhysicsSystem::Of(*w).settings().gravity.y;
  simpleFall_ = isGrounded() ? 0.f : simpleFall_ + g * dt;
  Move(Vector3(speed.x * dt, simpleFall_ * dt, speed.z * dt));
  return isGrounded();
}

namespace detail {
namespace {

struct SweepHit {
  bool hit = false;
  float fraction = 1;
  Vector3 point, normal;
  const btCollisionObject* object = nullptr;
};

// A cheap lower bound of how close a collider comes to a controller's core (the segment between
// its end sphere centres) while the controller moves from `from` to `to`; a negative value when
// no bound is known. Upright capsules (other controllers) have a closed form; a box's bound is
// the gap between it and the box around the swept core, in the box's frame. Whatever the
// backend's cast or contact test would find is no nearer than the bound minus the radii, so a
// collider that stays clear of the radii by a tolerance well above the backend's cannot be hit
// nor overlapped and skips its iterative tests.
btScalar CoreGapLowerBound(const btCapsuleShape& self, const btVector3& from, const btVector3& to,
                           const ColliderEntry& other) {
  const btScalar half = self.getHalfHeight();
  if (!other.object || !other.shape) return -1;
  if (other.isController) {
    if (other.shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return -1;
    auto* b = static_cast<const btCapsuleShape*>(other.shape.get());
    if (b->getUpAxis() != 1) return -1;
    const btVector3 rel = from - other.object->getWorldTransform().getOrigin();
    const btVector3 d = to - from;
    // Horizontal: closest approach of the moving axis to the other's axis.
    btScalar hx = rel.x(), hz = rel.z();
    const btScalar dd = d.x() * d.x() + d.z() * d.z();
    if (dd > 0) {
      btScalar t = std::clamp(-(hx * d.x() + hz * d.z()) / dd, btScalar(0), btScalar(1));
      hx += t * d.x();
      hz += t * d.z();
    }
    // Vertical: how far apart the cores' spans stay.
    const btScalar y0 = rel.y(), y1 = rel.y() + d.y();
    const btScalar yMin = (y0 <= 0) != (y1 <= 0) ? btScalar(0) : std::min(std::fabs(y0), std::fabs(y1));
    const btScalar v = std::max(btScalar(0), yMin - half - b->getHalfHeight());
    return std::sqrt(hx * hx + hz * hz + v * v) - b->getRadius();
  }
  if (!IsOwnBox(other)) return -1;
  auto* box = static_cast<const btBoxShape*>(other.shape.get());
  const btTransform& pose = other.object->getWorldTransform();
  const btVector3 up(0, half, 0);
  return GapToBox({pose.invXform(from - up), pose.invXform(from + up), pose.invXform(to - up), pose.invXform(to + up)},
                  box->getHalfExtentsWithMargin());
}

// Tolerances far above the backend's own (its casts stop within a millimetre).
constexpr btScalar kSweepClearance = 0.01f;
constexpr btScalar kOverlapClearance = 0.005f;

bool StaysClear(const ColliderEntry& self, const btVector3& from, const btVector3& to, const ColliderEntry& other,
                btScalar clearance) {
  if (self.shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  auto* capsule = static_cast<const btCapsuleShape*>(self.shape.get());
  if (capsule->getUpAxis() != 1) return false;
  btScalar gap = CoreGapLowerBound(*capsule, from, to, other);
  return gap >= 0 && gap > capsule->getRadius() + clearance;
}

// The slope under a probe ray onto a box, when the ray clearly enters through the flat part of
// one face, away from the rounded edges the backend gives boxes and from the ray's ends: there
// the backend's ray finds that face's normal. False whenever that is not clear.
bool BoxFaceUnderRay(const ColliderEntry* e, const btVector3& from, const btVector3& to, btScalar& outNormalY) {
  if (!e || !IsOwnBox(*e)) return false;
  auto* box = static_cast<const btBoxShape*>(e->shape.get());
  const btTransform& pose = e->object->getWorldTransform();
  const btVector3 h = box->getHalfExtentsWithMargin();
  const btVector3 a = pose.invXform(from), d = pose.invXform(to) - a;
  const btScalar len = d.length();
  btScalar tIn = 0, tOut = 1;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < btScalar(1e-9)) {
      if (a[k] < -h[k] || a[k] > h[k]) return false;
      continue;
    }
    btScalar t0 = (-h[k] - a[k]) / d[k], t1 = (h[k] - a[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tIn) {
      tIn = t0;
      axis = k;
    }
    tOut = std::min(tOut, t1);
  }
  constexpr btScalar kClear = 0.001f;
  if (axis < 0 || tIn > tOut || tIn * len < kClear || (1 - tIn) * len < kClear) return false;
  const btVector3 p = a + d * tIn;
  for (int k = 0; k < 3; ++k)
    if (k != axis && std::fabs(p[k]) > h[k] - box->getMargin() - kClear) return false;
  btVector3 n(0, 0, 0);
  n[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
  outNormalY = (pose.getBasis() * n).y();
  return true;
}

// What a controller bumps into: solid colliders of layers it meets, not itself, not pairs told
// to ignore each other, not controllers that switched collisions off.
bool Blocks(const PhysicsImpl& impl, const ColliderEntry& self, const ColliderEntry* e) {
  if (!e || e == &self || e->trigger || !impl.Detects(*e)) return false;
  if (e->collider->gameObject() == self.collider->gameObject()) return false;
  if (!impl.settings.LayersCollide(self.layer, e->layer)) return false;
  return !impl.Ignored(self.id, e->id);
}

struct ControllerSweep : btCollisionWorld::ClosestConvexResultCallback {
  PhysicsImpl* impl;
  const ColliderEntry* self;
  const btConvexShape* shape;
  btVector3 dir;
  // The answer being recorded for the pair the backend is testing now.
  mutable NarrowMemo::Answer* recording = nullptr;
  // The mover when it is an upright capsule (its sweeps never turn it), else null.
  const btCapsuleShape* upright = nullptr;
  ControllerSweep(const btVector3& a, const btVector3& b, PhysicsImpl* i, const ColliderEntry* s, const btConvexShape* sh)
      : ClosestConvexResultCallback(a, b), impl(i), self(s), shape(sh), dir((b - a).normalized()) {
    if (IsUprightCapsule(sh, btTransform::getIdentity())) upright = static_cast<const btCapsuleShape*>(sh);
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    recording = nullptr;
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return Worth(o) && !Closed(o) && Narrow(o);
  }
  // Another upright capsule standing still: answered in closed form as the backend's cast
  // reports it (nothing worth remembering). False when the pair is not one it answers.
  bool Closed(const btCollisionObject* o) const {
    recording = nullptr;
    if (!upright) return false;
    const btTransform& pose = o->getWorldTransform();
    if (!IsUprightCapsule(o->getCollisionShape(), pose)) return false;
    const CapsuleCast c = CastUprightCapsule(*upright, m_convexFromWorld, m_convexToWorld,
                                             *static_cast<const btCapsuleShape*>(o->getCollisionShape()), pose);
    if (c.answer == CapsuleCast::Answer::Unsure) return false;
    // What the backend's query takes of a cast: a normal long enough, a hit nearer than the
    // closest so far.
    if (c.answer == CapsuleCast::Answer::Hit && c.normal.length2() > btScalar(0.0001) &&
        c.fraction < m_closestHitFraction) {
      btCollisionWorld::LocalConvexResult r(o, nullptr, c.normal.normalized(), c.point, c.fraction);
      const_cast<ControllerSweep*>(this)->addSingleResult(r, true);
    }
    return true;
  }
  // Whether the pair can matter at all: the same answer whenever it is asked, nothing changed.
  bool Worth(const btCollisionObject* o) const {
    ColliderEntry* e = impl->EntryOf(o);
    return Blocks(*impl, *self, e) && !StaysClear(*self, m_convexFromWorld, m_convexToWorld, *e, kSweepClearance);
  }
  // The rest of the filter: a remembered answer is replayed (false), or room is made for the
  // answer the backend's narrow phase is about to give (true).
  bool Narrow(const btCollisionObject* o) const {
    recording = nullptr;
    NarrowMemo::Key key;
    const btTransform from(btQuaternion::getIdentity(), m_convexFromWorld);
    if (!NarrowMemo::MakeKey(key, NarrowMemo::Kind::Sweep, o, shape, from, m_convexToWorld, m_closestHitFraction))
      return true;
    if (const NarrowMemo::Answer* a = impl->controllerMemo.Recall(key, recording)) {
      auto* me = const_cast<ControllerSweep*>(this);
      for (int k = 0; k < a->count; ++k) {
        const NarrowMemo::Point& q = a->points[k];
        btCollisionWorld::LocalConvexResult r(o, nullptr, q.normal, q.point, q.value);
        me->addSingleResult(r, q.flag);
      }
      return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    if (recording) {
      // A part of a compound shape is not replayed.
      if (r.m_localShapeInfo) recording->count = NarrowMemo::kMaxPoints;
      else if (recording->count < NarrowMemo::kMaxPoints)
        recording->points[recording->count] = {r.m_hitNormalLocal, r.m_hitPointLocal, r.m_hitFraction, normalInWorld};
      ++recording->count;
    }
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we move away from (touching at the start) do not block.
    if (n.dot(dir) >= -1e-4f) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

// The contact breaking threshold the backend's dispatcher gives a new manifold of the pair: what
// its contact algorithms report points within.
btScalar ContactThreshold(PhysicsImpl& impl, const btCollisionObject* a, const btCollisionObject* b) {
  if (!(impl.dispatcher->getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD))
    return gContactBreakingThreshold;
  // A collider's own shape has its threshold kept from when it was built.
  auto of = [&impl](const btCollisionObject* o) {
    const ColliderEntry* e = impl.EntryOf(o);
    return e && e->shape.get() == o->getCollisionShape()
               ? btScalar(e->keepThreshold)
               : o->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold);
  };
  return btMin(of(a), of(b));
}

struct Penetration : btCollisionWorld::ContactResultCallback {
  PhysicsImpl* impl;
  const ColliderEntry* self;
  const btCollisionObject* probe;
  btVector3 push{0, 0, 0};
  float deepest = 0;
  mutable NarrowMemo::Answer* recording = nullptr;
  Penetration(PhysicsImpl* i, const ColliderEntry* s, const btCollisionObject* p) : impl(i), self(s), probe(p) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    recording = nullptr;
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return Worth(o) && Narrow(o);
  }
  bool Worth(const btCollisionObject* o) const {
    if (o == probe) return false;
    ColliderEntry* e = impl->EntryOf(o);
    if (!Blocks(*impl, *self, e)) return false;
    const btVector3& at = probe->getWorldTransform().getOrigin();
    return !StaysClear(*self, at, at, *e, kOverlapClearance);
  }
  // Two capsules: the backend's contact algorithm answers them in closed form, and so does
  // this, with its arithmetic and threshold, taking the point it would report at once.
  bool Capsules(const btCollisionObject* o) {
    recording = nullptr;
    if (probe->getCollisionShape()->getShapeType() != CAPSULE_SHAPE_PROXYTYPE ||
        o->getCollisionShape()->getShapeType() != CAPSULE_SHAPE_PROXYTYPE)
      return false;
    btVector3 normal, point;
    btScalar distance;
    if (CapsuleContact(*probe, *o, ContactThreshold(*impl, probe, o), normal, point, distance)) Take(distance, normal);
    return true;
  }
  bool Narrow(const btCollisionObject* o) const {
    recording = nullptr;
    const btCollisionShape* own = probe->getCollisionShape();
    // Two capsules are answered in closed form: nothing worth remembering.
    if (own->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && o->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
      return true;
    NarrowMemo::Key key;
    if (!own->isConvex() || !NarrowMemo::MakeKey(key, NarrowMemo::Kind::Contact, o, static_cast<const btConvexShape*>(own),
                                                  probe->getWorldTransform(), btVector3(0, 0, 0), 0))
      return true;
    if (const NarrowMemo::Answer* a = impl->controllerMemo.Recall(key, recording)) {
      auto* me = const_cast<Penetration*>(this);
      for (int k = 0; k < a->count; ++k) me->Take(a->points[k].value, a->points[k].normal);
      return false;
    }
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // The normal points from B towards A.
    btVector3 n = a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    const btScalar d = cp.getDistance();
    if (recording) {
      if (recording->count < NarrowMemo::kMaxPoints) recording->points[recording->count] = {n, btVector3(0, 0, 0), d, true};
      ++recording->count;
    }
    Take(d, n);
    return 0;
  }
  void Take(btScalar distance, const btVector3& n) {
    float d = float(distance);
    if (d >= -1e-4f) return;
    if (-d > deepest) {
      deepest = -d;
      push = n * -d;
    }
  }
};

}  // namespace

CollisionFlags PhysicsImpl::MoveController(CharacterController* cc, Vector3 motion) {
  int slot = cc->slot_.value;
  if (slot < 0) return CollisionFlagsNone;
  SyncAll(false);
  ColliderEntry& self = colliders[slot];
  if (!self.hasShape || !self.object) return CollisionFlagsNone;
  auto* capsule = static_cast<btConvexShape*>(self.shape.get());
  Transform* t = cc->transform();
  Vector3 startPos = t->position();
  if (!Finite(motion) || !Finite(startPos)) {
    Log::Warning("CharacterController '{}': move or position is not a number; not moved", cc->gameObject()->name());
    return cc->collisionFlags_;
  }
  if (motion.magnitude() < cc->minMoveDistance) return cc->collisionFlags_;

  const float skin = std::max(0.f, cc->skinWidth);
  const float cosLimit = std::cos(std::clamp(cc->slopeLimit, 0.f, 90.f) * 3.14159265f / 180.f);
  const Vector3 up = Vector3::up();

  struct Contact {
    Vector3 point, normal, dir;
    float length;
    const btCollisionObject* object;
  };

  // The capsule's own bounds, as the backend's sweep grows the volumes it walks by them.
  btVector3 aabbMin, aabbMax;
  capsule->getAabb(btTransform::getIdentity(), aabbMin, aabbMax);

  // The backend's queries on the colliders that can block only: of the candidates its walk
  // would meet, those that can matter (found whatever the order) go through the rest of the
  // filter and the narrow phase in the walk's order, so answers and ties come out the same.
  auto worthInWalkOrder = [&](const auto& cb) {
    nearBlockers.erase(std::remove_if(nearBlockers.begin(), nearBlockers.end(),
                                      [&](const btCollisionObject* o) { return !cb.Worth(o); }),
                       nearBlockers.end());
    return blockers.InWalkOrder(nearBlockers);
  };
  auto sweep = [&](Vector3 from, Vector3 to) {
    SweepHit h;
    btTransform a = ToBt(from, Quaternion::identity()), b = ToBt(to, Quaternion::identity());
    ControllerSweep cb(a.getOrigin(), b.getOrigin(), this, &self, capsule);
    if (blockers.Sweep(a.getOrigin(), b.getOrigin(), aabbMin, aabbMax, nearBlockers) && worthInWalkOrder(cb)) {
      for (btCollisionObject* o : nearBlockers) {
        // The backend's walk stops asking once a hit is at the start.
        if (cb.m_closestHitFraction == btScalar(0)) break;
        if (!cb.Closed(o) && cb.Narrow(o))
          btCollisionWorld::objectQuerySingle(capsule, a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0);
      }
    } else {
      dynamics->convexSweepTest(capsule, a, b, cb);
    }
    if (cb.hasHit()) {
      h.hit = true;
      h.fraction = float(cb.m_closestHitFraction);
      h.point = FromBt(cb.m_hitPointWorld);
      h.normal = FromBt(cb.m_hitNormalWorld).normalized();
      h.object = cb.m_hitCollisionObject;
    }
    return h;
  };

  // Ground slope under a contact, probed straight down just inside the contact, so a step's
  // edge reads as its top face and a slope as its slope.
  auto walkable = [&](Vector3 centre, const SweepHit& h) {
    Vector3 toAxis = Vector3(centre.x - h.point.x, 0, centre.z - h.point.z);
    Vector3 probe = h.point + (toAxis.sqrMagnitude() > 1e-8f ? toAxis.normalized() * 0.01f : Vector3{});
    btVector3 from = ToBt(probe + up * 0.05f), to = ToBt(probe - up * 0.1f);
    const float limit = cosLimit - 1e-4f;
    // A box face well inside and a slope well off the limit need no backend ray.
    if (btScalar faceY; BoxFaceUnderRay(EntryOf(h.object), from, to, faceY) && std::fabs(float(faceY) - limit) > 0.01f)
      return float(faceY) >= limit;
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(h.object), h.object->getCollisionShape(),
                                    h.object->getWorldTransform(), ray);
    float ny = ray.hasHit() ? float(ray.m_hitNormalWorld.normalized().y()) : h.normal.y;
    return ny >= limit;
  };

  // A pass meets at most one contact per straight move: rising, stepping up, four slides,
  // coming down. Kept in place: a move's passes allocate nothing.
  constexpr size_t kMostContacts = 7;
  struct Contacts {
    std::array<Contact, kMostContacts> items;
    size_t count = 0;
    void push_back(const Contact& c) {
      if (count < items.size()) items[count++] = c;
    }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Contact* begin() const { return items.data(); }
    const Contact* end() const { return items.data() + count; }
  };
  struct Pass {
    Vector3 centre;
    int flags = 0;
    Contacts contacts;
    bool landedUnwalkable = false;
    bool landedOnGround = false;
  };

  // Moves the centre by `delta` (of length `len` along `dir`), or up to a hit: then stops
  // `skin` short of it, records the contact and gives true with the hit and the distance made.
  // The sweep reaches `skin` further than the move so that resting within the skin of a surface
  // still counts as touching it.
  auto advance = [&](Pass& p, Vector3 delta, Vector3 dir, float len, SweepHit& h, float& travel) {
    float reach = len + skin;
    h = sweep(p.centre, p.centre + dir * reach);
    float gap = h.hit ? skin / std::max(0.2f, -Vector3::Dot(dir, h.normal)) : 0.f;
    if (!h.hit || h.fraction * reach - gap >= len) {
      p.centre = p.centre + delta;
      return false;
    }
    travel = std::max(0.f, h.fraction * reach - gap);
    p.centre = p.centre + dir * travel;
    p.contacts.push_back({h.point, h.normal, dir, len, h.object});
    return true;
  };

  // One straight move.
  auto straight = [&](Pass& p, Vector3 delta, int flagOnHit, SweepHit* out) {
    float len = delta.magnitude();
    if (len < 1e-7f) return 0.f;
    SweepHit h;
    float travel = 0;
    if (!advance(p, delta, delta / len, len, h, travel)) return len;
    p.flags |= flagOnHit;
    if (out) *out = h;
    return travel;
  };

  // Sideways slide: walls, steep slopes and edges higher than the step offset block (their
  // normal flattened, so they are not climbed), gentle slopes are followed, ceilings deflect.
  auto slide = [&](Pass& p, Vector3 delta, float footY) {
    Vector3 remaining = delta;
    Vector3 original = delta;
    for (int i = 0; i < 4; ++i) {
      float len = remaining.magnitude();
      if (len < 1e-6f) break;
      Vector3 dir = remaining / len;
      SweepHit h;
      float travel = 0;
      if (!advance(p, remaining, dir, len, h, travel)) break;
      Vector3 left = remaining - dir * travel;
      Vector3 n = h.normal;
      bool lowEnough = h.point.y - footY <= std::max(0.f, cc->stepOffset) + skin;
      if (n.y >= cosLimit && lowEnough && walkable(p.centre, h)) {
        p.flags |= CollisionFlagsBelow;
      } else if (n.y < -0.5f) {
        p.flags |= CollisionFlagsAbove;
      } else {
        p.flags |= CollisionFlagsSides;
        Vector3 flat(n.x, 0, n.z);
        if (flat.sqrMagnitude() < 1e-8f) break;
        n = flat.normalized();
      }
      remaining = Vector3::ProjectOnPlane(left, n);
      // Never slide back against the wanted direction.
      if (Vector3::Dot(remaining, original) <= 0) break;
    }
  };

  Vector3 horizontal(motion.x, 0, motion.z);
  float rise = std::max(0.f, motion.y);
  float fall = std::max(0.f, -motion.y);
  Vector3 startCentre = startPos + self.centreOffset;
  const float footBelowCentre = float(-aabbMin.y());

  // Overlap recovery: push out of solids before moving.
  Vector3 recovered = startCentre;
  if (cc->enableOverlapRecovery) {
    for (int i = 0; i < 4; ++i) {
      btCollisionObject* probe = self.object.get();
      probe->setWorldTransform(ToBt(recovered, Quaternion::identity()));
      Penetration pen(this, &self, probe);
      btVector3 lo, hi;
      probe->getCollisionShape()->getAabb(probe->getWorldTransform(), lo, hi);
      if (blockers.Overlap(lo, hi, nearBlockers) && worthInWalkOrder(pen)) {
        for (btCollisionObject* o : nearBlockers)
          if (!pen.Capsules(o) && pen.Narrow(o)) ContactPair(*dynamics, probe, o, pen);
      } else {
        dynamics->contactTest(probe, pen);
      }
      if (pen.deepest <= 0) break;
      recovered = recovered + FromBt(pen.push);
    }
  }

  auto attempt = [&](float step) {
    Pass p;
    p.centre = recovered;
    float lifted = 0;
    float footY = p.centre.y - footBelowCentre;
    if (rise > 0) straight(p, up * rise, CollisionFlagsAbove, nullptr);
    if (step > 0) lifted = straight(p, up * step, 0, nullptr);
    if (horizontal.sqrMagnitude() > 0) slide(p, horizontal, footY);
    float down = lifted + fall;
    if (down > 0) {
      SweepHit h;
      size_t before = p.contacts.size();
      straight(p, -up * down, CollisionFlagsBelow, &h);
      if (p.contacts.size() > before) {
        if (h.normal.y < 0.05f) {
          // A wall met on the way down is no floor.
          p.flags &= ~CollisionFlagsBelow;
          p.flags |= CollisionFlagsSides;
        } else if (!walkable(p.centre, h)) {
          p.landedUnwalkable = true;
        } else if (h.point.y - footY <= rise + std::max(0.f, cc->stepOffset) + skin) {
          p.landedOnGround = true;
        }
      }
    }
    return p;
  };

  Pass result = attempt(horizontal.sqrMagnitude() > 0 ? std::max(0.f, cc->stepOffset) : 0.f);
  // Stepping up onto something too steep is not allowed: walk flat instead.
  // A step up only stands when it ends on walkable ground no higher than the step offset;
  // otherwise the move is made without stepping.
  bool stepped = horizontal.sqrMagnitude() > 0 && cc->stepOffset > 0;
  bool climbedTooHigh = result.centre.y > startCentre.y + rise + std::max(0.f, cc->stepOffset) + skin;
  if (stepped && (!result.landedOnGround || climbedTooHigh)) result = attempt(0.f);
  if (result.landedUnwalkable) {
    // Standing on a slope steeper than the limit: it does not count as ground.
    result.flags &= ~CollisionFlagsBelow;
    result.flags |= CollisionFlagsSides;
  }

  Vector3 endPos = result.centre - self.centreOffset;
  t->SetPosition(endPos);
  self.object->setWorldTransform(ToBt(result.centre, Quaternion::identity()));
  self.posedCount = 0;  // posed here, not from the transform: the next sync poses it again
  if (self.inWorld) dynamics->updateSingleAabb(self.object.get());
  cc->collisionFlags_ = static_cast<CollisionFlags>(result.flags);
  float dt = static_cast<float>(world.time().deltaTime);
  cc->velocity_ = dt > 0 ? (endPos - startPos) / dt : Vector3{};

  // Hit callbacks on the controller's object; handles guard against changes they make.
  if (!result.contacts.empty()) {
    // The controller's object is active here: its cached list holds, and is held, for the calls.
    const auto& lookups = cc->CachedLookups();
    std::shared_ptr<const std::vector<Ref<Component>>> receivers = lookups.receivers;
    const size_t own = lookups.ownReceivers;
    auto anyHandler = [&] {
      for (size_t i = 0; i < own; ++i)
        if (Component* comp = (*receivers)[i].Get(); comp && comp->HandlesContact(Component::kContactControllerHit)) return true;
      return false;
    };
    for (const Contact& c : result.contacts) {
      if (!anyHandler()) break;
      ColliderEntry* e = EntryOf(c.object);
      if (!e) continue;
      ControllerColliderHit hit;
      hit.controller = cc;
      hit.collider = e->collider;
      hit.rigidbody = e->collider->attachedRigidbody();
      hit.gameObject = e->collider->gameObject();
      hit.transform = e->collider->transform();
      hit.point = c.point;
      hit.normal = c.normal;
      hit.moveDirection = c.dir;
      hit.moveLength = c.length;
      Ref<Collider> keep(e->collider);
      for (size_t i = 0; i < own; ++i) {
        Component* comp = (*receivers)[i].Get();
        if (!comp || !comp->HandlesContact(Component::kContactControllerHit) || comp->IsDestroyRequested() || !keep.Get())
          continue;
        comp->OnControllerColliderHit(hit);
      }
    }
  }
  return cc->collisionFlags_;
}

}  // namespace detail

PhysicsSystem::PairCast PhysicsSystem::CastController(CharacterController* cc, Vector3 from, Vector3 to,
                                                      const Collider* other, bool backendOnly) {
  PairCast out;
  detail::PhysicsImpl& impl = *impl_;
  impl.SyncAll(false);
  const int slot = cc->slot_.value, otherSlot = other->slot_.value;
  if (slot < 0 || otherSlot < 0) return out;
  detail::ColliderEntry& self = impl.colliders[size_t(slot)];
  btCollisionObject* o = impl.colliders[size_t(otherSlot)].object.get();
  if (!self.hasShape || !self.object || !o) return out;
  auto* capsule = static_cast<btConvexShape*>(self.shape.get());
  const btTransform a = ToBt(from, Quaternion::identity()), b = ToBt(to, Quaternion::identity());
  detail::ControllerSweep cb(a.getOrigin(), b.getOrigin(), &impl, &self, capsule);
  if (backendOnly || !cb.Closed(o))
    btCollisionWorld::objectQuerySingle(capsule, a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0);
  if (cb.hasHit()) {
    out.hit = true;
    out.fraction = float(cb.m_closestHitFraction);
    out.point = FromBt(cb.m_hitPointWorld);
    out.normal = FromBt(cb.m_hitNormalWorld);
  }
  return out;
}

}  // namespace Engine
