#pragma once
#include <cstdint>

namespace Engine {
/// Names a running routine or task; reads as not running once it ended or was stopped.
struct RoutineHandle {
  uint64_t id = 0;
  bool IsNone() const { return id == 0; }
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
  /// True while the routine runs in the current world.
  bool IsRunning() const;
};
}  // namespace Engine
