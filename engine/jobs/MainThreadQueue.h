#pragma once
// Continuations posted from any thread and run on the main thread when drained (once per frame
// by the JobSystem). Items posted while draining run in the next drain.
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue {
 public:
  /// Thread-safe.
  void Post(std::function<void()> fn);
  /// Runs what was posted before this call; main thread only. Returns how many ran.
  size_t Drain();
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> items_;
};

}  // namespace Engine
