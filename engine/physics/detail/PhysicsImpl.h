#pragma once
// Backend state of one PhysicsSystem. Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/detail/BlockerIndex.h"
#include "engine/physics/detail/NarrowMemo.h"
#include "engine/physics/detail/PairCache.h"
#include "engine/physics/detail/TriggerOverlap.h"
#include "engine/scene/Ref.h"

namespace Engine {
class World;
class Rigidbody;
class CharacterController;
class PhysicsSystem;
}  // namespace Engine

namespace Engine::detail {

// The fields the broadphase filter, the step's pair callback and the contact list read for
// every pair come first, on one cache line; the trigger verdict's facts follow.
struct alignas(64) ColliderEntry {
  bool live = false;
  bool isController = false;
  bool trigger = false;
  bool detect = true;
  bool hasShape = false;
  bool inWorld = false;
  int bodySlot = -1;        // body whose shape this is
  int layer = 0;
  float keepThreshold = 0;  // the shape's contact breaking threshold, for trigger checks
  ObjectId id;
  Rigidbody* attached = nullptr;  // attachedRigidbody at the last sync
  ObjectId carrier;               // carrier() at the last sync
  std::unique_ptr<btCollisionObject> object;  // own object, when not a body's shape
  std::unique_ptr<btCollisionShape> shape;    // plain shape, centre not applied

  // The fixed step's own upkeep.
  OverlapFacts overlap;  // for the cheap trigger verdict

