#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>

#include "engine/jobs/JobSystem.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

TEST(Jobs, ResultsArriveOnTheMainThreadInAFrameDrain) {
  TestWorld tw;
  auto& jobs = JobSystem::Of(tw.world());
  const auto mainId = std::this_thread::get_id();
  std::vector<int> input(1000);
  std::iota(input.begin(), input.end(), 1);
  std::atomic<bool> ranOnWorker{false};
  long long got = -1;
  bool onMain = false;
  jobs.Run(
      [input, mainId, &ranOnWorker] {
        ranOnWorker = std::this_thread::get_id() != mainId;
        return std::accumulate(input.begin(), input.end(), 0LL);
      },
      [&](long long sum) {
        got = sum;
        onMain = std::this_thread::get_id() == mainId;
      });
  jobs.pool().WaitIdle();
  EXPECT_EQ(got, -1);  // nothing runs until the frame drains the queue
  tw.Step(1);
  EXPECT_EQ(got, 500500);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(ranOnWorker);
}

TEST(Jobs, ParallelForCoversEveryIndexOnceAndFailuresAreLogged) {
  WorkerPool pool(3);
  std::vector<std::atomic<int>> hits(500);
  pool.ParallelFor(hits.size(), [&](size_t i) { hits[i]++; });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  pool.ParallelFor(0, [](size_t) { FAIL(); });

  Log::Clear();
  pool.Submit([] { throw std::runtime_error("bad input"); });
  pool.WaitIdle();
  EXPECT_TRUE(Log::Contains("Worker task failed: bad input"));

  // Posted while draining: runs in the next drain.
  MainThreadQueue q;
  int order = 0;
  q.Post([&] { q.Post([&] { order = 2; }); order = 1; });
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(order, 2);
}
