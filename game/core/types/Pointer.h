#pragma once
// A value that follows a target (func(target)) or, without one, holds a fallback.
#include <functional>
#include <utility>

#include "engine/scene/Ref.h"

namespace Core {

template <class TTarget, class TValue>
struct Pointer {
  Engine::Ref<TTarget> target;
  bool isFake = true;
  std::function<TValue(TTarget*)> func;
  TValue fallbackValue{};

  Pointer() = default;
  Pointer(TTarget* t, std::function<TValue(TTarget*)> f, TValue fallback)
      : target(t), isFake(t == nullptr), func(std::move(f)), fallbackValue(std::move(fallback)) {}
  /// The fallback is func(target) now; without a target the function is not called and the
  /// fallback is the value type's default.
  Pointer(TTarget* t, std::function<TValue(TTarget*)> f) : target(t), isFake(t == nullptr), func(std::move(f)) {
    if (t && func) fallbackValue = func(t);
  }
  Pointer(std::function<TValue(TTarget*)> f, TValue fallback)
      : isFake(true), func(std::move(f)), fallbackValue(std::move(fallback)) {}
  /// A fixed value: no target, no function.
  Pointer(TValue value) : isFake(true), fallbackValue(std::move(value)) {}

  /// func(target) while the target lives and the pointer is not fake; else the fallback.
  TValue Value() const {
    if (!isFake && func)
      if (TTarget* t = target.Get()) return func(t);
    return fallbackValue;
  }
  operator TValue() const { return Value(); }
};

}  // namespace Core
