#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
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

// Next-frame work lands at the start of the very next frame, in the order it was started, however
// the workers were scheduled; a failed one is logged and the others still land.
TEST(Jobs, NextFrameResultsLandAtTheNextFrameInTheOrderStarted) {
  TestWorld tw;
  auto& jobs = JobSystem::Of(tw.world());
  std::vector<int> landed;
  Log::Clear();
  for (int i = 0; i < 6; ++i)
    jobs.RunForNextFrame(
        [i] {
          if (i == 3) throw std::runtime_error("no result");
          return i * 10;
        },
        [&](int r) { landed.push_back(r); });
  EXPECT_TRUE(landed.empty()) << "nothing lands in the frame that started it";
  tw.Step(1);
  EXPECT_EQ(landed, (std::vector<int>{0, 10, 20, 40, 50}));
  EXPECT_TRUE(Log::Contains("Main-thread continuation failed: no result"));
  tw.Step(1);
  EXPECT_EQ(landed.size(), 5u) << "each lands once";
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
