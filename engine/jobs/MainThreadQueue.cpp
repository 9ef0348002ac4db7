/*
 * Passes closures between threads: Post appends under the mutex, and Drain runs them on its
 * caller's thread.
 */
#include "engine/jobs/MainThreadQueue.h"

#include <exception>

#include "engine/core/Log.h"

namespace Engine {

void MainThreadQueue::Post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(fn));
}

size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // The batch runs with the mutex free, so a continuation that calls Post doesn't deadlock.
    batch.swap(items_);
  }
  for (auto& fn : batch) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error("Main-thread continuation failed: {}", e.what());
    }
  }
  return batch.size();
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace Engine
