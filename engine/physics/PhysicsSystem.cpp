#include "engine/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletConvert.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/physics/detail/TriggerOverlap.h"
#include "engine/scene/World.h"

namespace Engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::ContactKind;
using detail::FromBt;
using detail::ToBt;

namespace detail {
namespace {

// Surfaces meet with the average of their materials, so a bouncy prop bounces on a plain floor
// (the backend's default multiplies, which makes a zero floor kill every bounce).
btScalar CombineAverage(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

// Decides which pairs the broadphase keeps: layers must meet, and only pairs someone hears
// about or that move something (a trigger or a dynamic body on either side) are worth the
// narrowphase.
struct PairFilter : btOverlapFilterCallback {
  PhysicsImpl* impl;
  explicit PairFilter(PhysicsImpl* i) : impl(i) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    ColliderEntry* a = impl->EntryOf(o0);
    ColliderEntry* b = impl->EntryOf(o1);
    if (!a || !b) return false;
    if (!a->detect || !b->detect) return false;
    if (a->attached && a->attached == b->attached) return false;
    if (!a->carrier.IsNone() && a->carrier == b->carrier) return false;
    if (impl->Ignored(a->id, b->id)) return false;
    auto dynamic = [&](const ColliderEntry* e) {
      return e->bodySlot >= 0 && impl->bodies[e->bodySlot].dynamic;
    };
    return a->trigger || b->trigger || dynamic(a) || dynamic(b);
  }
};

// A trigger pair only asks whether it touches. When cheap geometry gives a clear answer the
// backend's manifold is skipped (and emptied, so it never reports stale points later); near
// the boundary the backend decides as for any pair.
struct ContactDispatcher : btCollisionDispatcher {
  PhysicsImpl* impl;
  ContactDispatcher(btCollisionConfiguration* c, PhysicsImpl* i) : btCollisionDispatcher(c), impl(i) {
    setNearCallback(&NearPair);
  }
  static void NearPair(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto& self = static_cast<ContactDispatcher&>(d);
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const int slotA = o0->getUserIndex(), slotB = o1->getUserIndex();
    ColliderEntry* a = self.impl->EntryOf(o0);
    ColliderEntry* b = self.impl->EntryOf(o1);
    if (a && b && a != b && (a->trigger || b->trigger) && d.needsCollision(o0, o1)) {
      // The threshold the backend gives the pair's manifold: a unit's box over the wide floor
      // keeps points only within the box's own small threshold, not the floor's.
      const btScalar threshold =
          (d.getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
              ? std::min(btScalar(a->keepThreshold), btScalar(b->keepThreshold))
              : gContactBreakingThreshold;
      OverlapVerdict v = ClearOverlap(*a, *b, self.impl->overlapStep, threshold);
      if (v != OverlapVerdict::Unsure) {
        if (pair.m_algorithm) {
          btManifoldArray kept;
          pair.m_algorithm->getAllContactManifolds(kept);
          for (int i = 0; i < kept.size(); ++i) kept[i]->clearManifold();
        }
        if (v == OverlapVerdict::Touching)
          self.impl->clearTouches.emplace_back(slotA, slotB);
        return;
      }
    }
    defaultNearCallback(pair, d, info);
  }
};

// The backend's world with the bounds upkeep pass: the same reports in the same order, less
// those of unchanged static own objects the broadphase already has (see PhysicsImpl::AabbMark).
struct UpkeptWorld : btDiscreteDynamicsWorld {
  PhysicsImpl* impl;
  UpkeptWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
              PhysicsImpl* i)
      : btDiscreteDynamicsWorld(d, b, s, c), impl(i) {}
  void updateAabbs() override {
    std::vector<PhysicsImpl::AabbSeat>& seats = impl->aabbSeats;
    seats.resize(size_t(m_collisionObjects.size()));
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      PhysicsImpl::AabbSeat& seat = seats[size_t(i)];
      if (seat.object == o && impl->AabbUntouched(seat.slot, o, m_forceUpdateAllAabbs)) continue;
      seat = {o, o->getUserIndex()};
      if (!(m_forceUpdateAllAabbs || o->isActive()) || impl->AabbCurrent(o)) continue;
      impl->reported = nullptr;
      updateSingleAabb(o);
      if (impl->reported && impl->reported == o->getBroadphaseHandle()) impl->NoteAabb(o);
    }
  }
};

}  // namespace

bool PhysicsImpl::AabbUntouched(int slot, const btCollisionObject* o, bool everyObject) {
  if (slot < 0 || size_t(slot) >= aabbMarks.size()) return false;
  AabbMark& m = aabbMarks[size_t(slot)];
  if (m.object != o || m.kinematic) return false;
  // A pass that skips inactive objects asks the object.
  if (m.collide != collides && (m.collide + 1 != collides || !everyObject)) return false;
#ifndef NDEBUG
  ENGINE_ASSERT(m.revision == o->getUpdateRevisionInternal() && m.proxy == o->getBroadphaseHandle(),
                "a static object changed without forgetting its bounds");
#endif
  if (m.collide != collides) {
    static_cast<IndexedBroadphase*>(broadphase.get())->Restage(m.proxy);
    m.collide = collides;
  }
  return true;
}

bool PhysicsImpl::AabbCurrent(btCollisionObject* o) {
  const int slot = o->getUserIndex();
  if (slot < 0 || size_t(slot) >= aabbMarks.size()) return false;
  AabbMark& m = aabbMarks[size_t(slot)];
  if (m.object != o || m.revision != o->getUpdateRevisionInternal()) return false;
  if (m.collide == collides && !m.kinematic) return true;
  // Reported before the last collide and not since: still in the moving set, a stage behind.
  if (m.collide != collides && m.collide + 1 != collides) return false;
  static_cast<IndexedBroadphase*>(broadphase.get())->Restage(o->getBroadphaseHandle());
  m.collide = collides;
  return true;
}

