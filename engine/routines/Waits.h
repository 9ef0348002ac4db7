#pragma once
// What a routine or task can wait for. Every wait resumes in a later frame than it was set,
// at the resume point of the frame order: fixed waits after the physics step, time, frame and
// condition waits after Update, end-of-frame waits after rendering.
#include <coroutine>
#include <functional>

#include "engine/routines/Fiber.h"
#include "engine/routines/RoutineHandle.h"

namespace Engine {

namespace detail {
void SetWait(Wait w);
}

/// Waits for the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time (never ends while the time scale is 0).
struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of unscaled real time.
struct WaitForSecondsRealtime {
  double seconds;
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

/// Real-time delay in milliseconds, for tasks.
struct Delay {
  int milliseconds;
  explicit Delay(int ms) : milliseconds(ms) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

/// Waits for the end of the next fixed step (the current one when set during FixedUpdate).
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

/// Waits until everything of this frame has been rendered.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

/// Checked once per frame, from the next frame on.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> condition;
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

/// Waits for another running routine to end (at once if it is not running).
struct WaitForRoutine {
  RoutineHandle handle;
  explicit WaitForRoutine(RoutineHandle h) : handle(h) {}
  bool await_ready() const noexcept { return !handle.IsRunning(); }
  void await_suspend(std::coroutine_handle<>) const;
  void await_resume() const noexcept {}
};

}  // namespace Engine
