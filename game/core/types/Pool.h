#pragma once
// A pool of plain objects handed out as handles; disposing a handle (or letting it go out of
// scope) restores the object and puts it at the back of the free list. The object free the
// longest is reused first. Objects are made on demand only; the pool never shrinks.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/Multicast.h"

namespace Core::Types {

template <class T>
class PoolItem {
 public:
  explicit PoolItem(T wrapped) : WrappedObject(std::move(wrapped)) {}
  ~PoolItem() { Dispose(); }
  PoolItem(const PoolItem&) = delete;
  PoolItem& operator=(const PoolItem&) = delete;

  T WrappedObject;

  void AddDisposeListener(Engine::Callback<PoolItem*> l) {
    std::lock_guard<std::mutex> lock(eventLock_);
    DisposeEvent.Add(std::move(l));
  }
  void RemoveDisposeListener(const Engine::Callback<PoolItem*>& l) {
    std::lock_guard<std::mutex> lock(eventLock_);
    DisposeEvent.Remove(l);
  }
  /// Gives the object back once; later calls do nothing.
  void Dispose() {
    if (disposed_) return;
    disposed_ = true;
    Engine::Multicast<PoolItem*> listeners;
    {
      std::lock_guard<std::mutex> lock(eventLock_);
      listeners = DisposeEvent;
    }
    listeners.Invoke(this);
  }
  bool IsDisposed() const { return disposed_; }

 private:
  Engine::Multicast<PoolItem*> DisposeEvent;
  std::mutex eventLock_;
  bool disposed_ = false;
};

template <class T>
class Pool {
 public:
  using Item = PoolItem<T>;
  /// `initialSize` is accepted for callers' sake; nothing is made in advance.
  Pool(std::function<T()> factoryMethod, std::function<void(T&)> restoreMethod, int /*initialSize*/ = 0)
      : state_(std::make_shared<State>()) {
    state_->_factoryMethod = std::move(factoryMethod);
    state_->_restoreMethod = std::move(restoreMethod);
  }

  /// A handle to a free object, or a new one from the factory.
  std::unique_ptr<Item> GetItem() {
    T obj = TakeFree();
    auto item = std::make_unique<Item>(std::move(obj));
    // The handle may outlive the pool: it holds the pool's state, not the pool.
    std::weak_ptr<State> weak = state_;
    item->AddDisposeListener(Engine::Callback<Item*>::Lambda(state_.get(), [weak](Item* sender) {
      if (auto s = weak.lock()) OnDispose(*s, *sender);
    }, "OnDispose"));
    return item;
  }

  int FreeCount() const { return static_cast<int>(state_->_poolItems.size()); }

 private:
  struct State {
    std::function<T()> _factoryMethod;
    std::function<void(T&)> _restoreMethod;
    std::deque<T> _poolItems;
  };
  static void OnDispose(State& s, Item& item) {
    if (s._restoreMethod) s._restoreMethod(item.WrappedObject);
    s._poolItems.push_back(std::move(item.WrappedObject));
  }
  T TakeFree() {
    auto& free = state_->_poolItems;
    while (!free.empty()) {
      T obj = std::move(free.front());
      free.pop_front();
      // An object that died while it waited (a handle reading as none) is dropped for good.
      if constexpr (requires(const T& t) { t == nullptr; }) {
        if (obj == nullptr) continue;
      }
      return obj;
    }
    return Make();
  }
  T Make() { return state_->_factoryMethod ? state_->_factoryMethod() : T{}; }

  std::shared_ptr<State> state_;
};

}  // namespace Core::Types