void PhysicsImpl::NoteAabb(const btCollisionObject* o) {
  // Bodies the backend moves keep every report.
  if (o->getInternalType() != btCollisionObject::CO_COLLISION_OBJECT) return;
  const int slot = o->getUserIndex();
  if (slot < 0) return;
  if (size_t(slot) >= aabbMarks.size()) aabbMarks.resize(size_t(slot) + 1);
  aabbMarks[size_t(slot)] = {o, o->getUpdateRevisionInternal(), collides, !o->isStaticObject(),
                             const_cast<btBroadphaseProxy*>(o->getBroadphaseHandle())};
}

PhysicsImpl::PhysicsImpl(World& w, PhysicsSettings& s) : world(w), settings(s) {
  gCalculateCombinedRestitutionCallback = &CombineAverage;
  gCalculateCombinedFrictionCallback = &CombineFriction;
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<ContactDispatcher>(config.get(), this);
  pairCache = std::make_unique<PairCache>();
  broadphase = std::make_unique<IndexedBroadphase>(pairCache.get(), *this);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<UpkeptWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(), this);
  filter = std::make_unique<PairFilter>(this);
  dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
  dynamics->setGravity(ToBt(settings.gravity));
}

PhysicsImpl::~PhysicsImpl() {
  for (auto& b : bodies)
    if (b.inWorld) dynamics->removeRigidBody(b.body.get());
  for (auto& e : colliders)
    if (e.inWorld) dynamics->removeCollisionObject(e.object.get());
}

namespace {
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

ObjectId CarrierOf(const Collider* c) {
  GameObject* g = c->carrier();
  return g ? g->GetId() : ObjectId{};
}

// ---- shapes and objects ----------------------------------------------------------------------

void PhysicsImpl::BuildShape(ColliderEntry& e, const ColliderShape& d, Vector3 scale) {
  Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  e.desc = d;
  e.scale = scale;
  e.shape.reset();
  e.meshArray.reset();
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 half = Vector3::Scale(d.size, s) * 0.5f;
      half = Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Keep the margin inside small boxes so thin floors stay exact.
      box->setMargin(std::min<btScalar>(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
      e.shape = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere:
      e.shape = std::make_unique<btSphereShape>(std::max(1e-4f, d.radius * std::max({s.x, s.y, s.z})));
      break;
    case ColliderShape::Kind::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float along = s[axis];
      float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      float r = std::max(1e-4f, d.radius * across);
      float cyl = std::max(0.f, d.height * along - 2 * r);
      if (axis == 0)
        e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 1)
        e.shape = std::make_unique<btCapsuleShape>(r, cyl);
      else
        e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      const auto& verts = *d.vertices;
      const auto& tris = *d.triangles;
      e.meshVerts.clear();
      e.meshTris.clear();
      for (Vector3 v : verts) {
        e.meshVerts.push_back(v.x * scale.x);
        e.meshVerts.push_back(v.y * scale.y);
        e.meshVerts.push_back(v.z * scale.z);
      }
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        int n = int(verts.size());
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        e.meshTris.insert(e.meshTris.end(), {a, b, c});
      }
      e.meshVersion = static_cast<MeshCollider*>(e.collider)->version();
      e.meshVertCount = verts.size();
      e.meshTriCount = tris.size();
      if (e.meshTris.empty()) break;  // nothing to collide with
      btIndexedMesh m;
      m.m_numTriangles = int(e.meshTris.size() / 3);
      m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(e.meshTris.data());
      m.m_triangleIndexStride = 3 * sizeof(int);
      m.m_numVertices = int(verts.size());
      m.m_vertexBase = reinterpret_cast<const unsigned char*>(e.meshVerts.data());
      m.m_vertexStride = 3 * sizeof(btScalar);
      e.meshArray = std::make_unique<btTriangleIndexVertexArray>();
      e.meshArray->addIndexedMesh(m, PHY_INTEGER);
      e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
      break;
    }
  }
  e.hasShape = e.shape != nullptr;
  e.keepThreshold = e.hasShape ? float(e.shape->getContactBreakingThreshold(gContactBreakingThreshold)) : 0.f;
  NoteShape(e);
  e.posedCount = 0;  // the centre's offset changes with the shape
}

void PhysicsImpl::AddOwn(ColliderEntry& e) {
  if (e.inWorld || !e.hasShape || e.bodySlot >= 0) return;
  if (!e.object) {
    e.object = std::make_unique<btCollisionObject>();
    e.object->setUserIndex(int(&e - colliders.data()));
  }
  e.object->setCollisionShape(e.shape.get());
  int flags = e.isController ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.object->setCollisionFlags(flags);
  e.object->forceActivationState(DISABLE_DEACTIVATION);
  GiveSurface(e);
  PoseOwn(e);
  dynamics->addCollisionObject(e.object.get(), GroupOf(e.layer), MaskOf(e.layer));
  e.inWorld = true;
}

void PhysicsImpl::RemoveOwn(ColliderEntry& e) {
  if (!e.inWorld) return;
  dynamics->removeCollisionObject(e.object.get());
  e.inWorld = false;
}

