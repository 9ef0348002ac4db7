#pragma once
// Class-wide AI state (pass guards, the gatherers' stagger clock and shared flags) kept per
// world, so two worlds in one process never share it.
#include "engine/scene/ServiceRegistry.h"

namespace Core::AI {

/// The state `T` of the world `near` lives in (the current world's when `near` is none). With no
/// world at all there is nothing to keep: the caller gets a blank value that remembers nothing.
template <class T>
T& WorldState(const Engine::Component* near) {
  if (auto* r = Engine::ServiceRegistry::Of(near)) return r->State<T>();
  static thread_local T blank;
  blank = T{};
  return blank;
}

}  // namespace Core::AI
