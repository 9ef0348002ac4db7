#pragma once
// An indexed list asset (characters, items, effects, sound lists).
#include <vector>

#include "engine/core/Log.h"

namespace Core {

template <class T>
class ObjList {
 public:
  virtual ~ObjList() = default;
  std::vector<T> objs;

  /// objs[index], or a default T and the error "Wrong objID: " + index.
  virtual T Get(int index) const {
    if (index >= 0 && index < static_cast<int>(objs.size())) return objs[index];
    Engine::Log::Error("Wrong objID: {}", index);
    return T{};
  }
  T operator[](int index) const { return Get(index); }
};

}  // namespace Core