  Collider* collider = nullptr;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVerts;
  std::vector<int> meshTris;
  // What the backend objects were built from.
  ColliderShape desc;
  Vector3 scale{1, 1, 1};
  // The transform's change count at the last sync's scale read and at the last pose given to the
  // own object (0: none), so an unchanged transform is not read again; what the own object
  // was last given of the collider's surface, so the sync need not read it back.
  uint64_t scaleCount = 0, posedCount = 0;
  Vector3 seenScale;
  float givenFriction = 0, givenBounciness = 0;
  int meshVersion = -1;
  size_t meshVertCount = 0, meshTriCount = 0;
  Vector3 centreOffset;  // world offset of the shape centre from the object
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  ObjectId id;
  bool live = false;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCollisionShape> ownShape;  // compound around a collider, or a point mass
  btCollisionShape* usedShape = nullptr;
  int colliderSlot = -1;
  bool inWorld = false;
  bool dynamic = false;
  float mass = -1;
  bool kinematic = false, gravity = true, freeze = false;
  bool wantKinematic = false;  // as asked; meshes are kinematic whatever was asked
  bool warnedMesh = false;
  Vector3 lastPos;
  Quaternion lastRot;
  Vector3 preStepVelocity;  // for contact reports: the solver has already changed it
};

// Deliver maps these to callback bits by their order.
enum class ContactKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

// A contact's colliders are kept by id and looked up at delivery, as weak handles would be.
struct PendingEvent {
  ContactKind kind;
  ObjectId self;
  ObjectId other;
  int collision = -1;  // solid pairs: its place in the list's collisions; pointers re-read at delivery
  int slot = -1;       // self's collider slot when the event was made; -1 unknown
};

// What delivery learnt of a registered collider's receivers: the kinds none of them takes. It
// holds while the world's hierarchy is as it was then (the collider's cached lookups stay, and
// their silent kinds only grow) and the collider stays registered (its object stays active: a
// deactivation disables the collider, which unregisters it, and a deactivation that skips that,
// while wakes are held, only happens where objects are made, which moves the hierarchy on). So
// an event of such a kind skips the collider, its object and its lookups. Kept by collider
// slot and dropped when the slot's collider leaves.
struct SilentMark {
  uint64_t id = 0;         // the collider's packed id; 0 none
  uint64_t hierarchy = 0;  // the world's hierarchy version when learnt
  uint8_t silent = 0;
};

/// The live collider with this id, or none.
inline Collider* ColliderOf(ObjectId id) { return static_cast<Collider*>(Object::Resolve(id)); }
inline ObjectId Unpacked(uint64_t packed) { return {uint32_t(packed), uint32_t(packed >> 32)}; }

// Two colliders' ids, the smaller first.
using PairKey = std::pair<uint64_t, uint64_t>;

// A pair found touching in a step.
struct FoundPair {
  PairKey key;
  int slots[2];    // the collider slots of the key's first and second
  int solid = -1;  // index into the step's solid contacts, numbered in the order found
  bool trigger = false;
};

// A pair touching after a step. Each is chained to both its colliders, so a leaving collider
// finds its own pairs; `next` follows the chain of the key's first and second collider.
struct TouchingPair {
  PairKey key;
  int next[2];
  bool trigger = false;
  bool gone = false;  // a side left since the step (the pair is no more)
};

/// Id of the object whose controller carries `c`; none when no controller does.
ObjectId CarrierOf(const Collider* c);

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct PhysicsImpl {
  PhysicsImpl(World& w, PhysicsSettings& s);
  ~PhysicsImpl();

  World& world;
  PhysicsSettings& settings;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<PairCache> pairCache;  // outlives the broadphase that uses it
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::vector<ColliderEntry> colliders;
  std::vector<int> freeColliders;
  std::vector<BodyEntry> bodies;
  std::vector<int> freeBodies;
  std::set<std::pair<uint64_t, uint64_t>> ignoredPairs;
  // Pairs touching after the last step, sorted by key. A collider that leaves marks its pairs
  // gone instead of closing the gap: the next step's list replaces this one anyway.
  std::vector<TouchingPair> touching;
  std::vector<int> touchHead;  // by collider slot: its last touching pair, -1 none
  std::vector<int> goneFound;  // QueueExitsFor's list, kept for its room
  std::vector<PendingEvent> pending;
  std::vector<SilentMark> silentMarks;  // by collider slot
  std::vector<PendingEvent> delivered;  // the last step's list, kept for its room
  std::vector<PendingEvent> exitsRoom;  // QueueExitsFor's list, kept for its room
  std::vector<Collision> pendingCollisions;    // the solid events' contacts, kept apart: most events have none
  std::vector<Collision> deliveredCollisions;  // the last step's, kept for its room
  std::vector<FoundPair> foundPairs;    // CollectContacts' list, kept for its room
  // Trigger pairs the step settled as touching without the backend (collider slots).
  std::vector<std::pair<int, int>> clearTouches;
  long long lastSyncFrame = -1;
  bool structureDirty = true;

  // The fixed step's own upkeep.
  uint64_t overlapStep = 0;  // numbers the steps' dispatches, for ColliderEntry::overlap

  static std::pair<uint64_t, uint64_t> Key(ObjectId a, ObjectId b) {
    uint64_t x = a.Packed(), y = b.Packed();
    return x < y ? std::pair{x, y} : std::pair{y, x};
  }
  bool Ignored(ObjectId a, ObjectId b) const { return !ignoredPairs.empty() && ignoredPairs.count(Key(a, b)); }
  // Inline: the broad-phase callbacks of every sweep and step ask this for each candidate.
  ColliderEntry* EntryOf(const btCollisionObject* o) {
    int slot = o->getUserIndex();
    if (slot < 0 || slot >= int(colliders.size())) return nullptr;
    ColliderEntry& e = colliders[slot];
    return e.live ? &e : nullptr;
  }
  int GroupOf(int layer) const { return int(1u << layer); }
  int MaskOf(int layer) const { return int(settings.collisionMatrix[layer]); }

  // Sync
  void SyncAll(bool force);
  void SyncBody(int slot);
  void SyncCollider(int slot);
  void BuildShape(ColliderEntry& e, const ColliderShape& d, Vector3 scale);
  void AddOwn(ColliderEntry& e);
  void RemoveOwn(ColliderEntry& e);
  void AddBody(BodyEntry& b);
  void RemoveBody(BodyEntry& b);
  void RebindBody(BodyEntry& b, int colliderSlot);
  void RefilterAll();
  void Refilter(ColliderEntry& e);
  void PoseOwn(ColliderEntry& e);
  /// The collider's friction and bounciness to its own object.
  void GiveSurface(ColliderEntry& e);
  /// A new shape for an own object that stays in the world (same filters, same pairs).
  void ReshapeOwn(ColliderEntry& e, const ColliderShape& d, Vector3 scale);

  // Step
  void Step(float dt);
  void CollectContacts();
  void Deliver(std::vector<PendingEvent>& events, std::vector<Collision>& collisions);
  void QueueExitsFor(Collider* gone);

  // Queries
  /// Whether others see this collider (controllers can switch it off).
  bool Detects(const ColliderEntry& e) const;
  bool Accept(const btCollisionObject* o, int mask, bool triggers) const;
  bool HitTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && settings.queriesHitTriggers);
  }
  void FillHit(RaycastHit* hit, const btCollisionObject* o, const btVector3& point, const btVector3& normal,
               float distance);

  // Bounds upkeep. A static own object's bounds depend only on its pose and shape; reporting the
  // same bounds again to the broadphase, once it has had them since its last collide, changes
  // nothing the broadphase keeps but an order that only matters for objects left unreported
  // for a whole collide, which these never are. So a pass skips such an object while it is
  // unchanged (the backend bumps an object's revision on every pose or shape it is given), and
  // after a collide only moves it to the current stage, as the report would. Kinematic own
  // objects (controllers) may go unreported for good, so theirs are never skipped, only
  // restaged exactly as the report would. Whatever changes a static own object's revision
  // forgets its mark, so a pass can skip it from its mark and seat alone, without reading it.
  struct AabbMark {
    const btCollisionObject* object = nullptr;  // none: the next pass computes
    int revision = 0;                           // the object's revision when computed
    uint64_t collide = 0;                       // the broadphase collide it was reported in
    bool kinematic = false;
    btBroadphaseProxy* proxy = nullptr;  // the object's, which only a forgetting change replaces
  };
  std::vector<AabbMark> aabbMarks;  // by collider slot
  // By place in the backend's list of objects: the object there at the last pass, and its slot.
  struct AabbSeat {
    const btCollisionObject* object = nullptr;
    int slot = -1;
  };
  std::vector<AabbSeat> aabbSeats;
  uint64_t collides = 0;            // the broadphase's collides so far
  const btBroadphaseProxy* reported = nullptr;  // the last proxy given bounds
  /// Any report to the broadphase outside the pass, or a new or dropped proxy.
  void ForgetAabb(int slot) {
    if (slot >= 0 && size_t(slot) < aabbMarks.size()) aabbMarks[size_t(slot)].object = nullptr;
  }
  /// Whether `o`, at `slot` when last seen, is a static own object not changed since it was
  /// reported in this collide or the last (then restaged), so the pass leaves it without reading
  /// it; `everyObject`: the pass reports inactive objects too.
  bool AabbUntouched(int slot, const btCollisionObject* o, bool everyObject);
  int SlotOf(const ColliderEntry& e) const { return int(&e - colliders.data()); }
  /// Whether the pass can leave `o` as it is; reported in the last collide's stead, it only
  /// joins the current stage.
  bool AabbCurrent(btCollisionObject* o);
  /// After the pass computed `o`'s bounds and reported them.
  void NoteAabb(const btCollisionObject* o);

  // Controller
  CollisionFlags MoveController(CharacterController* cc, Vector3 motion);
  NarrowMemo controllerMemo;
  // What can block a controller, kept by the broadphase (an IndexedBroadphase), and the list
  // its queries fill.
  BlockerIndex blockers;
  std::vector<btCollisionObject*> nearBlockers;
};

}  // namespace Engine::detail
