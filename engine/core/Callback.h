#pragma once
// A callable with identity: target plus function, so the same pair can be removed again,
// and the function's name for logs.
#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace Engine {

struct CallbackKey {
  const void* target = nullptr;
  std::array<unsigned char, 16> fn{};  // bytes of a member or free function pointer
  unsigned long long unique = 0;       // for lambdas: an id handed out once
  bool operator==(const CallbackKey&) const = default;
};

template <class... A>
class Callback {
 public:
  Callback() = default;

  /// A member function of `obj`.
  template <class T>
  Callback(T* obj, void (T::*method)(A...), std::string name = {})
      : fn_([obj, method](A... a) { (obj->*method)(a...); }), name_(std::move(name)) {
    key_.target = obj;
    NoteObject(obj);
    static_assert(sizeof(method) <= sizeof(key_.fn));
    std::memcpy(key_.fn.data(), &method, sizeof(method));
  }
  /// A free function.
  Callback(void (*f)(A...), std::string name = {}) : fn_(f), name_(std::move(name)) {
    static_assert(sizeof(f) <= sizeof(key_.fn));
    std::memcpy(key_.fn.data(), &f, sizeof(f));
  }
  /// Any callable, identified by (target, the id returned by Unique()); keep the Callback to remove it.
  template <class F>
  static Callback Lambda(const void* target, F f, std::string name = "lambda") {
    Callback c;
    c.fn_ = std::move(f);
    c.name_ = std::move(name);
    c.key_.target = target;
    c.key_.unique = NextUnique();
    return c;
  }
  /// The same, remembering the target's object id when the target is a scene object.
  template <class T, class F>
  static Callback Lambda(const T* target, F f, std::string name = "lambda") {
    Callback c = Lambda(static_cast<const void*>(target), std::move(f), std::move(name));
    c.NoteObject(target);
    return c;
  }

  void operator()(A... a) const {
    if (fn_) fn_(a...);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  const CallbackKey& Key() const { return key_; }
  const std::string& Name() const { return name_; }
  const void* Target() const { return key_.target; }
  /// Packed id of the target when it is a scene object (0 otherwise): logs resolve it to a name
  /// without touching a target that may be gone.
  unsigned long long TargetObjectId() const { return objectId_; }
  bool operator==(const Callback& o) const { return key_ == o.key_; }

 private:
  static unsigned long long NextUnique() {
    static unsigned long long n = 0;
    return ++n;
  }
  template <class T>
  void NoteObject(const T* obj) {
    if constexpr (requires { obj->GetId().Packed(); })
      if (obj) objectId_ = obj->GetId().Packed();
  }
  std::function<void(A...)> fn_;
  std::string name_;
  CallbackKey key_;
  unsigned long long objectId_ = 0;
};

}  // namespace Engine
