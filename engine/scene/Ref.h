#pragma once
// Weak handle to an object or component: reads as none once the target is destroyed.
// Use it for anything kept across frames (targets, grab lists, effect maps).
#include <functional>
#include <type_traits>

#include "engine/scene/Object.h"

namespace Engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(IdOf(p)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : id_(o.Id()) {}

  /// The target, or none when it was destroyed or never set.
  T* Get() const {
    Object* o = Object::Resolve(id_);
    if constexpr (std::is_base_of_v<Object, T>)
      return static_cast<T*>(o);
    else
      return dynamic_cast<T*>(o);
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNone() const { return Get() == nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return IsNone(); }

 private:
  static ObjectId IdOf(T* p) {
    if (!p) return {};
    if constexpr (std::is_base_of_v<Object, T>)
      return static_cast<const Object*>(p)->GetId();
    else if (auto* o = dynamic_cast<const Object*>(p))
      return o->GetId();
    return {};
  }
  ObjectId id_;
};

}  // namespace Engine

template <class T>
struct std::hash<Engine::Ref<T>> {
  size_t operator()(const Engine::Ref<T>& r) const noexcept { return std::hash<uint64_t>()(r.Id().Packed()); }
};
