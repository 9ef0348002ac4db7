#pragma once
// A hash table in one array, probed linearly: a look-up reads a slot, not a bucket and a node.
// Erasure moves later slots of the run back, so no tombstones build up. Any insertion or
// erasure may move slots. `Slot` has a `key` and a `Used()` that is false for a default slot;
// `Hash` spreads a key over 64 bits (the table takes the high half).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

template <class Slot, class Hash>
class OpenTable {
 public:
  using Key = decltype(Slot::key);

  Slot* Find(const Key& key) {
    if (used_ == 0) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.Used()) return nullptr;
      if (s.key == key) return &s;
    }
  }
  const Slot* Find(const Key& key) const { return const_cast<OpenTable*>(this)->Find(key); }

  /// A new slot holding `key`, which is not in the table; the caller makes it used at once.
  Slot& Insert(const Key& key) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Home(key);
    while (slots_[i].Used()) i = (i + 1) & mask;
    slots_[i].key = key;
    ++used_;
    return slots_[i];
  }

  /// Frees a slot `Find` or `Insert` gave.
  void Erase(Slot& slot) {
    const size_t mask = slots_.size() - 1;
    size_t hole = size_t(&slot - slots_.data());
    slots_[hole] = Slot{};
    --used_;
    // A later slot of the run moves into the hole unless its home lies after the hole.
    for (size_t j = (hole + 1) & mask; slots_[j].Used(); j = (j + 1) & mask) {
      const size_t home = Home(slots_[j].key);
      if (((j - home) & mask) < ((j - hole) & mask)) continue;
      slots_[hole] = std::move(slots_[j]);
      slots_[j] = Slot{};
      hole = j;
    }
  }

 private:
  size_t Home(const Key& key) const { return size_t(Hash{}(key) >> 32) & (slots_.size() - 1); }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.empty() ? 16 : old.size() * 2);
    const size_t mask = slots_.size() - 1;
    for (Slot& s : old) {
      if (!s.Used()) continue;
      size_t i = Home(s.key);
      while (slots_[i].Used()) i = (i + 1) & mask;
      slots_[i] = std::move(s);
    }
  }
  std::vector<Slot> slots_;  // a power of two, at most half used
  size_t used_ = 0;
};

}  // namespace Engine
