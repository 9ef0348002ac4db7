/*
 * Runs queued closures on a fixed set of threads. One mutex guards the queue, the busy count, the
 * stop flag and the error list; Execute stores a failure as text, and FlushErrors later logs it on
 * its caller's thread. ParallelFor keeps counters of its own, so it waits for its items and not
 * for the whole queue.
 */
#include "engine/jobs/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/core/Log.h"

namespace Engine {

WorkerPool::WorkerPool(size_t threads) {
  if (threads == 0) {
    size_t hw = std::thread::hardware_concurrency();
    // Leaves one hardware thread free: 4 reported gives 3, 16 gives 15 cut to 4, and 0 or 1 gives
    // 1.
    threads = std::clamp<size_t>(hw > 1 ? hw - 1 : 1, 1, 4);
  }
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void()> work) {
  if (!work) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void WorkerPool::Execute(const std::function<void()>& work) {
  std::string failure;
  try {
    work();
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  std::lock_guard lock(mutex_);
  errors_.push_back(std::move(failure));
}

void WorkerPool::FlushErrors() {
  std::vector<std::string> errors;
  {
    std::lock_guard lock(mutex_);
    errors.swap(errors_);
  }
  for (auto& e : errors) Log::Error("Worker task failed: {}", e);
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      // Drain what is queued even when stopping, so nobody waits on lost work.
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
      // Counted under the same lock as the pop, or WaitIdle could see an empty queue while this
      // item is still to run.
      ++busy_;
    }
    Execute(work);
    {
      std::lock_guard lock(mutex_);
      --busy_;
      if (busy_ == 0 && queue_.empty()) idle_.notify_all();
    }
  }
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return busy_ == 0 && queue_.empty(); });
  lock.unlock();
  FlushErrors();
}

void WorkerPool::ParallelFor(size_t count, const std::function<void(size_t)>& fn) {
  if (count == 0) return;
  // Items are claimed from a shared counter; the caller works too, so this never deadlocks
  // even when every worker is busy with something else.
  struct Shared {
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex m;
    std::condition_variable cv;
  };
  auto shared = std::make_shared<Shared>();
  // A helper may start after the caller has returned. It then draws an index of at least count and
  // leaves without touching fn, which is held by reference; the counters survive through the
  // shared pointer.
  auto drain = [this, shared, count, &fn] {
    size_t i;
    while ((i = shared->next.fetch_add(1)) < count) {
      Execute([&] { fn(i); });
      if (shared->done.fetch_add(1) + 1 == count) {
        // Without the lock the signal could fall between the caller's test of done and its sleep,
        // and be lost.
        std::lock_guard lock(shared->m);
        shared->cv.notify_all();
      }
    }
  };
  // The caller takes a share too, so 3 items need at most 2 helpers.
  size_t helpers = std::min(threads_.size(), count - 1);
  for (size_t h = 0; h < helpers; ++h) Submit(drain);
  drain();
  std::unique_lock lock(shared->m);
  shared->cv.wait(lock, [&] { return shared->done.load() == count; });
  lock.unlock();
  FlushErrors();
}

}  // namespace Engine