void PhysicsImpl::ReshapeOwn(ColliderEntry& e, const ColliderShape& d, Vector3 scale) {
  // Units rescale their volumes with depth every few steps. The object keeps its place in the
  // broadphase and its pairs; only the pairs' narrow-phase state goes, as a fresh object's would.
  std::unique_ptr<btCollisionShape> old = std::move(e.shape);
  BuildShape(e, d, scale);
  e.object->setCollisionShape(e.shape.get());
  ForgetAabb(SlotOf(e));
  if (btBroadphaseProxy* proxy = e.object->getBroadphaseHandle())
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
  GiveSurface(e);
  PoseOwn(e);
}

void PhysicsImpl::GiveSurface(ColliderEntry& e) {
  e.givenFriction = e.collider->friction;
  e.givenBounciness = e.collider->bounciness;
  e.object->setFriction(e.givenFriction);
  e.object->setRestitution(e.givenBounciness);
  ForgetAabb(SlotOf(e));
}

void PhysicsImpl::PoseOwn(ColliderEntry& e) {
  Transform* t = e.collider->transform();
  // Nothing the pose is made of changed since it was last given (or found broken): the object
  // still has it. Whoever else poses the object forgets the count.
  const uint64_t count = t->changeCount();
  if (count == e.posedCount) return;
  e.posedCount = count;
  Vector3 pos = t->position();
  // A broken transform would poison the broadphase: keep the last good pose.
  if (!Finite(pos)) return;
  btTransform pose;
  if (e.isController) {
    // Controllers stay upright whatever their object's rotation.
    e.centreOffset = Vector3::Scale(e.desc.center, e.scale);
    pose = ToBt(pos + e.centreOffset, Quaternion::identity());
  } else {
    Quaternion rot = t->rotation();
    e.centreOffset = rot * Vector3::Scale(e.desc.center, e.scale);
    pose = ToBt(pos + e.centreOffset, rot);
  }
  // The same pose again leaves the object's revision alone, so its bounds upkeep can skip it.
  if (std::memcmp(&pose, &e.object->getWorldTransform(), sizeof pose) != 0) {
    e.object->setWorldTransform(pose);
    ForgetAabb(SlotOf(e));
  }
}

void PhysicsImpl::AddBody(BodyEntry& b) {
  if (b.inWorld) return;
  int layer = b.rb->gameObject()->layer();
  dynamics->addRigidBody(b.body.get(), GroupOf(layer), b.colliderSlot >= 0 ? MaskOf(layer) : 0);
  if (!b.gravity) b.body->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
}

