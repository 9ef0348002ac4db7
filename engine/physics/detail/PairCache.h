#pragma once
// The backend's hashed pair cache, which also knows each proxy's pairs: dropping a collider
// (a hitbox switched off, a shape rebuilt) touches only its own pairs instead of walking every
// pair in the world. Pairs are dropped and cleaned in the order a full walk would take them, so
// the cache and the manifolds end up exactly as before. Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/core/OpenTable.h"

namespace Engine::detail {

class PairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
  void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

 private:
  /// Where the pairs of `proxy` sit in the pair array, in array order; false when a listed
  /// partner has no pair.
  bool IndicesOf(btBroadphaseProxy* proxy, std::vector<int>& outSlots);
  void Unlink(btBroadphaseProxy* a, btBroadphaseProxy* b);
  /// Drops every link to and from `proxy`.
  void Forget(btBroadphaseProxy* proxy);
  /// Drops the links of `proxy` to partners it has no pair with.
  void DropLost(btBroadphaseProxy* proxy);
  // A partner and where their pair sat in the pair array when last seen there: a removal moves
  // the last pair into the hole, so a place is checked before it is used.
  struct Link {
    btBroadphaseProxy* other;
    int at;
  };
  // Partner lists by proxy in one open-addressed table: a lookup reads a slot and its list, not
  // a bucket and a node as well. Any lookup, insertion or erasure may move the lists.
  class Partners {
   public:
    std::vector<Link>* Find(const btBroadphaseProxy* p) {
      Slot* s = table_.Find(p);
      return s ? &s->links : nullptr;
    }
    std::vector<Link>& Get(btBroadphaseProxy* p) {  // an empty list when missing
      Slot* s = table_.Find(p);
      return (s ? *s : table_.Insert(p)).links;
    }
    void Erase(const btBroadphaseProxy* p) {
      if (Slot* s = table_.Find(p)) table_.Erase(*s);
    }

   private:
    struct Slot {
      const btBroadphaseProxy* key = nullptr;
      std::vector<Link> links;
      bool Used() const { return key != nullptr; }
    };
    struct Hash {
      uint64_t operator()(const btBroadphaseProxy* p) const {
        return uint64_t(reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull;
      }
    };
    OpenTable<Slot, Hash> table_;
  };
  Partners partners_;
  std::vector<int> slots_;  // IndicesOf's answer, kept for its room (shapes resize every few steps)
};

}  // namespace Engine::detail
