#include "engine/physics/detail/BlockerIndex.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/PhysicsImpl.h"

namespace Engine::detail {

namespace {

// Cells along x; an item longer than kWideCells cells (a floor, a stage mesh) is kept apart and
// looked at by every query instead of being filed in many cells.
constexpr float kCellsPerMetre = 1.f;
constexpr int64_t kWideCells = 16;
constexpr int64_t kBuckets = 1024;  // a power of two, well above kWideCells
constexpr float kFar = 1e9f;
// What the coarse cell range adds on each side: far beyond the rounding of the backend's tests.
constexpr float kPad = 0.05f;

int SlotOf(const btBroadphaseProxy* p) { return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex(); }

bool CellOf(float x, int64_t& cell) {
  if (!(std::fabs(x) < kFar)) return false;
  cell = int64_t(std::floor(x * kCellsPerMetre));
  return true;
}

size_t BucketOf(int64_t cell) { return size_t(cell & (kBuckets - 1)); }

}  // namespace

BlockerIndex::BlockerIndex() : buckets_(kBuckets) {}

BlockerIndex::Item* BlockerIndex::Find(btDbvtProxy* proxy) {
  const int slot = SlotOf(proxy);
  if (slot >= 0 && size_t(slot) < bySlot_.size() && bySlot_[size_t(slot)].proxy == proxy) return &bySlot_[size_t(slot)];
  for (Item& s : strays_)
    if (s.proxy == proxy) return &s;
  return nullptr;
}

void BlockerIndex::Place(int slot, Item& it) {
  if (it.wide) {
    wide_.push_back(slot);
    return;
  }
  for (int64_t c = it.first; c <= it.last; ++c) buckets_[BucketOf(c)].push_back(slot);
}

void BlockerIndex::Unplace(int slot, Item& it) {
  auto drop = [slot](std::vector<int>& v) {
    auto at = std::find(v.begin(), v.end(), slot);
    if (at == v.end()) return;
    *at = v.back();
    v.pop_back();
  };
  if (it.wide)
    drop(wide_);
  else
    for (int64_t c = it.first; c <= it.last; ++c) drop(buckets_[BucketOf(c)]);
  it.wide = false;
  it.first = 0;
  it.last = -1;
}

void BlockerIndex::Update(btDbvtProxy* proxy, bool blocks) {
  Item* it = Find(proxy);
  if (!blocks) {
    if (it) Drop(proxy);
    return;
  }
  const int slot = SlotOf(proxy);
  if (slot < 0) return;
  if (size_t(slot) >= bySlot_.size()) bySlot_.resize(size_t(slot) + 1);
  if (!it) {
    if (bySlot_[size_t(slot)].proxy) {
      strays_.push_back({proxy});
      return;  // strays are looked at by every query
    }
    it = &bySlot_[size_t(slot)];
    it->proxy = proxy;
  } else if (it != &bySlot_[size_t(slot)]) {
    return;
  }
  const btDbvtVolume& v = proxy->leaf->volume;
  int64_t first = 0, last = 0;
  const bool wide = !CellOf(v.Mins().x(), first) || !CellOf(v.Maxs().x(), last) || last - first >= kWideCells;
  const bool placed = it->wide || it->first <= it->last;
  if (placed && (wide ? it->wide : (!it->wide && first == it->first && last == it->last))) return;
  if (placed) Unplace(slot, *it);
  it->wide = wide;
  if (!wide) {
    it->first = first;
    it->last = last;
  }
  Place(slot, *it);
}

void BlockerIndex::Drop(btDbvtProxy* proxy) {
  for (size_t i = 0; i < strays_.size(); ++i)
    if (strays_[i].proxy == proxy) {
      strays_.erase(strays_.begin() + long(i));
      return;
    }
  int slot = SlotOf(proxy);
  if (slot < 0 || size_t(slot) >= bySlot_.size() || bySlot_[size_t(slot)].proxy != proxy) {
    // The object changed slots while tracked: find it the long way.
    slot = -1;
    for (size_t i = 0; i < bySlot_.size(); ++i)
      if (bySlot_[i].proxy == proxy) slot = int(i);
    if (slot < 0) return;
  }
  Item& it = bySlot_[size_t(slot)];
  if (it.wide || it.first <= it.last) Unplace(slot, it);
  it.proxy = nullptr;
}

size_t BlockerIndex::Tracked() const {
  size_t n = strays_.size();
  for (const Item& it : bySlot_) n += it.proxy ? 1 : 0;
  return n;
}

namespace {

// Where a leaf comes in the backend's walk of its tree: from the root down, the walk takes a
// node's second child before its first. Left-aligned bits, 1 for a first child, so that the
// walk's order is the keys' order (no leaf lies above another, so no path is a prefix of
// another). False when the tree is deeper than the key holds.
bool WalkKey(const btDbvtNode* leaf, BlockerIndex::WalkOrder& key) {
  int depth = 0;
  for (const btDbvtNode* n = leaf; n->parent; n = n->parent) ++depth;
  if (depth > int(64 * key.path.size())) return false;
  key.path.fill(0);
  int level = depth;
  for (const btDbvtNode* n = leaf; n->parent; n = n->parent) {
    --level;
    if (n == n->parent->childs[0]) key.path[size_t(level / 64)] |= uint64_t(1) << (63 - level % 64);
  }
  return true;
}

}  // namespace

template <class Test>
bool BlockerIndex::Collect(float loX, float hiX, Test&& test, std::vector<btCollisionObject*>& out) {
  out.clear();
  found_.clear();
  int64_t c0 = 0, c1 = 0;
  if (!CellOf(loX - kPad, c0) || !CellOf(hiX + kPad, c1) || c1 < c0) return false;
  auto take = [&](btDbvtProxy* p) {
    if (test(p->leaf->volume)) found_.push_back({{}, p});
  };
  if (c1 - c0 >= kBuckets) {
    for (const Item& it : bySlot_)
      if (it.proxy) take(it.proxy);
  } else {
    for (int64_t c = c0; c <= c1; ++c)
      for (int slot : buckets_[BucketOf(c)]) {
        const Item& it = bySlot_[size_t(slot)];
        // An item over several cells is taken in the first of them the query covers.
        if (std::max(it.first, c0) == c) take(it.proxy);
      }
    for (int slot : wide_) take(bySlot_[size_t(slot)].proxy);
  }
  for (const Item& s : strays_) take(s.proxy);
  // In the order the backend's walk meets them: its dynamic tree, then its fixed one.
  if (found_.size() > 1) {
    for (Found& f : found_) {
      f.order.fixed = f.proxy->stage == btDbvtBroadphase::STAGECOUNT;
      if (!WalkKey(f.proxy->leaf, f.order)) return false;
    }
    std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
      if (a.order.fixed != b.order.fixed) return b.order.fixed;
      return a.order.path < b.order.path;
    });
  }
  for (const Found& f : found_) out.push_back(static_cast<btCollisionObject*>(f.proxy->m_clientObject));
  return true;
}