void PhysicsImpl::RemoveBody(BodyEntry& b) {
  if (!b.inWorld) return;
  dynamics->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsImpl::Refilter(ColliderEntry& e) {
  if (e.bodySlot >= 0) {
    BodyEntry& b = bodies[e.bodySlot];
    RemoveBody(b);
    AddBody(b);
  } else if (e.inWorld) {
    RemoveOwn(e);
    AddOwn(e);
  }
}

void PhysicsImpl::RefilterAll() {
  for (auto& e : colliders)
    if (e.live) Refilter(e);
}

// ---- sync ------------------------------------------------------------------------------------

void PhysicsImpl::SyncCollider(int slot) {
  ColliderEntry& e = colliders[slot];
  Collider* c = e.collider;
  GameObject* go = c->gameObject();
  ColliderShape d = c->Describe();
  Transform* t = c->transform();
  if (const uint64_t count = t->changeCount(); count != e.scaleCount) {
    e.scaleCount = count;
    e.seenScale = t->lossyScale();
  }
  const Vector3 scale = e.seenScale;
  bool rebuild = !e.hasShape && !e.shape;
  if (d.kind != e.desc.kind || !(d.center == e.desc.center) || !(d.size == e.desc.size) ||
      d.radius != e.desc.radius || d.height != e.desc.height || d.direction != e.desc.direction ||
      !(scale == e.scale))
    rebuild = true;
  if (d.kind == ColliderShape::Kind::Mesh) {
    auto* mc = static_cast<MeshCollider*>(c);
    if (mc->version() != e.meshVersion || mc->vertices.size() != e.meshVertCount ||
        mc->triangles.size() != e.meshTriCount)
      rebuild = true;
  }
  auto* cc = e.isController ? static_cast<CharacterController*>(c) : nullptr;
  bool detect = cc ? cc->detectCollisions : true;
  Rigidbody* attached = c->attachedRigidbody();
  ObjectId carrier = CarrierOf(c);
  bool refilter = go->layer() != e.layer || c->isTrigger != e.trigger || detect != e.detect ||
                  attached != e.attached || carrier != e.carrier;
  e.layer = go->layer();
  e.trigger = c->isTrigger;
  e.detect = detect;
  e.attached = attached;
  e.carrier = carrier;
  if (rebuild && !refilter && e.trigger && e.inWorld && e.bodySlot < 0 && e.hasShape &&
      d.kind != ColliderShape::Kind::Mesh && e.desc.kind != ColliderShape::Kind::Mesh) {
    ReshapeOwn(e, d, scale);
    return;
  }
  if (rebuild) {
    RemoveOwn(e);
    BuildShape(e, d, scale);
    if (e.bodySlot >= 0)
      RebindBody(bodies[e.bodySlot], slot);
    else
      AddOwn(e);
    return;
  }
  if (e.bodySlot >= 0) {
    if (refilter) Refilter(e);
    return;
  }
  if (!e.inWorld) AddOwn(e);
  if (refilter) Refilter(e);
  if (e.inWorld) {
    // Set only when changed: a setter bumps the object's revision, which its bounds upkeep reads.
    if (!SameBits(e.givenFriction, c->friction)) {
      e.givenFriction = c->friction;
      e.object->setFriction(c->friction);
      ForgetAabb(slot);
    }
    if (!SameBits(e.givenBounciness, c->bounciness)) {
      e.givenBounciness = c->bounciness;
      e.object->setRestitution(c->bounciness);
      ForgetAabb(slot);
    }
    PoseOwn(e);
  }
}

void PhysicsImpl::RebindBody(BodyEntry& b, int colliderSlot) {
  RemoveBody(b);
  if (b.colliderSlot >= 0 && b.colliderSlot != colliderSlot) {
    ColliderEntry& old = colliders[b.colliderSlot];
    old.bodySlot = -1;
    if (old.live) AddOwn(old);
  }
  b.colliderSlot = colliderSlot;
  b.ownShape.reset();
  Rigidbody* rb_ = b.rb;
  btCollisionShape* shape = nullptr;
  Vector3 centre;
  ColliderEntry* ce = colliderSlot >= 0 ? &colliders[colliderSlot] : nullptr;
  if (ce && ce->hasShape) {
    RemoveOwn(*ce);
    ce->bodySlot = int(&b - bodies.data());
    // The collider's pose relative to the body: its centre, and its place when on a child.
    Transform* bt = rb_->transform();
    Transform* ct = ce->collider->transform();
    Quaternion inv = Quaternion::Inverse(bt->rotation());
    Quaternion relRot = inv * ct->rotation();
    centre = inv * (ct->position() + ct->rotation() * Vector3::Scale(ce->desc.center, ce->scale) - bt->position());
    if (centre.sqrMagnitude() > 1e-12f || Quaternion::Angle(relRot, Quaternion::identity()) > 1e-3f) {
      auto compound = std::make_unique<btCompoundShape>(false, 1);
      compound->addChildShape(btTransform(ToBt(relRot), ToBt(centre)), ce->shape.get());
      b.ownShape = std::move(compound);
      shape = b.ownShape.get();
    } else {
      shape = ce->shape.get();
    }
  } else {
    b.colliderSlot = -1;
    b.ownShape = std::make_unique<btSphereShape>(0.01f);
    shape = b.ownShape.get();
  }
  b.usedShape = shape;
  Rigidbody* rb = b.rb;
  bool mesh = ce && ce->desc.kind == ColliderShape::Kind::Mesh;
  if (mesh && !rb->isKinematic && !b.warnedMesh) {
    b.warnedMesh = true;
    Log::Warning("Physics: mesh collider on '{}' cannot be simulated; its body acts kinematic", rb->gameObject()->name());
  }
  b.wantKinematic = rb->isKinematic;
  b.kinematic = rb->isKinematic || mesh;
  b.dynamic = !b.kinematic;
  b.mass = rb->mass;
  b.gravity = rb->useGravity;
  b.freeze = rb->freezeRotation;
  float mass = b.kinematic ? 0.f : std::max(1e-4f, rb->mass);
  btVector3 inertia(0, 0, 0);
  if (mass > 0 && !mesh) shape->calculateLocalInertia(mass, inertia);
  Transform* t = rb->transform();
  btTransform pose = ToBt(t->position(), t->rotation());
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->setUserIndex(ce && ce->hasShape ? colliderSlot : -1);
  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                              btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (!ce || !ce->hasShape) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.body->setCollisionFlags(flags);
  b.body->forceActivationState(DISABLE_DEACTIVATION);
  b.body->setDamping(std::max(0.f, rb->drag) / (1 + std::max(0.f, rb->drag)), std::clamp(rb->angularDrag, 0.f, 1.f));
  b.body->setAngularFactor(b.freeze ? 0.f : 1.f);
  if (ce) {
    b.body->setFriction(ce->collider->friction);
    b.body->setRestitution(ce->collider->bounciness);
  }
  b.body->setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
  b.body->setLinearVelocity(ToBt(rb->velocity_));
  b.body->setAngularVelocity(ToBt(rb->angularVelocity_));
  b.lastPos = t->position();
  b.lastRot = t->rotation();
  AddBody(b);
  if (b.gravity) b.body->setGravity(dynamics->getGravity());
}

void PhysicsImpl::SyncBody(int slot) {
  BodyEntry& b = bodies[slot];
  Rigidbody* rb = b.rb;
  GameObject* go = rb->gameObject();
  // The shape is the first registered solid collider on the body's own object, else the first
  // one below it that the body moves (a child without a body of its own).
  int want = -1;
  auto usable = [&](Collider* c) {
    return c->slot_.value >= 0 && !c->isTrigger && !dynamic_cast<CharacterController*>(c) &&
           colliders[c->slot_.value].hasShape;
  };
  for (Collider* c : go->GetComponents<Collider>())
    if (usable(c)) {
      want = c->slot_.value;
      break;
    }
  if (want < 0)
    for (Collider* c : go->GetComponentsInChildren<Collider>())
      if (usable(c) && c->attachedRigidbody() == rb) {
        want = c->slot_.value;
        break;
      }
  if (!b.body || want != b.colliderSlot || rb->isKinematic != b.wantKinematic || rb->mass != b.mass ||
      rb->useGravity != b.gravity || rb->freezeRotation != b.freeze) {
    RebindBody(b, want);
    return;
  }
  Transform* t = rb->transform();
  Vector3 pos = t->position();
  Quaternion rot = t->rotation();
  if (!Finite(pos)) return;
  if (b.kinematic) {
    btTransform pose = ToBt(pos, rot);
    b.body->setWorldTransform(pose);
    b.body->getMotionState();
    b.body->setInterpolationWorldTransform(pose);
  } else if (!(pos == b.lastPos) || !(rot == b.lastRot)) {
    // Game code moved the body: teleport it.
    b.body->setWorldTransform(ToBt(pos, rot));
    b.body->setInterpolationWorldTransform(ToBt(pos, rot));
  }
  b.lastPos = pos;
  b.lastRot = rot;
  if (b.dynamic) {
    if (!Finite(rb->velocity_) || !Finite(rb->angularVelocity_)) {
      rb->velocity_ = rb->angularVelocity_ = {};
      Log::Warning("Physics: '{}' was given a velocity that is not a number; it is stopped", go->name());
    }
    if (rb->velocityDirty_) {
      b.body->setLinearVelocity(ToBt(rb->velocity_));
      b.body->setAngularVelocity(ToBt(rb->angularVelocity_));
      rb->velocityDirty_ = false;
    }
    if (rb->pendingImpulse_.sqrMagnitude() > 0) {
      b.body->setLinearVelocity(b.body->getLinearVelocity() + ToBt(rb->pendingImpulse_));
      rb->pendingImpulse_ = {};
    }
  }
}

void PhysicsImpl::SyncAll(bool force) {
  long long frame = static_cast<long long>(world.time().frameCount);
  if (!force && frame == lastSyncFrame) return;
  lastSyncFrame = frame;
  for (size_t i = 0; i < colliders.size(); ++i)
    if (colliders[i].live) SyncCollider(int(i));
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].live) SyncBody(int(i));
  dynamics->updateAabbs();
}

