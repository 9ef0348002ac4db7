#pragma once
// A light event as a value: copies share one listener list. ActionEventHandler<> takes
// parameterless listeners, ActionEventHandler<T> one argument. ActionEvent is the view that
// can subscribe but not raise.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Callback.h"

namespace Core::Types {

template <class... A>
class ActionEventHandler {
 public:
  using Listener = Engine::Callback<A...>;

  ActionEventHandler() : _listeners(std::make_shared<std::vector<Listener>>()) {}
  explicit ActionEventHandler(int initialCapacity) : ActionEventHandler() {
    if (initialCapacity > 0) _listeners->reserve(static_cast<size_t>(initialCapacity));
  }

  int ListenerCount() const { return static_cast<int>(_listeners->size()); }
  void AddListener(Listener listener) { _listeners->push_back(std::move(listener)); }
  /// Removes the latest registration equal to `listener` (same target and method).
  void RemoveListener(const Listener& listener) {
    auto& l = *_listeners;
    auto it = std::find(l.rbegin(), l.rend(), listener);
    if (it != l.rend()) l.erase(std::next(it).base());
  }
  void RemoveAllListeners() { _listeners->clear(); }

  /// Walks the live list by index rather than a snapshot. Parameterless: the count is read
  /// before each call, so a listener added meanwhile runs in this call and the one after a
  /// listener that removed itself slides into its slot and waits for the next call.
  /// With an argument: when a call changes the count, the same slot is visited again, so a
  /// self-removal does not skip the next one. Errors raised by a listener end the call.
  void Invoke(A... a) const {
    auto list = _listeners;  // a listener may drop the last copy of this handler
    if constexpr (sizeof...(A) == 0) {
      for (size_t i = 0; i < list->size(); ++i) {
        Listener cb = (*list)[i];  // the list may grow and move while it runs
        cb();
      }
    } else {
      size_t count = list->size();
      size_t i = 0;
      while (i < count && i < list->size()) {
        Listener cb = (*list)[i];
        cb(a...);
        if (list->size() != count)
          count = list->size();
        else
          ++i;
      }
    }
  }

  friend ActionEventHandler operator+(ActionEventHandler h, Listener l) {
    h.AddListener(std::move(l));
    return h;
  }
  friend ActionEventHandler operator-(ActionEventHandler h, const Listener& l) {
    h.RemoveListener(l);
    return h;
  }
  ActionEventHandler& operator+=(Listener l) {
    AddListener(std::move(l));
    return *this;
  }
  ActionEventHandler& operator-=(const Listener& l) {
    RemoveListener(l);
    return *this;
  }
  bool SharesListWith(const ActionEventHandler& o) const { return _listeners == o._listeners; }

 private:
  std::shared_ptr<std::vector<Listener>> _listeners;
};

template <class... A>
class ActionEvent {
 public:
  using Listener = Engine::Callback<A...>;
  ActionEvent() = default;
  ActionEvent(const ActionEventHandler<A...>& handler) : _eventHandler(handler) {}

  int ListenerCount() const { return _eventHandler.ListenerCount(); }
  void AddListener(Listener l) { _eventHandler.AddListener(std::move(l)); }
  void RemoveListener(const Listener& l) { _eventHandler.RemoveListener(l); }
  void RemoveAllListeners() { _eventHandler.RemoveAllListeners(); }

  friend ActionEvent operator+(ActionEvent e, Listener l) {
    e.AddListener(std::move(l));
    return e;
  }
  friend ActionEvent operator-(ActionEvent e, const Listener& l) {
    e.RemoveListener(l);
    return e;
  }
  ActionEvent& operator+=(Listener l) {
    AddListener(std::move(l));
    return *this;
  }
  ActionEvent& operator-=(const Listener& l) {
    RemoveListener(l);
    return *this;
  }

 private:
  ActionEventHandler<A...> _eventHandler;
};

}  // namespace Core::Types
