#include "engine/physics/detail/BlockerIndex.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/physics/detail/PhysicsImpl.h"

namespace Engine::detail {

namespace {

// Cells along x; an item longer than kWideCells cells (a floor, a stage mesh) is kept apart and
// looked at by every query instead of being filed in many cells.
constexpr float kCellsPerMetre = 1.f;
constexpr int64_t kWideCells = 16;
constexpr int64_t kBuckets = 1024;  // a power of two, well above kWideCells
constexpr float kFar = 1e8f;
// What the coarse tests add on each side: far beyond the rounding of the backend's own tests.
constexpr float kPad = 0.05f;
constexpr float kPadPerMetre = 1e-5f;

int SlotOf(const btBroadphaseProxy* p) { return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex(); }

bool CellOf(float x, int64_t& cell) {
  if (!(std::fabs(x) < kFar)) return false;
  cell = int64_t(std::floor(x * kCellsPerMetre));
  return true;
}

size_t BucketOf(int64_t cell) { return size_t(cell & (kBuckets - 1)); }

// Where a leaf comes in the backend's walk of its tree: from the root down, the walk takes a
// node's second child before its first. The way down as left-aligned bits, 1 for a first child,
// so that the walk's order is the keys' order (no leaf lies above another, so no way down is
// the start of another). False when the tree is deeper than the key holds.
struct WalkKey {
  bool fixed;  // the backend walks its tree of proxies that stopped moving last
  uint64_t high, low;
  btCollisionObject* object;
  bool operator<(const WalkKey& o) const {
    if (fixed != o.fixed) return o.fixed;
    return high != o.high ? high < o.high : low < o.low;
  }
};

bool MakeWalkKey(const btDbvtProxy* proxy, WalkKey& key) {
  key.fixed = proxy->stage == btDbvtBroadphase::STAGECOUNT;
  key.high = key.low = 0;
  int depth = 0;
  for (const btDbvtNode* n = proxy->leaf; n->parent; n = n->parent) {
    if (++depth > 128) return false;
    // Each level up goes in at the top, pushing the ones below it down.
    key.low = (key.low >> 1) | (key.high << 63);
    key.high = (key.high >> 1) | (uint64_t(n == n->parent->childs[0]) << 63);
  }
  return true;
}

}  // namespace

BlockerIndex::BlockerIndex() : buckets_(kBuckets) {}

BlockerIndex::Item* BlockerIndex::Find(btDbvtProxy* proxy) {
  const int slot = SlotOf(proxy);
  if (slot >= 0 && size_t(slot) < bySlot_.size() && bySlot_[size_t(slot)].proxy == proxy) return &bySlot_[size_t(slot)];
  for (Item& s : strays_)
    if (s.proxy == proxy) return &s;
  return nullptr;
}

void BlockerIndex::Place(int slot, const Item& it) {
  const Entry e{it.box, slot, int32_t(it.first), it.proxy};
  if (it.wide) {
    wide_.push_back(e);
    return;
  }
  for (int64_t c = it.first; c <= it.last; ++c) buckets_[BucketOf(c)].push_back(e);
}

void BlockerIndex::Unplace(int slot, Item& it) {
  auto drop = [slot](std::vector<Entry>& v) {
    auto at = std::find_if(v.begin(), v.end(), [slot](const Entry& e) { return e.slot == slot; });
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
    held_.insert({proxy, slot});
  } else if (it != &bySlot_[size_t(slot)]) {
    return;
  }
  // The volume the backend's walks test. It changes here, or shrinks to the proxy's own bounds
  // when the proxy settles into the backend's fixed tree, so the copy kept never misses.
  const btDbvtVolume& v = proxy->leaf->volume;
  const Box box{{float(v.Mins().x()), float(v.Mins().y()), float(v.Mins().z())},
                {float(v.Maxs().x()), float(v.Maxs().y()), float(v.Maxs().z())}};
  int64_t first = 0, last = 0;
  const bool wide = !CellOf(box.lo[0], first) || !CellOf(box.hi[0], last) || last - first >= kWideCells;
  const bool placed = it->wide || it->first <= it->last;
  if (placed && std::memcmp(&box, &it->box, sizeof box) == 0) return;
  if (placed && wide == it->wide && (wide || (first == it->first && last == it->last))) {
    // Same cells: only the copies' bounds change.
    it->box = box;
    auto rewrite = [&](std::vector<Entry>& v) {
      for (Entry& e : v)
        if (e.slot == slot) e.box = box;
    };
    if (wide)
      rewrite(wide_);
    else
      for (int64_t c = first; c <= last; ++c) rewrite(buckets_[BucketOf(c)]);
    return;
  }
  if (placed) Unplace(slot, *it);
  it->box = box;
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
    // Not held, or the object changed slots while held: the last slot holding it.
    const auto after = held_.upper_bound({proxy, INT_MAX});
    if (after == held_.begin() || std::prev(after)->first != proxy) return;
    slot = std::prev(after)->second;
  }
  Item& it = bySlot_[size_t(slot)];
  if (it.wide || it.first <= it.last) Unplace(slot, it);
  it.proxy = nullptr;
  held_.erase({proxy, slot});
}