// ---- step ------------------------------------------------------------------------------------

void PhysicsImpl::Step(float dt) {
  SyncAll(true);
  for (auto& b : bodies) {
    if (!b.live || !b.dynamic) continue;
    Vector3 f = b.rb->pendingForce_;
    if (f.sqrMagnitude() > 0) b.body->applyCentralForce(ToBt(f));
    b.rb->pendingForce_ = {};
  }
  for (auto& b : bodies)
    if (b.live) b.preStepVelocity = FromBt(b.body->getLinearVelocity());
  clearTouches.clear();
  ++overlapStep;
  if (dt > 0) dynamics->stepSimulation(dt, 0, dt);
  for (auto& b : bodies) {
    if (!b.live) continue;
    Rigidbody* rb = b.rb;
    if (b.dynamic) {
      const btTransform& tr = b.body->getWorldTransform();
      Transform* t = rb->transform();
      t->SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
      b.lastPos = t->position();
      b.lastRot = t->rotation();
      rb->velocity_ = FromBt(b.body->getLinearVelocity());
      rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
    }
    b.body->clearForces();
  }
  // Colliders riding on moved bodies follow now, so queries after the step see them.
  for (auto& e : colliders)
    if (e.live && e.inWorld && e.attached) PoseOwn(e);
  dynamics->updateAabbs();
  CollectContacts();
}

