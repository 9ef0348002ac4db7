#include "engine/physics/detail/PairCache.h"

#include <algorithm>

namespace Engine::detail {

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
  if (getNumOverlappingPairs() > before) {
    partners_.Get(proxy0).push_back({proxy1, before});
    partners_.Get(proxy1).push_back({proxy0, before});
  }
  return pair;
}

void PairCache::Unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  std::vector<Link>* list = partners_.Find(a);
  if (!list) return;
  auto at = std::find_if(list->begin(), list->end(), [&](const Link& l) { return l.other == b; });
  if (at != list->end()) {
    *at = list->back();
    list->pop_back();
  }
  if (list->empty()) partners_.Erase(a);
}

void PairCache::Forget(btBroadphaseProxy* proxy) {
  std::vector<Link>* list = partners_.Find(proxy);
  if (!list) return;
  const std::vector<Link> mine = std::move(*list);
  partners_.Erase(proxy);
  for (const Link& l : mine) Unlink(l.other, proxy);
}

void PairCache::DropLost(btBroadphaseProxy* proxy) {
  std::vector<Link>* list = partners_.Find(proxy);
  if (!list) return;
  std::vector<btBroadphaseProxy*> lost;
  for (const Link& l : *list)
    if (!findPair(proxy, l.other)) lost.push_back(l.other);
  for (btBroadphaseProxy* other : lost) {
    Unlink(proxy, other);
    Unlink(other, proxy);
  }
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) {
  const int before = getNumOverlappingPairs();
  void* data = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
  if (getNumOverlappingPairs() < before) {
    Unlink(proxy0, proxy1);
    Unlink(proxy1, proxy0);
  }
  return data;
}

bool PairCache::IndicesOf(btBroadphaseProxy* proxy, std::vector<int>& outSlots) {
  outSlots.clear();
  std::vector<Link>* list = partners_.Find(proxy);
  if (!list) return true;
  outSlots.reserve(list->size());
  const btBroadphasePair* first = getOverlappingPairArrayPtr();
  const int count = getNumOverlappingPairs();
  for (Link& l : *list) {
    // Where the pair was, if it is still there; else the hash finds it.
    if (l.at >= 0 && l.at < count) {
      const btBroadphasePair& there = first[l.at];
      if ((there.m_pProxy0 == proxy && there.m_pProxy1 == l.other) ||
          (there.m_pProxy0 == l.other && there.m_pProxy1 == proxy)) {
        outSlots.push_back(l.at);
        continue;
      }
    }
    btBroadphasePair* p = findPair(proxy, l.other);
    if (!p) return false;
    l.at = int(p - first);
    outSlots.push_back(l.at);
  }
  std::sort(outSlots.begin(), outSlots.end());
  return true;
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  // A full walk removes the first matching pair, whose slot then takes the last pair; that one
  // is looked at next when it matches too. The same here, smallest slot first.
  std::vector<int> slots = std::move(slots_);  // a nested call finds none and makes its own
  if (!IndicesOf(proxy, slots)) {
    // The partner lists lost track (a pair made behind the cache's back): walk them all, then
    // forget the proxy everywhere, so no list keeps a partner that is about to be freed.
    btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    Forget(proxy);
    slots_ = std::move(slots);
    return;
  }
  size_t next = 0;
  while (next < slots.size()) {
    const int i = slots[next];
    const int last = getNumOverlappingPairs() - 1;
    btBroadphasePair& pair = getOverlappingPairArray()[i];
    removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
    if (last != i && slots.back() == last) {
      slots.pop_back();  // that pair now sits at i and goes next
    } else {
      ++next;
    }
  }
  slots_ = std::move(slots);
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  std::vector<int> slots = std::move(slots_);
  if (IndicesOf(proxy, slots)) {
    for (int i : slots) cleanOverlappingPair(getOverlappingPairArray()[i], dispatcher);
  } else {
    btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
    DropLost(proxy);
  }
  slots_ = std::move(slots);
}

}  // namespace Engine::detail
