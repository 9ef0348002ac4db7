#pragma once
// Internal record of one running routine or task, shared by the awaiters and the scheduler.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace Engine {

class Scheduler;

enum class WaitKind : uint8_t { None, NextFrame, ScaledTime, RealTime, FixedStep, EndOfFrame, Condition, Fiber };

struct Wait {
  Wait() = default;
  Wait(WaitKind k) : kind(k) {}
  WaitKind kind = WaitKind::None;
  uint64_t frame = 0;  // frame the wait was set in
  // Only the field of the wait's kind is ever set or read.
  union {
    double until = 0;      // ScaledTime / RealTime
    uint64_t fixedTarget;  // FixedStep: resume once this many fixed steps have run
    uint64_t fiber;        // Fiber: the id waited for
  };
  std::function<bool()> condition;
};

struct Fiber;

/// A fiber's place in the list of its host's fibers (one for the host, one for the host object).
struct FiberLinks {
  Fiber* prev = nullptr;
  Fiber* next = nullptr;
};

// The frame's walks over every fiber read its flags and its wait: they come first and fill
// the fiber's first cache line.
struct alignas(64) Fiber {
  bool running = false;
  bool dead = false;
  bool hosted = false;
  bool isTask = false;
  uint32_t slot = 0;  // its place in the scheduler's list, until collected
  Wait wait;
  uint64_t id = 0;
  std::coroutine_handle<> handle;
  ObjectId host;        // component or object hosting it; none for world tasks
  ObjectId hostObject;  // the object whose deactivation stops it
  Scheduler* scheduler = nullptr;
  // Ids of the fibers that set a wait on this one, ascending; some may have moved on since.
  std::vector<uint64_t> waiters;
  FiberLinks hostLinks;    // hosted only, until collected
  FiberLinks objectLinks;  // hosted only, until collected
};
static_assert(sizeof(Wait) <= 56, "the flags, the slot and the wait fill the first line");

namespace detail {
/// The fiber whose code is running now (null outside routines).
Fiber* CurrentFiber();
}  // namespace detail

}  // namespace Engine