void PhysicsImpl::CollectContacts() {
  // Touching pairs in the backend's manifold order; sorted by key below, so delivery follows
  // the ids whatever order the manifolds come in.
  std::vector<FoundPair>& found = foundPairs;
  found.clear();
  std::vector<std::pair<Collision, Collision>> solid;
  found.reserve(touching.size() + 16);
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    if (count == 0) continue;
    const int slotA = m->getBody0()->getUserIndex(), slotB = m->getBody1()->getUserIndex();
    ColliderEntry* a = EntryOf(m->getBody0());
    ColliderEntry* b = EntryOf(m->getBody1());
    if (!a || !b || a == b) continue;
    if (Ignored(a->id, b->id)) continue;
    bool trigger = a->trigger || b->trigger;
    bool touching = false;
    for (int k = 0; k < count; ++k)
      if (m->getContactPoint(k).getDistance() <= (trigger ? 0.f : 0.01f)) touching = true;
    if (!touching) continue;
    if (!trigger) {
      // Contact messages belong to simulated bodies, not controllers or static pairs.
      auto dyn = [&](const ColliderEntry* e) { return e->bodySlot >= 0 && bodies[e->bodySlot].dynamic; };
      auto body = [&](const ColliderEntry* e) { return e->bodySlot >= 0; };
      if (a->isController || b->isController) continue;
      if (!dyn(a) && !dyn(b)) continue;
      if (!body(a) && !body(b)) continue;
    }
    auto key = Key(a->id, b->id);
    bool aFirst = a->id.Packed() <= b->id.Packed();
    ColliderEntry* first = aFirst ? a : b;
    ColliderEntry* second = aFirst ? b : a;
    FoundPair f{key, {aFirst ? slotA : slotB, aFirst ? slotB : slotA}, -1, trigger};
    if (!trigger) {
      f.solid = int(solid.size());
      auto& [c1, c2] = solid.emplace_back();
      auto velOf = [&](const ColliderEntry* e) {
        return e->bodySlot >= 0 ? bodies[e->bodySlot].preStepVelocity : Vector3{};
      };
      c1.collider = second->collider;
      c2.collider = first->collider;
      c1.relativeVelocity = velOf(first) - velOf(second);
      c2.relativeVelocity = velOf(second) - velOf(first);
      for (int k = 0; k < count; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        // The backend's normal points from body1 towards body0.
        Vector3 towards0 = FromBt(p.m_normalWorldOnB);
        Vector3 towardsFirst = (m->getBody0() == (first->bodySlot >= 0 ? static_cast<const btCollisionObject*>(bodies[first->bodySlot].body.get()) : first->object.get())) ? towards0 : -towards0;
        Vector3 point = FromBt(p.getPositionWorldOnB());
        c1.contacts.push_back({point, towardsFirst, float(p.getDistance()), first->collider, second->collider});
        c2.contacts.push_back({point, -towardsFirst, float(p.getDistance()), second->collider, first->collider});
      }
    }
    found.push_back(f);
  }
  for (auto [slotA, slotB] : clearTouches) {
    ColliderEntry* a = &colliders[size_t(slotA)];
    ColliderEntry* b = &colliders[size_t(slotB)];
    if (!a->live || !b->live || Ignored(a->id, b->id)) continue;
    const bool aFirst = a->id.Packed() <= b->id.Packed();
    found.push_back({Key(a->id, b->id), {aFirst ? slotA : slotB, aFirst ? slotB : slotA}, -1, true});
  }
  clearTouches.clear();
  // By key, a pair's manifolds in the order found. A solid pair's entries are numbered in that
  // order; a trigger pair's entries are all alike, so any order of them gives the same list.
  std::sort(found.begin(), found.end(), [](const FoundPair& x, const FoundPair& y) {
    if (x.key.first != y.key.first) return x.key.first < y.key.first;
    if (x.key.second != y.key.second) return x.key.second < y.key.second;
    return x.solid < y.solid;
  });
  // A pair split over several manifolds reports once, with all its points.
  size_t kept = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    const FoundPair& f = found[i];
    if (kept > 0 && found[kept - 1].key == f.key) {
      const FoundPair& into = found[kept - 1];
      if (into.solid >= 0 && f.solid >= 0) {
        auto& to = solid[size_t(into.solid)];
        auto& from = solid[size_t(f.solid)];
        to.first.contacts.insert(to.first.contacts.end(), from.first.contacts.begin(), from.first.contacts.end());
        to.second.contacts.insert(to.second.contacts.end(), from.second.contacts.begin(), from.second.contacts.end());
      }
      continue;
    }
    if (kept != i) found[kept] = f;
    ++kept;
  }
  found.resize(kept);

  auto pushTrigger = [&](ContactKind kind, const PairKey& key, const int* slots) {
    pending.push_back({kind, Unpacked(key.first), Unpacked(key.second), -1, slots ? slots[0] : -1});
    pending.push_back({kind, Unpacked(key.second), Unpacked(key.first), -1, slots ? slots[1] : -1});
  };
  pending.reserve(pending.size() + 2 * (found.size() + touching.size()));
  // Both lists run by key: one walk finds which pairs stay.
  size_t was = 0;
  for (const FoundPair& f : found) {
    while (was < touching.size() && touching[was].key < f.key) ++was;
    bool stays = was < touching.size() && touching[was].key == f.key && !touching[was].gone;
    if (f.trigger) {
      pushTrigger(stays ? ContactKind::TriggerStay : ContactKind::TriggerEnter, f.key, f.slots);
    } else {
      // Each pair has its own contacts, used here only.
      auto& cs = solid[size_t(f.solid)];
      const ContactKind kind = stays ? ContactKind::CollisionStay : ContactKind::CollisionEnter;
      const ObjectId a = Unpacked(f.key.first), b = Unpacked(f.key.second);
      pending.push_back({kind, a, b, int(pendingCollisions.size()), f.slots[0]});
      pendingCollisions.push_back(std::move(cs.first));
      pending.push_back({kind, b, a, int(pendingCollisions.size()), f.slots[1]});
      pendingCollisions.push_back(std::move(cs.second));
    }
  }
  size_t now = 0;
  for (const TouchingPair& t : touching) {
    if (t.gone) continue;
    while (now < found.size() && found[now].key < t.key) ++now;
    if (now < found.size() && found[now].key == t.key) continue;
    pushTrigger(t.trigger ? ContactKind::TriggerExit : ContactKind::CollisionExit, t.key, nullptr);
  }
  touching.clear();
  std::fill(touchHead.begin(), touchHead.end(), -1);
  if (touchHead.size() < colliders.size()) touchHead.resize(colliders.size(), -1);
  touching.resize(found.size());
  for (size_t at = 0; at < found.size(); ++at) {
    const FoundPair& f = found[at];
    TouchingPair& t = touching[at];
    t.key = f.key;
    t.trigger = f.trigger;
    for (int side = 0; side < 2; ++side) {
      int& head = touchHead[size_t(f.slots[side])];
      t.next[side] = head;
      head = int(at);
    }
  }
  found.clear();
}

void PhysicsImpl::QueueExitsFor(Collider* gone) {
  // Attack boxes leave every few swings: only the leaving collider's own pairs are looked at.
  // Its chain was built with the list, when the collider in its slot was this one (a slot is
  // freed only here, and its chain goes with it).
  const int slot = gone->slot_.value;
  if (slot < 0 || size_t(slot) >= touchHead.size() || touchHead[size_t(slot)] < 0) return;
  const uint64_t id = gone->GetId().Packed();
  std::vector<int> mine = std::move(goneFound);  // a nested call finds none and makes its own
  mine.clear();
  for (int at = touchHead[size_t(slot)]; at >= 0;) {
    const TouchingPair& t = touching[size_t(at)];
    if (!t.gone) mine.push_back(at);
    at = t.next[t.key.first == id ? 0 : 1];
  }
  touchHead[size_t(slot)] = -1;
  std::vector<PendingEvent> exits = std::move(exitsRoom);
  exits.clear();
  // The chain runs from the last pair back: exits go out in the list's order.
  for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
    TouchingPair& t = touching[size_t(*it)];
    t.gone = true;
    // Only the side that stays hears about it.
    const bool firstGone = t.key.first == id;
    const ObjectId stays = Unpacked(firstGone ? t.key.second : t.key.first);
    exits.push_back({t.trigger ? ContactKind::TriggerExit : ContactKind::CollisionExit, stays, gone->GetId()});
  }
  goneFound = std::move(mine);
  if (exits.empty()) {
    exitsRoom = std::move(exits);
    return;
  }
  // Delivered now, while the leaving collider still exists for the other side to look at.
  std::vector<Collision> none;
  Deliver(exits, none);
  exits.clear();
  exitsRoom = std::move(exits);
}

