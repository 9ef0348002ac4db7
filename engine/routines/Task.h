/*
 * Couples a coroutine with a small state record that its promise and every copy of its Task share,
 * so the result outlives the frame the scheduler frees. Calling the coroutine creates the Task
 * first, then registers the frame and runs its first step before the call returns. The end of the
 * body marks the state done, after which the scheduler resumes the fibers waiting on the task.
 * Awaiting reads the state directly when it is done and otherwise waits on the fiber by id.
 */
#pragma once
// A main-thread asynchronous task: a coroutine that starts at once when called, can wait on the
// same things as a routine (plus Delay in milliseconds) and on other tasks, and gives a result.
// An error thrown inside ends that task (logged, IsFaulted) and never the frame loop.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/routines/Fiber.h"
#include "engine/routines/RoutineHandle.h"

namespace Engine {

namespace detail {
struct TaskStateBase {
  // Set at the final suspension, after a result or an error is stored. A task stopped midway never
  // gets there and stays not done.
  bool done = false;
  bool faulted = false;
  std::string error;
  std::exception_ptr exception;
  // Stays 0 during the first step, and for good if the task ends in it.
  uint64_t fiber = 0;
};
template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> result;
};
template <>
struct TaskState<void> : TaskStateBase {};

/// Registers a task's frame with the current world and runs its first step.
void StartTaskFiber(std::coroutine_handle<> h, TaskStateBase* state, Fiber*& fiberOut);
void TaskFailed(TaskStateBase& state, std::exception_ptr e);
bool AwaitFiber(uint64_t fiber);

template <class T, class Derived>
struct TaskPromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
  Fiber* fiber = nullptr;
  struct Starter {
    bool await_ready() const noexcept { return false; }
    // The coroutine already counts as suspended here, so the scheduler may resume it from inside
    // this call.
    void await_suspend(std::coroutine_handle<Derived> h) {
      StartTaskFiber(h, h.promise().state.get(), h.promise().fiber);
    }
    void await_resume() const noexcept {}
  };
  Starter initial_suspend() noexcept { return {}; }
  // Suspending at the end keeps the frame alive for Collect to destroy. The flag is set before Run
  // sees the coroutine as done, so resumed waiters find the state complete.
  struct Finisher {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Derived> h) noexcept { h.promise().state->done = true; }
    void await_resume() const noexcept {}
  };
  Finisher final_suspend() noexcept { return {}; }
  void unhandled_exception() { TaskFailed(*state, std::current_exception()); }
};
}  // namespace detail

template <class T = void>
class Task {
 public:
  struct promise_type : detail::TaskPromiseBase<T, promise_type> {
    Task get_return_object() { return Task(this->state); }
    template <class U>
    void return_value(U&& v) {
      this->state->result.emplace(std::forward<U>(v));
    }
  };

  // A default task has no state: it is never completed, and awaiting it yields a default value at
  // once. Destroying a Task drops its share of the state and does not stop the coroutine.
  Task() = default;
  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return state_ && state_->faulted; }
  bool IsCompletedSuccessfully() const { return IsCompleted() && !IsFaulted(); }
  // Needs a task with state, so check valid() first on one that may be default-made.
  const std::string& Error() const { return state_->error; }
  /// The result; a default value when the task failed or has not ended.
  T Result() const { return state_ && state_->result ? *state_->result : T{}; }
  RoutineHandle Handle() const { return {state_ ? state_->fiber : 0}; }
  bool valid() const { return static_cast<bool>(state_); }

  struct Awaiter {
    std::shared_ptr<detail::TaskState<T>> state;
    bool await_ready() const noexcept { return !state || state->done; }
    bool await_suspend(std::coroutine_handle<>) { return detail::AwaitFiber(state->fiber); }
    T await_resume() const {
      // The exception stays in the state, so every await of a failed task throws it again. A task
      // stopped before its end has neither exception nor result and yields a default value.
      if (state && state->exception) std::rethrow_exception(state->exception);
      return state && state->result ? *state->result : T{};
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::TaskState<T>> state_;
};

// A separate version is needed because a promise may not declare both return_value and
// return_void, and there is no value to store or copy.
template <>
class Task<void> {
 public:
  struct promise_type : detail::TaskPromiseBase<void, promise_type> {
    Task get_return_object() { return Task(this->state); }
    void return_void() {}
  };

  Task() = default;
  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return state_ && state_->faulted; }
  bool IsCompletedSuccessfully() const { return IsCompleted() && !IsFaulted(); }
  const std::string& Error() const { return state_->error; }
  RoutineHandle Handle() const { return {state_ ? state_->fiber : 0}; }
  bool valid() const { return static_cast<bool>(state_); }

  struct Awaiter {
    std::shared_ptr<detail::TaskState<void>> state;
    bool await_ready() const noexcept { return !state || state->done; }
    bool await_suspend(std::coroutine_handle<>) { return detail::AwaitFiber(state->fiber); }
    void await_resume() const {
      if (state && state->exception) std::rethrow_exception(state->exception);
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  explicit Task(std::shared_ptr<detail::TaskState<void>> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::TaskState<void>> state_;
};

}  // namespace Engine
