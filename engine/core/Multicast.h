#pragma once
// A list of callbacks invoked over a snapshot, so listeners may add or remove listeners
// (themselves included) while it runs; a listener removed during a call is not called later in it.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Callback.h"

namespace Engine {

template <class... A>
class Multicast {
 public:
  using CallbackType = Callback<A...>;

  void Add(CallbackType cb) { entries_.push_back(std::make_shared<Entry>(Entry{std::move(cb), true})); }
  /// Removes the last entry equal to `cb`. Returns whether one was found.
  bool Remove(const CallbackType& cb) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->cb == cb) {
        (*it)->live = false;
        entries_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  /// Removes every entry whose target is `target`.
  void RemoveTarget(const void* target) {
    std::erase_if(entries_, [&](auto& e) {
      if (e->cb.Target() != target) return false;
      e->live = false;
      return true;
    });
  }
  void Clear() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }
  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  bool Contains(const CallbackType& cb) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e->cb == cb; });
  }

  void Invoke(A... a) const {
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (e->live) e->cb(a...);
  }
  void operator()(A... a) const { Invoke(a...); }

  Multicast& operator+=(CallbackType cb) {
    Add(std::move(cb));
    return *this;
  }
  Multicast& operator-=(const CallbackType& cb) {
    Remove(cb);
    return *this;
  }

 private:
  struct Entry {
    CallbackType cb;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace Engine
