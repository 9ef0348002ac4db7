#pragma once
// Remembered narrow-phase answers of the controller's sweeps and overlap tests. The backend's
// answer for one pair is a pure function of both shapes, both poses and, for a sweep, the
// closest hit found so far; a query with all of them bit-equal to a remembered one gets the
// remembered answer instead of running GJK again (a unit standing still asks the same every
// frame). Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace Engine::detail {

class NarrowMemo {
 public:
  enum class Kind : int32_t { Sweep, Contact };

  // Everything the answer depends on, compared byte for byte; what differs most often first.
  struct Key {
    btScalar selfPose[12];  // the probe's pose, or the sweep's start
    btScalar to[3];         // the sweep's end
    btScalar closest;       // the closest hit fraction so far
    btScalar otherPose[12];
    btScalar otherGeom[9];
    btScalar selfGeom[9];
    Kind kind;
    int32_t pad;
    const void* other;
    const void* otherShape;
    const void* selfShape;
  };

  static constexpr int kMaxPoints = 4;
  struct Point {
    btVector3 normal, point;
    btScalar value;  // a sweep's fraction, a contact's distance
    bool flag;       // a sweep's normal in world frame, a contact seen from the probe
  };
  struct Answer {
    int count = 0;  // points reported; more than kMaxPoints: not to be replayed
    std::array<Point, kMaxPoints> points;
  };

  /// Fills `key` for a pair; false when a shape is not one whose answer is remembered.
  static bool MakeKey(Key& key, Kind kind, const btCollisionObject* other, const btConvexShape* self,
                      const btTransform& selfPose, const btVector3& to, btScalar closest) {
    std::memset(&key, 0, sizeof key);
    key.kind = kind;
    key.other = other;
    const btCollisionShape* shape = other->getCollisionShape();
    key.otherShape = shape;
    key.selfShape = self;
    if (!Geometry(shape, key.otherGeom) || !Geometry(self, key.selfGeom)) return false;
    Pose(other->getWorldTransform(), key.otherPose);
    Pose(selfPose, key.selfPose);
    for (int k = 0; k < 3; ++k) key.to[k] = to[k];
    key.closest = closest;
    return true;
  }

  /// The remembered answer for `key`, or null.
  const Answer* Find(const Key& key) const {
    auto it = pairs_.find(PairOf(key));
    if (it == pairs_.end()) return nullptr;
    for (const Entry& e : it->second.entries)
      if (e.used && std::memcmp(&e.key, &key, sizeof key) == 0) return e.answer.count <= kMaxPoints ? &e.answer : nullptr;
    return nullptr;
  }

  /// Room for the answer to `key`, to be filled while the backend runs the query.
  Answer& Remember(const Key& key) {
    if (pairs_.size() >= kMaxPairs) pairs_.clear();  // gone objects' pairs do not pile up
    Bucket& b = pairs_[PairOf(key)];
    Entry& e = b.entries[b.next];
    b.next = (b.next + 1) % kPerPair;
    e.used = true;
    e.key = key;
    e.answer = Answer{};
    return e.answer;
  }

  void Clear() { pairs_.clear(); }

 private:
  static constexpr int kPerPair = 4;
  static constexpr size_t kMaxPairs = 4096;
  struct Entry {
    bool used = false;
    Key key;
    Answer answer;
  };
  struct Bucket {
    std::array<Entry, kPerPair> entries{};
    int next = 0;
  };
  using Pair = std::pair<const void*, const void*>;
  struct PairHash {
    size_t operator()(const Pair& p) const {
      return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
    }
  };
  static Pair PairOf(const Key& k) { return {k.selfShape, k.other}; }

  static void Pose(const btTransform& t, btScalar* out) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out[r * 3 + c] = t.getBasis()[r][c];
    for (int k = 0; k < 3; ++k) out[9 + k] = t.getOrigin()[k];
  }
  // Boxes, capsules and spheres are wholly described by their type, margin, dimensions,
  // scaling and (capsules) axis; other shapes are not remembered.
  static bool Geometry(const btCollisionShape* s, btScalar* out) {
    const int type = s->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE) return false;
    auto* c = static_cast<const btConvexInternalShape*>(s);
    out[0] = btScalar(type);
    out[1] = c->getMargin();
    const btVector3& d = c->getImplicitShapeDimensions();
    const btVector3& sc = c->getLocalScaling();
    for (int k = 0; k < 3; ++k) {
      out[2 + k] = d[k];
      out[5 + k] = sc[k];
    }
    out[8] = type == CAPSULE_SHAPE_PROXYTYPE ? btScalar(static_cast<const btCapsuleShape*>(s)->getUpAxis()) : 0;
    return true;
  }

  std::unordered_map<Pair, Bucket, PairHash> pairs_;
};

}  // namespace Engine::detail