namespace {
// Destroy is deferred and marks only what was asked for: an object is doomed when it, or a
// parent, is marked.
bool Doomed(const Component* c) {
  if (!c || c->IsDestroyRequested()) return true;
  for (Transform* t = c->transform(); t; t = t->parent())
    if (t->gameObject()->IsDestroyRequested()) return true;
  return false;
}
}  // namespace

// Each kind's callback bit, by ContactKind.
constexpr Component::ContactCallback kContactBits[] = {
    Component::kContactTriggerEnter,   Component::kContactTriggerStay,   Component::kContactTriggerExit,
    Component::kContactCollisionEnter, Component::kContactCollisionStay, Component::kContactCollisionExit};

void PhysicsImpl::Deliver(std::vector<PendingEvent>& events, std::vector<Collision>& collisions) {
  if (silentMarks.size() < colliders.size()) silentMarks.resize(colliders.size());
  // Callbacks may change the hierarchy and free objects (only with it), so marks are checked
  // against the version at each event. Only the step's own list knows its slots.
  auto markOf = [&](const PendingEvent& ev) -> SilentMark* {
    return ev.slot >= 0 && size_t(ev.slot) < silentMarks.size() ? &silentMarks[size_t(ev.slot)] : nullptr;
  };
  for (auto& ev : events) {
    const Component::ContactCallback bit = kContactBits[size_t(ev.kind)];
    SilentMark* mark = markOf(ev);
    if (mark && (mark->silent & bit) && mark->id == ev.self.Packed() && mark->hierarchy == world.HierarchyVersion())
      continue;
    Collider* self = ColliderOf(ev.self);
    if (!self || !self->gameObject()) continue;
    GameObject* go = self->gameObject();
    // Receivers: the collider's object, and the object of the body that owns it. The list is
    // held for the event, as callbacks may change the hierarchy.
    const Collider::Lookups* cached = nullptr;
    std::shared_ptr<const std::vector<Ref<Component>>> receivers;
    if (go->activeInHierarchy()) {
      cached = &self->CachedLookups();
      if (mark) {
        const ColliderEntry& e = colliders[size_t(ev.slot)];
        *mark = e.live && e.id == ev.self ? SilentMark{ev.self.Packed(), world.HierarchyVersion(), cached->silent}
                                          : SilentMark{};
      }
      // Nobody on this side takes this kind: there is nothing to call.
      if (cached->silent & bit) continue;
    }
    if (Doomed(self)) continue;
    if (cached) {
      receivers = cached->receivers;
    } else {
      auto list = std::make_shared<std::vector<Ref<Component>>>();
      for (auto& c : go->components()) list->emplace_back(c.get());
      if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != go)
        for (auto& c : rb->gameObject()->components()) list->emplace_back(c.get());
      receivers = std::move(list);
    }
    Collider* other = ColliderOf(ev.other);
    if (!other) continue;
    const bool isExit = ev.kind == ContactKind::TriggerExit || ev.kind == ContactKind::CollisionExit;
    const bool solid = ev.kind == ContactKind::CollisionEnter || ev.kind == ContactKind::CollisionStay ||
                       ev.kind == ContactKind::CollisionExit;
    Collision col;
    bool colReady = false;
    bool taken = false;  // some receiver takes this kind
    for (auto& r : *receivers) {
      Component* c = r.Get();
      if (!c || !c->HandlesContact(bit)) continue;
      taken = true;
      if (!c->gameObject() || Doomed(c)) continue;
      if (!isExit && Doomed(other)) continue;
      if (solid && !colReady) {
        if (ev.collision >= 0) col = std::move(collisions[size_t(ev.collision)]);
        col.collider = other;
        col.gameObject = other->gameObject();
        col.transform = other->transform();
        col.rigidbody = other->attachedRigidbody();
        colReady = true;
      }
      switch (ev.kind) {
        case ContactKind::TriggerEnter: c->OnTriggerEnter(other); break;
        case ContactKind::TriggerStay: c->OnTriggerStay(other); break;
        case ContactKind::TriggerExit: c->OnTriggerExit(other); break;
        case ContactKind::CollisionEnter: c->OnCollisionEnter(col); break;
        case ContactKind::CollisionStay: c->OnCollisionStay(col); break;
        case ContactKind::CollisionExit: c->OnCollisionExit(col); break;
      }
    }
    // No receiver was called, so the list is still the cached one (the list changes only with
    // the hierarchy, and the cache with it) and the mark made above still holds.
    if (cached && !taken) {
      cached->silent |= bit;
      if (SilentMark* m = markOf(ev); m && m->id == ev.self.Packed()) m->silent = cached->silent;
    }
  }
}

}  // namespace detail

// ---- system ----------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world, PhysicsSettings settings)
    : world_(world), settings_(std::move(settings)), impl_(std::make_unique<detail::PhysicsImpl>(world_, settings_)) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Of(World& world) {
  if (auto* s = world.GetSystem<PhysicsSystem>()) return *s;
  return *world.AddSystem<PhysicsSystem>(world);
}

PhysicsSystem* PhysicsSystem::Current() {
  World* w = World::Current();
  return w ? &Of(*w) : nullptr;
}

void PhysicsSystem::ApplySettings(const PhysicsSettings& s) {
  settings_ = s;
  impl_->dynamics->setGravity(ToBt(settings_.gravity));
  for (auto& b : impl_->bodies)
    if (b.live && b.inWorld && b.gravity) b.body->setGravity(ToBt(settings_.gravity));
  impl_->RefilterAll();
}

