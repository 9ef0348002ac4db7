#pragma once
// A value recomputed on the first read after its dirty event. The subscription to that event
// ends with the cached value.
#include <functional>
#include <utility>

#include "game/core/types/ActionEventHandler.h"

namespace Core {

template <class T>
class CashedValue {
 public:
  CashedValue(std::function<T()> refresh, Types::ActionEvent<> dirtyEvent)
      : Refresh(std::move(refresh)), dirtyEvent_(dirtyEvent) {
    dirtyEvent_.AddListener(Engine::Callback<>(this, &CashedValue::SetDirty, "SetDirty"));
  }
  ~CashedValue() { dirtyEvent_.RemoveListener(Engine::Callback<>(this, &CashedValue::SetDirty, "SetDirty")); }
  CashedValue(const CashedValue&) = delete;
  CashedValue& operator=(const CashedValue&) = delete;

  void SetDirty() { isDirty = true; }
  const T& Value() {
    if (isDirty) {
      value = Refresh ? Refresh() : T{};
      isDirty = false;
    }
    return value;
  }
  operator T() { return Value(); }

  T value{};
  bool isDirty = true;
  std::function<T()> Refresh;

 private:
  Types::ActionEvent<> dirtyEvent_;
};

/// A reference box.
template <class T>
class RefValue {
 public:
  RefValue() = default;
  T Value{};
  operator T() const { return Value; }
};

}  // namespace Core
