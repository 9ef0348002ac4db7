#pragma once
// A list of vetoes: the question passes only when every registered predicate agrees, so one
// refusing veto is never outvoted by a later one. Removal by the token Add handed out.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace Core {

template <class Arg>
class PredicateEvent {
 public:
  using Token = unsigned long long;
  Token Add(std::function<bool(Arg)> f) {
    entries_.emplace_back(++next_, std::move(f));
    return next_;
  }
  bool Remove(Token t) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.first == t; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }
  size_t Count() const { return entries_.size(); }
  /// True with no predicate. Every predicate runs (counting vetoes keep their tallies right).
  bool Invoke(Arg a) const {
    auto snapshot = entries_;
    bool ok = true;
    for (auto& e : snapshot)
      if (!e.second(a)) ok = false;
    return ok;
  }

 private:
  std::vector<std::pair<Token, std::function<bool(Arg)>>> entries_;
  Token next_ = 0;
};

}  // namespace Core
