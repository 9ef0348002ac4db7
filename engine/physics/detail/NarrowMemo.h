#pragma once
// Remembered narrow-phase answers of the controller's sweeps and overlap tests. The backend's
// answer for one pair is a pure function of both shapes, both poses and, for a sweep, the
// closest hit found so far; a query with all of them bit-equal to a remembered one gets the
// remembered answer instead of running GJK again (a unit standing still asks the same every
// frame). Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Engine::detail {

class NarrowMemo {
 public:
  enum class Kind : int32_t { Sweep, Contact };
  // A shape's type and axis (in one word), margin, dimensions and scaling.
  static constexpr int kGeometry = 8;

  // Everything the answer depends on. Up to `selfGeom` it is compared byte for byte; the
  // own shape's geometry is kept once per pair (it rarely changes), the pair finds the
  // entries, and the kind is kept beside them. Only probes and sweeps that do not turn are
  // remembered, as the controller's are.
  struct Key {
    const void* otherShape;
    btScalar selfAt[3];  // the probe's place, or the sweep's start
    btScalar to[3];      // the sweep's end
    btScalar closest;    // the closest hit fraction so far
    btScalar otherPose[12];
    btScalar otherGeom[kGeometry];
    btScalar selfGeom[kGeometry];
    const void* other;
    const void* selfShape;
    Kind kind;
  };
  static constexpr size_t kCompared = offsetof(Key, selfGeom);
  static_assert(kCompared == sizeof(void*) + (19 + kGeometry) * sizeof(btScalar), "the compared part has no padding");

  static constexpr int kMaxPoints = 4;
  struct Point {
    btVector3 normal, point;
    btScalar value;  // a sweep's fraction, a contact's distance
    bool flag;       // a sweep's normal in world frame, a contact seen from the probe
  };
  // An entry: the compared part of its key and the count in the first two lines, so that a
  // lookup reads two lines, and an answer of one point one more.
  struct alignas(64) Answer {
    unsigned char key[kCompared];  // the memo's own
    int count = 0;                 // points reported; more than kMaxPoints: not to be replayed
    std::array<Point, kMaxPoints> points;
  };
  static_assert(offsetof(Answer, count) + sizeof(int) <= 128, "the key and the count fill the first two lines");

  /// Fills `key` for a pair; false when a shape is not one whose answer is remembered.
  static bool MakeKey(Key& key, Kind kind, const btCollisionObject* other, const btConvexShape* self,
                      const btTransform& selfPose, const btVector3& to, btScalar closest) {
    // Every field is written (the compared part has no padding), so nothing is cleared first.
    key.kind = kind;
    key.other = other;
    const btCollisionShape* shape = other->getCollisionShape();
    key.otherShape = shape;
    key.selfShape = self;
    if (!Unturned(selfPose.getBasis())) return false;
    if (!Geometry(shape, key.otherGeom) || !Geometry(self, key.selfGeom)) return false;
    Pose(other->getWorldTransform(), key.otherPose);
    for (int k = 0; k < 3; ++k) {
      key.selfAt[k] = selfPose.getOrigin()[k];
      key.to[k] = to[k];
    }
    key.closest = closest;
    return true;
  }

  /// The remembered answer for `key` (to be replayed), or null; then `room` is where the
  /// answer the backend is about to give is to be recorded.
  const Answer* Recall(const Key& key, Answer*& room) {
    room = nullptr;
    const uint16_t tag = TagOf(key);
    const unsigned contact = key.kind == Kind::Contact;
    size_t at = Probe(key.selfShape, key.other);
    if (slots_[at].other) {
      Slot& s = slots_[at];
      if (std::memcmp(s.selfGeom, key.selfGeom, sizeof s.selfGeom) != 0) {
        // Another own shape at the same place: what was seen with the last one goes.
        s.used = 0;
        std::memcpy(s.selfGeom, key.selfGeom, sizeof s.selfGeom);
      }
      const Bucket& b = buckets_[s.bucket];
      // The first entry equal to the key decides, also when its answer is not to be replayed.
      for (int i = 0; i < kPerPair; ++i)
        if ((s.used >> i & 1) && s.tags[i] == tag && (s.contact >> i & 1) == contact &&
            std::memcmp(b.entries[i].key, &key, kCompared) == 0) {
          if (b.entries[i].count <= kMaxPoints) return &b.entries[i];
          break;
        }
    }
    if (buckets_.size() >= kMaxPairs) {  // gone objects' pairs do not pile up
      Clear();
      at = Probe(key.selfShape, key.other);
    }
    if (!slots_[at].other) at = Add(at, key);
    Slot& s = slots_[at];
    Answer& e = buckets_[s.bucket].entries[s.next];
    const uint8_t bit = uint8_t(1u << s.next);
    s.used |= bit;
    s.contact = uint8_t(contact ? s.contact | bit : s.contact & ~bit);
    s.tags[s.next] = tag;
    s.next = uint8_t((s.next + 1) % kPerPair);
    std::memcpy(e.key, &key, kCompared);
    e.count = 0;
    room = &e;
    return nullptr;
  }