void PhysicsSystem::SetLayersCollide(int a, int b, bool collide) {
  settings_.SetLayersCollide(a, b, collide);
  impl_->RefilterAll();
}

void PhysicsSystem::FixedStep(World& w) {
  impl_->Step(static_cast<float>(w.time().fixedDeltaTime));
  // The two event lists trade places each step and keep their room.
  std::vector<detail::PendingEvent> events = std::move(impl_->delivered);
  events.clear();
  events.swap(impl_->pending);
  std::vector<Collision> collisions = std::move(impl_->deliveredCollisions);
  collisions.clear();
  collisions.swap(impl_->pendingCollisions);
  impl_->Deliver(events, collisions);
  events.clear();
  collisions.clear();
  impl_->delivered = std::move(events);
  impl_->deliveredCollisions = std::move(collisions);
}

void PhysicsSystem::SyncTransforms() { impl_->SyncAll(true); }

void PhysicsSystem::Register(Collider* c) {
  if (c->slot_.value >= 0) return;
  int slot;
  if (!impl_->freeColliders.empty()) {
    slot = impl_->freeColliders.back();
    impl_->freeColliders.pop_back();
  } else {
    slot = int(impl_->colliders.size());
    impl_->colliders.emplace_back();
  }
  ColliderEntry& e = impl_->colliders[slot];
  e = ColliderEntry{};
  // A reused slot: the pairs of the collider that had it went when it left.
  if (size_t(slot) < impl_->touchHead.size()) impl_->touchHead[size_t(slot)] = -1;
  e.collider = c;
  e.id = c->GetId();
  e.live = true;
  e.isController = dynamic_cast<CharacterController*>(c) != nullptr;
  e.layer = c->gameObject()->layer();
  e.trigger = c->isTrigger;
  e.attached = c->attachedRigidbody();
  e.carrier = detail::CarrierOf(c);
  if (e.isController) e.detect = static_cast<CharacterController*>(c)->detectCollisions;
  c->slot_.value = slot;
  impl_->BuildShape(e, c->Describe(), c->transform()->lossyScale());
  impl_->AddOwn(e);
  // A body on this object may want it as its shape.
  if (auto* rb = c->attachedRigidbody(); rb && rb->slot_.value >= 0) impl_->SyncBody(rb->slot_.value);
}

void PhysicsSystem::Unregister(Collider* c) {
  int slot = c->slot_.value;
  if (slot < 0) return;
  ColliderEntry& e = impl_->colliders[slot];
  if (size_t(slot) < impl_->silentMarks.size()) impl_->silentMarks[size_t(slot)] = {};
  impl_->QueueExitsFor(c);
  impl_->RemoveOwn(e);
  e.live = false;
  c->slot_.value = -1;
  if (e.bodySlot >= 0) {
    BodyEntry& b = impl_->bodies[e.bodySlot];
    e.bodySlot = -1;
    b.colliderSlot = -1;
    // The body still holds this collider's shape: give it its own before the shape is freed,
    // then let it take another collider if one is left.
    if (b.live) {
      impl_->RebindBody(b, -1);
      impl_->SyncBody(int(&b - impl_->bodies.data()));
    }
  }
  e.shape.reset();
  e.meshArray.reset();
  e.collider = nullptr;
  impl_->freeColliders.push_back(slot);
}

void PhysicsSystem::Register(Rigidbody* rb) {
  if (rb->slot_.value >= 0) return;
  int slot;
  if (!impl_->freeBodies.empty()) {
    slot = impl_->freeBodies.back();
    impl_->freeBodies.pop_back();
  } else {
    slot = int(impl_->bodies.size());
    impl_->bodies.emplace_back();
  }
  BodyEntry& b = impl_->bodies[slot];
  b = BodyEntry{};
  b.rb = rb;
  b.id = rb->GetId();
  b.live = true;
  rb->slot_.value = slot;
  impl_->SyncBody(slot);
  // Colliders below now ride on a body.
  for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>())
    if (c->slot_.value >= 0) impl_->colliders[c->slot_.value].attached = nullptr;  // refiltered at next sync
}

void PhysicsSystem::Unregister(Rigidbody* rb) {
  int slot = rb->slot_.value;
  if (slot < 0) return;
  BodyEntry& b = impl_->bodies[slot];
  impl_->RemoveBody(b);
  if (b.colliderSlot >= 0) {
    ColliderEntry& ce = impl_->colliders[b.colliderSlot];
    ce.bodySlot = -1;
    if (ce.live) impl_->AddOwn(ce);
  }
  b.body.reset();
  b.ownShape.reset();
  b.live = false;
  b.rb = nullptr;
  rb->slot_.value = -1;
  impl_->freeBodies.push_back(slot);
}

CollisionFlags PhysicsSystem::MoveController(CharacterController* cc, Vector3 motion) {
  return impl_->MoveController(cc, motion);
}

void PhysicsSystem::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  auto key = detail::PhysicsImpl::Key(a->GetId(), b->GetId());
  if (ignore)
    impl_->ignoredPairs.insert(key);
  else
    impl_->ignoredPairs.erase(key);
  for (Collider* c : {a, b})
    if (c->slot_.value >= 0) impl_->Refilter(impl_->colliders[c->slot_.value]);
}

bool PhysicsSystem::GetIgnoreCollision(Collider* a, Collider* b) const {
  return a && b && impl_->Ignored(a->GetId(), b->GetId());
}

size_t PhysicsSystem::ColliderCount() const {
  size_t n = 0;
  for (auto& e : impl_->colliders) n += e.live ? 1 : 0;
  return n;
}

}  // namespace Engine