template <class Test>
bool BlockerIndex::Collect(const Box& near, Test&& test, std::vector<btCollisionObject*>& out) {
  out.clear();
  int64_t c0 = 0, c1 = 0;
  if (!CellOf(near.lo[0], c0) || !CellOf(near.hi[0], c1) || c1 < c0) return false;
  auto meets = [&near](const Box& b) {
    return b.lo[0] <= near.hi[0] && b.hi[0] >= near.lo[0] && b.lo[1] <= near.hi[1] && b.hi[1] >= near.lo[1] &&
           b.lo[2] <= near.hi[2] && b.hi[2] >= near.lo[2];
  };
  auto take = [&](btDbvtProxy* p) {
    if (test(p->leaf->volume)) out.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
  };
  if (c1 - c0 >= kBuckets) {
    for (const Item& it : bySlot_)
      if (it.proxy) take(it.proxy);
  } else {
    for (int64_t c = c0; c <= c1; ++c)
      for (const Entry& e : buckets_[BucketOf(c)]) {
        // An item over several cells is taken in the first of them the query covers.
        if (std::max(int64_t(e.first), c0) == c && meets(e.box)) take(e.proxy);
      }
    for (const Entry& e : wide_)
      if (meets(e.box)) take(e.proxy);
  }
  for (const Item& s : strays_) take(s.proxy);
  return true;
}

bool BlockerIndex::InWalkOrder(std::vector<btCollisionObject*>& objects) {
  if (objects.size() < 2) return true;
  WalkKey keys[8];
  if (recentTrees_ != trees_) {
    recentCount_ = recentNext_ = 0;
    recentTrees_ = trees_;
  }
  auto make = [this](btCollisionObject* o, WalkKey& key) {
    const auto* proxy = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
    key.object = o;
    for (size_t i = 0; i < recentCount_; ++i)
      if (recent_[i].proxy == proxy) {
        const WalkPlace& p = recent_[i];
        key.fixed = p.fixed;
        key.high = p.high;
        key.low = p.low;
        return p.known;
      }
    const bool known = MakeWalkKey(proxy, key);
    recent_[recentNext_] = {proxy, key.high, key.low, key.fixed, known};
    recentNext_ = (recentNext_ + 1) % kRecentPlaces;
    recentCount_ = std::max(recentCount_, recentNext_ == 0 ? kRecentPlaces : recentNext_);
    return known;
  };
  if (objects.size() > std::size(keys)) {
    std::vector<WalkKey> many(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
      if (!make(objects[i], many[i])) return false;
    std::sort(many.begin(), many.end());
    for (size_t i = 0; i < objects.size(); ++i) objects[i] = many[i].object;
    return true;
  }
  const size_t n = objects.size();
  for (size_t i = 0; i < n; ++i) {
    if (!make(objects[i], keys[i])) return false;
    for (size_t j = i; j > 0 && keys[j] < keys[j - 1]; --j) std::swap(keys[j], keys[j - 1]);
  }
  for (size_t i = 0; i < n; ++i) objects[i] = keys[i].object;
  return true;
}

namespace {
float PadFor(const btVector3& lo, const btVector3& hi) {
  const float far = float(std::max({std::fabs(lo.x()), std::fabs(lo.y()), std::fabs(lo.z()), std::fabs(hi.x()),
                                    std::fabs(hi.y()), std::fabs(hi.z())}));
  return kPad + kPadPerMetre * far;
}
}  // namespace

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
  // What that ray can reach lies in the box around the shape at both ends.
  btVector3 nearLo = from, nearHi = from;
  nearLo.setMin(to);
  nearHi.setMax(to);
  nearLo += lo;
  nearHi += hi;
  const float pad = PadFor(nearLo, nearHi);
  const Box near{{float(nearLo.x()) - pad, float(nearLo.y()) - pad, float(nearLo.z()) - pad},
                 {float(nearHi.x()) + pad, float(nearHi.y()) + pad, float(nearHi.z()) + pad}};
  return Collect(near, test, out);
}

bool BlockerIndex::Overlap(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out) {
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  const float pad = PadFor(lo, hi);
  const Box near{{float(lo.x()) - pad, float(lo.y()) - pad, float(lo.z()) - pad},
                 {float(hi.x()) + pad, float(hi.y()) + pad, float(hi.z()) + pad}};
  return Collect(near, [&](const btDbvtVolume& v) { return Intersect(v, bounds); }, out);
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
  impl_.blockers.TreesChanged();
  impl_.blockers.Update(static_cast<btDbvtProxy*>(p), Blocks(p));
  impl_.ForgetAabb(SlotOf(p));
  return p;
}

void IndexedBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  impl_.ForgetAabb(SlotOf(proxy));
  impl_.blockers.Drop(static_cast<btDbvtProxy*>(proxy));
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
  impl_.blockers.TreesChanged();
}

void IndexedBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher) {
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  impl_.blockers.TreesChanged();
  impl_.blockers.Update(static_cast<btDbvtProxy*>(proxy), Blocks(proxy));
  impl_.ForgetAabb(SlotOf(proxy));  // the upkeep pass notes its own reports after this
  impl_.reported = proxy;
}

void IndexedBroadphase::Restage(btBroadphaseProxy* p) {
  auto* proxy = static_cast<btDbvtProxy*>(p);
  if (proxy->stage == STAGECOUNT) impl_.blockers.TreesChanged();  // not expected: it stays in its tree
  ++m_updates_call;
  // Out of its stage's list (links: previous, next) and in at the head of the current one.
  btDbvtProxy*& from = m_stageRoots[proxy->stage];
  if (proxy->links[0])
    proxy->links[0]->links[1] = proxy->links[1];
  else
    from = proxy->links[1];
  if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
  proxy->stage = m_stageCurrent;
  btDbvtProxy*& to = m_stageRoots[m_stageCurrent];
  proxy->links[0] = nullptr;
  proxy->links[1] = to;
  if (to) to->links[0] = proxy;
  to = proxy;
}

void IndexedBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  impl_.blockers.TreesChanged();
  ++impl_.collides;
}

void IndexedBroadphase::resetPool(btDispatcher* dispatcher) {
  btDbvtBroadphase::resetPool(dispatcher);
  impl_.blockers.TreesChanged();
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
