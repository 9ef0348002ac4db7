#pragma once
// A light event as a value: copies share one listener list. ActionEventHandler<> takes
// parameterless listeners, ActionEventHandler<T> one argument. ActionEvent is the view that
// can subscribe but not raise.
#include <memory>

#include "engine/core/Callback.h"
#include "engine/core/Multicast.h"

namespace Core::Types {

template <class... A>
class ActionEventHandler {
 public:
  using Listener = Engine::Callback<A...>;

  ActionEventHandler() : _listeners(std::make_shared<Engine::Multicast<A...>>()) {}
  /// The capacity is a hint only; the list grows as needed.
  explicit ActionEventHandler(int /*initialCapacity*/) : ActionEventHandler() {}

  int ListenerCount() const { return static_cast<int>(_listeners->Count()); }
  void AddListener(Listener listener) { _listeners->Add(std::move(listener)); }
  /// Removes the latest registration equal to `listener` (same target and method).
  void RemoveListener(const Listener& listener) { _listeners->Remove(listener); }
  void RemoveAllListeners() { _listeners->Clear(); }

  /// Calls every listener present when the call begins, once each, in registration order;
  /// one removed before its turn is skipped, one added during the call waits for the next.
  /// Errors raised by a listener end the call.
  void Invoke(A... a) const { _listeners->Invoke(a...); }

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
  std::shared_ptr<Engine::Multicast<A...>> _listeners;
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
