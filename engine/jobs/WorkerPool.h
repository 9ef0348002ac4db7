#pragma once
// A small pool of worker threads. Work items must not touch engine objects: they take copied
// data and hand results back through a MainThreadQueue. Destruction waits for queued work.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class WorkerPool {
 public:
  /// `threads` 0 picks a small default from the hardware (at least 1, at most 4).
  explicit WorkerPool(size_t threads = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `work` for a worker thread. Exceptions it throws are kept and logged later on the
  /// calling thread (the log is not for workers): by WaitIdle, ParallelFor or FlushErrors.
  void Submit(std::function<void()> work);
  /// Runs fn(i) for i in [0, count) on the workers and the calling thread; returns when all ran.
  void ParallelFor(size_t count, const std::function<void(size_t)>& fn);
  /// Blocks until every queued item has finished, then logs their failures.
  void WaitIdle();
  /// Logs the failures of finished items; call from the main thread.
  void FlushErrors();
  size_t ThreadCount() const { return threads_.size(); }

 private:
  void Run();
  void Execute(const std::function<void()>& work);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  size_t busy_ = 0;
  bool stopping_ = false;
  std::vector<std::string> errors_;
  std::vector<std::thread> threads_;
};

}  // namespace Engine