bool BlockerIndex::Sweep(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
                         std::vector<btCollisionObject*>& out) {
  // The backend's sweep walks its trees with a ray from `from` to `to` against each volume
  // grown by the shape's bounds; these are that ray's terms, worked out as the backend does.
  const btVector3 delta = to - from;
  const btVector3 dir = delta.fuzzyZero() ? btVector3(0, 0, 0) : delta.normalized();
  btVector3 inv;
  unsigned int signs[3];
  for (int k = 0; k < 3; ++k) {
    inv[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
    signs[k] = inv[k] < btScalar(0);
  }
  const btScalar lambdaMax = dir.dot(delta);
  auto test = [&](const btDbvtVolume& v) {
    const btVector3 bounds[2] = {v.Mins() - hi, v.Maxs() - lo};
    btScalar tmin = 1;
    return btRayAabb2(from, inv, signs, bounds, tmin, 0, lambdaMax);
  };
  const float loX = float(std::min(from.x(), to.x()) + lo.x()), hiX = float(std::max(from.x(), to.x()) + hi.x());
  return Collect(loX, hiX, test, out);
}

bool BlockerIndex::Overlap(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out) {
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  return Collect(float(lo.x()), float(hi.x()), [&](const btDbvtVolume& v) { return Intersect(v, bounds); }, out);
}

// ---- broadphase ------------------------------------------------------------------------------

IndexedBroadphase::IndexedBroadphase(btOverlappingPairCache* cache, PhysicsImpl& impl)
    : btDbvtBroadphase(cache), impl_(impl) {}

bool IndexedBroadphase::Blocks(const btBroadphaseProxy* proxy) const {
  // What a controller's filter could ever accept: a live collider that is not a trigger.
  const int slot = SlotOf(proxy);
  if (slot < 0 || size_t(slot) >= impl_.colliders.size()) return false;
  const ColliderEntry& e = impl_.colliders[size_t(slot)];
  return e.live && !e.trigger;
}

btBroadphaseProxy* IndexedBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int group, int mask, btDispatcher* dispatcher) {
  btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
  impl_.blockers.Update(static_cast<btDbvtProxy*>(p), Blocks(p));
  return p;
}

void IndexedBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  impl_.blockers.Drop(static_cast<btDbvtProxy*>(proxy));
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void IndexedBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher) {
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  impl_.blockers.Update(static_cast<btDbvtProxy*>(proxy), Blocks(proxy));
}

// ---- one contact pair ------------------------------------------------------------------------

namespace {

// Forwards each point to the query's callback as the backend's contact test does.
struct BridgedResult : btManifoldResult {
  btCollisionWorld::ContactResultCallback& cb;
  BridgedResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                btCollisionWorld::ContactResultCallback& c)
      : btManifoldResult(a, b), cb(c) {}
  void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override {
    const bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
    const btVector3 pointA = pointInWorld + normalOnBInWorld * depth;
    const btCollisionObjectWrapper* w0 = swapped ? m_body1Wrap : m_body0Wrap;
    const btCollisionObjectWrapper* w1 = swapped ? m_body0Wrap : m_body1Wrap;
    const btVector3 localA = w0->getCollisionObject()->getWorldTransform().invXform(pointA);
    const btVector3 localB = w1->getCollisionObject()->getWorldTransform().invXform(pointInWorld);
    btManifoldPoint pt(localA, localB, normalOnBInWorld, depth);
    pt.m_positionWorldOnA = pointA;
    pt.m_positionWorldOnB = pointInWorld;
    pt.m_partId0 = swapped ? m_partId1 : m_partId0;
    pt.m_partId1 = swapped ? m_partId0 : m_partId1;
    pt.m_index0 = swapped ? m_index1 : m_index0;
    pt.m_index1 = swapped ? m_index0 : m_index1;
    cb.addSingleResult(pt, w0, pt.m_partId0, pt.m_index0, w1, pt.m_partId1, pt.m_index1);
  }
};

}  // namespace

void ContactPair(btCollisionWorld& world, btCollisionObject* probe, btCollisionObject* other,
                 btCollisionWorld::ContactResultCallback& cb) {
  btCollisionObjectWrapper a(nullptr, probe->getCollisionShape(), probe, probe->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper b(nullptr, other->getCollisionShape(), other, other->getWorldTransform(), -1, -1);
  btDispatcher* d = world.getDispatcher();
  btCollisionAlgorithm* algorithm = d->findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
  if (!algorithm) return;
  BridgedResult result(&a, &b, cb);
  algorithm->processCollision(&a, &b, world.getDispatchInfo(), &result);
  algorithm->~btCollisionAlgorithm();
  d->freeCollisionAlgorithm(algorithm);
}

}  // namespace Engine::detail
