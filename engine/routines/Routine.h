#pragma once
// A routine: a coroutine run by the world's scheduler. Write `Engine::Routine Foo() { ...;
// co_await Engine::WaitForSeconds(1); ... }` and start it with Component::StartRoutine.
// Nothing runs until it is started; the first step runs inside the start call.
#include <coroutine>
#include <exception>
#include <utility>

#include "engine/routines/Fiber.h"

namespace Engine {

class Routine {
 public:
  struct promise_type {
    Fiber* fiber = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  explicit operator bool() const { return static_cast<bool>(handle_); }
  /// Gives the frame to the scheduler.
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

  /// `co_await SubRoutine()` inside a routine: runs it on the same host and waits for its end.
  struct Awaiter {
    std::coroutine_handle<promise_type> child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(std::coroutine_handle<> parent);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() && { return Awaiter{Release()}; }

 private:
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace Engine