  void Clear() {
    buckets_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
  }

 private:
  static constexpr int kPerPair = 4;
  static constexpr size_t kMaxPairs = 4096;
  // A pair's entries, replaced in turn.
  struct Bucket {
    std::array<Answer, kPerPair> entries;
  };
  // The open-addressed table of pairs: what a lookup reads before it knows which entry (if
  // any) is worth comparing whole. A line each.
  struct alignas(64) Slot {
    const void* self = nullptr;
    const void* other = nullptr;  // null: free
    uint32_t bucket = 0;
    uint8_t used = 0;              // entries filled, one bit each
    uint8_t contact = 0;           // entries of contact tests, one bit each
    uint8_t next = 0;              // the entry replaced next
    uint16_t tags[kPerPair] = {};  // a digest of each entry's key
    btScalar selfGeom[kGeometry] = {};  // the own shape's, for every entry
  };
  static_assert(sizeof(Slot) == 64, "a slot is a line");

  // The fields that tell one query of a pair from the next most often.
  static uint16_t TagOf(const Key& k) {
    uint32_t h = uint32_t(k.kind);
    auto mix = [&h](const btScalar* v, int n) {
      for (int i = 0; i < n; ++i) {
        uint32_t w;
        std::memcpy(&w, v + i, sizeof w);
        h = (h ^ w) * 0x9E3779B1u;
      }
    };
    mix(k.selfAt, 3);
    mix(k.to, 3);
    mix(&k.closest, 1);
    mix(k.otherPose + 9, 3);
    return uint16_t(h >> 16);
  }
  static size_t HashOf(const void* self, const void* other) {
    const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(self)) * 0x9E3779B97F4A7C15ull) ^
                       uint64_t(reinterpret_cast<uintptr_t>(other));
    return size_t((h * 0xBF58476D1CE4E5B9ull) >> 32);
  }
  // The pair's slot, or the free one where it would go.
  size_t Probe(const void* self, const void* other) {
    if (slots_.empty()) slots_.resize(kFirstSlots);
    const size_t mask = slots_.size() - 1;
    for (size_t at = HashOf(self, other) & mask;; at = (at + 1) & mask) {
      const Slot& s = slots_[at];
      if (!s.other || (s.other == other && s.self == self)) return at;
    }
  }
  size_t Add(size_t at, const Key& key) {
    const void* self = key.selfShape;
    const void* other = key.other;
    if ((buckets_.size() + 1) * 2 > slots_.size()) {
      // At most half full, so probes stay short.
      std::vector<Slot> old(slots_.size() * 2);
      old.swap(slots_);
      for (const Slot& s : old)
        if (s.other) slots_[Probe(s.self, s.other)] = s;
      at = Probe(self, other);
    }
    Slot& s = slots_[at];
    s = Slot{};
    s.self = self;
    s.other = other;
    s.bucket = uint32_t(buckets_.size());
    std::memcpy(s.selfGeom, key.selfGeom, sizeof s.selfGeom);
    buckets_.emplace_back();
    return at;
  }

  static void Pose(const btTransform& t, btScalar* out) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out[r * 3 + c] = t.getBasis()[r][c];
    for (int k = 0; k < 3; ++k) out[9 + k] = t.getOrigin()[k];
  }
  // The turn of the controller's probes and sweeps, bit for bit.
  static bool Unturned(const btMatrix3x3& m) {
    static constexpr btScalar kRows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
      if (std::memcmp(&m[r][0], kRows[r], sizeof kRows[r]) != 0) return false;
    return true;
  }
  // Boxes, capsules and spheres are wholly described by their type, margin, dimensions,
  // scaling and (capsules) axis; other shapes are not remembered.
  static bool Geometry(const btCollisionShape* s, btScalar* out) {
    const int type = s->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE) return false;
    auto* c = static_cast<const btConvexInternalShape*>(s);
    const uint32_t axis = type == CAPSULE_SHAPE_PROXYTYPE ? uint32_t(static_cast<const btCapsuleShape*>(s)->getUpAxis()) : 0;
    const uint32_t kind = uint32_t(type) << 8 | (axis & 0xFF);
    std::memcpy(&out[0], &kind, sizeof kind);
    out[1] = c->getMargin();
    const btVector3& d = c->getImplicitShapeDimensions();
    const btVector3& sc = c->getLocalScaling();
    for (int k = 0; k < 3; ++k) {
      out[2 + k] = d[k];
      out[5 + k] = sc[k];
    }
    return true;
  }

  static constexpr size_t kFirstSlots = 256;
  std::vector<Slot> slots_;
  std::vector<Bucket> buckets_;  // by the order pairs came
};

}  // namespace Engine::detail
