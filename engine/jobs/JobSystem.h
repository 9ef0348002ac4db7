#pragma once
// The world's worker pool and its main-thread continuation queue, drained once per frame at
// the start of the frame. Found or made with JobSystem::Of(world).
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/jobs/MainThreadQueue.h"
#include "engine/jobs/WorkerPool.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class World;

class JobSystem : public WorldSystem {
 public:
  explicit JobSystem(size_t threads = 0) : pool_(threads) {}
  ~JobSystem() override;

  static JobSystem& Of(World& world);

  WorkerPool& pool() { return pool_; }
  MainThreadQueue& mainThread() { return queue_; }

  /// Runs `work` on a worker, then `done(result)` on the main thread in a later frame's drain.
  /// `work` must only use data it owns (captured by value).
  template <class Work, class Done>
  void Run(Work work, Done done) {
    using R = std::invoke_result_t<Work>;
    auto* queue = &queue_;
    if constexpr (std::is_void_v<R>) {
      pool_.Submit([work = std::move(work), done = std::move(done), queue]() mutable {
        work();
        queue->Post(std::move(done));
      });
    } else {
      pool_.Submit([work = std::move(work), done = std::move(done), queue]() mutable {
        auto result = std::make_shared<R>(work());
        queue->Post([done = std::move(done), result]() mutable { done(std::move(*result)); });
      });
    }
  }

  /// Runs `work` on a worker, then `done(result)` on the main thread at the start of the next
  /// frame, in the order of the calls. That frame waits for `work` if it has not finished: work
  /// whose result moves things lands on a fixed frame, so a seed plays the same game every time.
  template <class Work, class Done>
  void RunForNextFrame(Work work, Done done) {
    using R = std::invoke_result_t<Work>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
    auto result = std::make_shared<std::future<R>>(task->get_future());
    pool_.Submit([task] { (*task)(); });
    nextFrame_.push_back([result, done = std::move(done)]() mutable {
      if constexpr (std::is_void_v<R>) {
        result->get();
        done();
      } else {
        done(result->get());
      }
    });
  }

  void EarlyUpdate(World&) override;
  int Order() const override { return -100; }

 private:
  MainThreadQueue queue_;  // declared first so it outlives the workers
  std::vector<std::function<void()>> nextFrame_;
  WorkerPool pool_;
};

}  // namespace Engine
