#pragma once
// The index of a component's entry in the physics back-end.

namespace Engine::detail {

/// -1 while unregistered. A copied component starts unregistered: the copy has no entry yet.
struct BackendSlot {
  int value = -1;
  BackendSlot() = default;
  BackendSlot(const BackendSlot&) {}
  BackendSlot& operator=(const BackendSlot&) { return *this; }
};

}  // namespace Engine::detail
