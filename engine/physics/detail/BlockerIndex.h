#pragma once
// The proxies a character controller can bump into (those of solid colliders), by place along
// x, so the controller's sweeps and overlap tests reach only them instead of walking the
// backend's whole tree, where triggers and a unit's own volumes are most of what a walk meets.
// The broadphase below keeps it: it reports every proxy it adds, moves and drops. A query lists
// exactly the tracked proxies the backend's own walk would visit (the same volumes, the same
// tests); put in the order that walk visits them, two colliders giving equal answers settle as
// they do with the backend. Private to the physics module.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace Engine::detail {

struct PhysicsImpl;

class BlockerIndex {
 public:
  BlockerIndex();

  /// After the broadphase added or moved `proxy`: tracked when `blocks`, dropped otherwise.
  void Update(btDbvtProxy* proxy, bool blocks);
  /// Before the broadphase frees `proxy`.
  void Drop(btDbvtProxy* proxy);

  /// The tracked objects the backend's sweep of a shape with local bounds [lo, hi] from `from`
  /// to `to` visits, in no set order; false when the index cannot tell (then ask the backend).
  bool Sweep(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
             std::vector<btCollisionObject*>& out);
  /// The tracked objects the backend's contact test of a probe with world bounds [lo, hi] visits.
  bool Overlap(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out);
  /// Puts objects of the backend's world in the order its walks visit them; false when that
  /// cannot be told.
  bool InWalkOrder(std::vector<btCollisionObject*>& objects);
  /// Whenever the backend's trees may have changed: a proxy added, moved or dropped, a collide.
  void TreesChanged() { ++trees_; }

 private:
  struct Box {
    float lo[3], hi[3];
  };
  struct Item {
    btDbvtProxy* proxy = nullptr;
    Box box{};                     // the proxy's volume when last reported
    int64_t first = 0, last = -1;  // cells held; last < first and not wide: not filed yet
    bool wide = false;             // in the wide list instead
  };
  // An item's copy in each cell it covers, with its proxy so that a query reads no item.
  struct Entry {
    Box box;
    int32_t slot;
    int32_t first;
    btDbvtProxy* proxy;
  };
  Item* Find(btDbvtProxy* proxy);
  void Place(int slot, const Item& it);
  void Unplace(int slot, Item& it);
  template <class Test>
  bool Collect(const Box& near, Test&& test, std::vector<btCollisionObject*>& out);

  std::vector<Item> bySlot_;                 // by the object's collider slot
  // The slots of bySlot_ holding each proxy, so a drop finds a proxy whose object changed
  // slots without walking every slot (most drops are of proxies never held).
  std::set<std::pair<const btDbvtProxy*, int>> held_;
  std::vector<Item> strays_;                 // a second proxy for a slot: not expected, still answered
  std::vector<std::vector<Entry>> buckets_;  // by cell, cells folded onto the buckets
  std::vector<Entry> wide_;                  // items too long for the cells
  // The places in the walks last worked out, while the trees stay as they are: one move's
  // queries ask for the same few proxies again, each a walk up to the root.
  struct WalkPlace {
    const btDbvtProxy* proxy;
    uint64_t high, low;
    bool fixed, known;
  };
  static constexpr size_t kRecentPlaces = 8;
  WalkPlace recent_[kRecentPlaces];
  size_t recentCount_ = 0, recentNext_ = 0;
  uint64_t recentTrees_ = 0;
  uint64_t trees_ = 1;
};

/// The backend's broadphase, reporting its proxies to the controller's index.
class IndexedBroadphase : public btDbvtBroadphase {
 public:
  IndexedBroadphase(btOverlappingPairCache* cache, PhysicsImpl& impl);
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void resetPool(btDispatcher* dispatcher) override;
  /// What setAabb does when given the bounds `proxy` already has, in the moving set, after a
  /// collide: the proxy only joins the current stage.
  void Restage(btBroadphaseProxy* proxy);

 private:
  bool Blocks(const btBroadphaseProxy* proxy) const;
  PhysicsImpl& impl_;
};

/// What the backend's contact test does for one object: the same algorithm and the same
/// bridged result, reporting to `cb`.
void ContactPair(btCollisionWorld& world, btCollisionObject* probe, btCollisionObject* other,
                 btCollisionWorld::ContactResultCallback& cb);

}  // namespace Engine::detail
