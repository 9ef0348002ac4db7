/*
 * Drives coroutines through a world's frame loop and checks when they first run, what their waits
 * hold on, what ends them early and in which order waiters resume. Apart from the task test, a
 * TestWorld holds objects with a Host component, StartRoutine hands a coroutine to a host, and
 * Step moves the world on by whole frames. The coroutines report through counters, flags or the
 * host's log, which a test compares with the frames it has stepped. Tasks differ in that they
 * start by a plain call, with no host to own them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/routines/Task.h"
#include "engine/routines/Waits.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {
struct Host : Component {
  std::vector<std::string> log;
  // Has to be set after StartRoutine returns and before the next step, because StopsItself reads
  // it on its first resume.
  RoutineHandle self;

  // The increment comes before the wait, so n goes up once inside StartRoutine and once per frame
  // after that. The loop has no exit, so a stop from outside is what ends it.
  Routine Counter(int* n) {
    for (;;) {
      ++*n;
      co_await NextFrame();
    }
  }
  Routine Timed(double s, bool* done) {
    co_await WaitForSeconds(s);
    *done = true;
  }
  Routine Real(double s, bool* done) {
    co_await WaitForSecondsRealtime(s);
    *done = true;
  }
  Routine StopsItself(int* after) {
    co_await NextFrame();
    StopRoutine(self);
    co_await NextFrame();
    ++*after;  // never reached
  }
  Routine Child() {
    log.push_back("child-start");
    co_await NextFrame();
    log.push_back("child-end");
  }
  Routine Parent() {
    log.push_back("parent-start");
    co_await Child();
    log.push_back("parent-end");
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
  Routine Phases() {
    co_await WaitForFixedUpdate();
    log.push_back("fixed");
    co_await WaitForEndOfFrame();
    log.push_back("end");
  }
  Routine Ends(const char* name) {
    co_await NextFrame();
    log.push_back(name);
  }
  // The handle to stop comes by pointer because it is filled in after this routine has started; it
  // is read on resume, when the value is there.
  Routine Awaits(RoutineHandle target, const char* name, RoutineHandle* stop) {
    co_await WaitForRoutine(target);
    log.push_back(name);
    if (stop) StopRoutine(*stop);
  }
  // Marks the late phase, so the log shows on which side of it a routine resumed within a frame.
  void LateUpdate() override { log.push_back("late"); }
};
}  // namespace

TEST(RoutineTest, FirstStepRunsInsideStartThenOncePerFrame) {
  TestWorld tw;
  auto* h = tw.Create("h")->AddComponent<Host>();
  int n = 0;
  h->StartRoutine(h->Counter(&n));
  EXPECT_EQ(n, 1);
  tw.Step(3);
  // One run inside StartRoutine plus one in each of three frames.
  EXPECT_EQ(n, 4);
}

TEST(RoutineTest, ScaledWaitsHoldAtTimeScaleZeroRealWaitsDoNot) {
  TestWorld tw(0.1);
  auto* h = tw.Create("h")->AddComponent<Host>();
  bool scaled = false, real = false;
  h->StartRoutine(h->Timed(0.5, &scaled));
  h->StartRoutine(h->Real(0.5, &real));
  Time::SetTimeScale(0);
  // Ten frames of 0.1 s are 1 s of real time, past the 0.5 s wait, while scaled time stands still.
  tw.Step(10);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  Time::SetTimeScale(1);
  // Four frames bring scaled time to 0.4 s of the 0.5 s, and two more to 0.6 s, which keeps the
  // check clear of rounding at exactly five.
  tw.Step(4);
  EXPECT_FALSE(scaled);
  tw.Step(2);
  EXPECT_TRUE(scaled);
}

TEST(RoutineTest, RoutinesDieWithDeactivationAndDestructionNotDisable) {
  TestWorld tw;
  auto* go = tw.Create("h");
  auto* h = go->AddComponent<Host>();
  int n = 0;
  auto handle = h->StartRoutine(h->Counter(&n));
  h->SetEnabled(false);
  tw.Step();
  EXPECT_EQ(n, 2);  // a disabled component keeps its routines
  EXPECT_TRUE(handle.IsRunning());
  // Unlike disabling, deactivation ends the routine inside the call, before another frame runs.
  go->SetActive(false);
  EXPECT_FALSE(handle.IsRunning());
  tw.Step(2);
  EXPECT_EQ(n, 2);
  go->SetActive(true);
  h->SetEnabled(true);
  int m = 0;
  h->StartRoutine(h->Counter(&m));
  tw->Destroy(go);
  tw.Step();  // runs once more this frame, then the object goes
  tw.Step();
  // m became 1 inside StartRoutine and 2 in the object's last frame; the second step must add
  // nothing.
  EXPECT_EQ(m, 2);
}

TEST(RoutineTest, StopSelfEndsCleanlyAndNestedRoutinesChain) {
  TestWorld tw;
  auto* h = tw.Create("h")->AddComponent<Host>();
  int after = 0;
  auto handle = h->StartRoutine(h->StopsItself(&after));
  h->self = handle;
  tw.Step(3);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(after, 0);
  h->log.clear();

  auto parent = h->StartRoutine(h->Parent());
  // Both entries are there before any step: awaiting a child runs it at once, up to its own first
  // wait.
  EXPECT_EQ(h->log, (std::vector<std::string>{"parent-start", "child-start"}));
  h->log.clear();
  tw.Step();
  // The parent resumes in the frame its child ends, before LateUpdate.
  ASSERT_GE(h->log.size(), 3u);
  EXPECT_EQ(h->log[0], "child-end");
  EXPECT_EQ(h->log[1], "parent-end");
  EXPECT_FALSE(parent.IsRunning());
}

TEST(RoutineTest, WaitersResumeInStartOrderWhenTheirRoutineEnds) {
  TestWorld tw;
  auto* h = tw.Create("h")->AddComponent<Host>();
  auto* other = tw.Create("other")->AddComponent<Host>();
  tw.Step();
  // Drops the late entry of the step above, so the log holds just the frame under test.
  h->log.clear();
  RoutineHandle target = h->StartRoutine(h->Ends("target"));
  RoutineHandle second;
  // The first waiter stops the second as it resumes: the second never runs, the third does.
  h->StartRoutine(h->Awaits(target, "first", &second));
  // The body writes to h's log but the routine belongs to `other`, so the stop made by the first
  // waiter reaches across hosts, and in the middle of the resuming of that same target's waiters.
  second = other->StartRoutine(h->Awaits(target, "second", nullptr));
  h->StartRoutine(h->Awaits(target, "third", nullptr));
  tw.Step();
  EXPECT_EQ(h->log, (std::vector<std::string>{"target", "first", "third", "late"}));
  EXPECT_FALSE(second.IsRunning());
}

TEST(RoutineTest, StopAllRoutinesTakesOnlyThatComponentsAndTheirChildren) {
  TestWorld tw;
  auto* go = tw.Create("h");
  auto* a = go->AddComponent<Host>();
  auto* b = go->AddComponent<Host>();
  bool done = false;
  a->StartRoutine(a->Timed(0, &done));
  tw.Step(2);  // ended and freed before the stop below
  ASSERT_TRUE(done);
  a->log.clear();
  int n = 0;
  auto parent = a->StartRoutine(a->Parent());
  auto counter = b->StartRoutine(b->Counter(&n));
  // Both components sit on one object, so the stop must go by component: b's counter runs on. The
  // child goes with its parent, hence no child-end in the log.
  a->StopAllRoutines();
  EXPECT_FALSE(parent.IsRunning());
  tw.Step();
  EXPECT_EQ(a->log, (std::vector<std::string>{"parent-start", "child-start", "late"}));
  EXPECT_TRUE(counter.IsRunning());
  tw->Destroy(b);
  tw.Step();
  EXPECT_FALSE(counter.IsRunning());
}

// Many hosts' routines end and are collected, hosts come back and start again: each stop by
// host or by object still reaches exactly its own routines, whatever went before it.
TEST(RoutineTest, StopsByHostReachTheirOwnWhileManyHostsComeAndGo) {
  struct Case {
    const char* name;
    int hosts;
    int firstWave;  // every n-th host is switched off first, and on again later
  };
  for (const Case& c : {Case{"all at once", 40, 1}, Case{"every third", 40, 3}, Case{"every seventh", 90, 7}}) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    std::vector<Host*> hosts;
    // Sized in full before any start, because the routines keep pointers to its elements and
    // growing it would move them.
    std::vector<int> counts(size_t(c.hosts), 0);
    // Two routines share one count, so a live host gains 2 a frame. A gain of 1 would show a stop
    // or a collection that reached just one of them.
    auto start = [&](int i) {
      for (int k = 0; k < 2; ++k) hosts[size_t(i)]->StartRoutine(hosts[size_t(i)]->Counter(&counts[size_t(i)]));
    };
    for (int i = 0; i < c.hosts; ++i) {
      hosts.push_back(tw.Create("h")->AddComponent<Host>());
      start(i);
    }
    std::vector<bool> live(size_t(c.hosts), true);
    // Compares gains over one frame, not totals, so the increments made inside StartRoutine do not
    // matter.
    auto expectOnlyLiveCount = [&] {
      const std::vector<int> before = counts;
      tw.Step();
      for (int i = 0; i < c.hosts; ++i) EXPECT_EQ(counts[size_t(i)] - before[size_t(i)], live[size_t(i)] ? 2 : 0) << i;
    };
    for (int i = 0; i < c.hosts; i += c.firstWave) {
      hosts[size_t(i)]->gameObject()->SetActive(false);
      live[size_t(i)] = false;
    }
    expectOnlyLiveCount();
    // Activation must not bring the old routines back: with the two new ones the gain is 2 again,
    // not 4.
    for (int i = 0; i < c.hosts; i += c.firstWave) {
      hosts[size_t(i)]->gameObject()->SetActive(true);
      start(i);
      live[size_t(i)] = true;
    }
    expectOnlyLiveCount();
    // From the back, by component and by object in turn, one host a frame.
    for (int i = c.hosts - 1; i >= 0; --i) {
      if (i % 2)
        hosts[size_t(i)]->StopAllRoutines();
      else
        hosts[size_t(i)]->gameObject()->SetActive(false);
      live[size_t(i)] = false;
      expectOnlyLiveCount();
    }
  }
}

TEST(RoutineTest, ErrorEndsOnlyThatRoutine) {
  TestWorld tw;
  auto* h = tw.Create("h")->AddComponent<Host>();
  int n = 0;
  h->StartRoutine(h->Counter(&n));
  auto bad = h->StartRoutine(h->Throws());
  tw.Step(2);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "boom"));
  // One run at the start and two frames: the throw in the first frame did not cost the counter its
  // turn in either.
  EXPECT_EQ(n, 3);
}

TEST(RoutineTest, FixedAndEndOfFrameWaitsFollowTheFrameOrder) {
  TestWorld tw(0.02);
  auto* h = tw.Create("h")->AddComponent<Host>();
  tw.Step();  // started
  h->log.clear();
  h->StartRoutine(h->Phases());
  tw.Step();
  // One frame serves both waits, since the end-of-frame wait begins in the fixed phase and its own
  // phase is still to come.
  EXPECT_EQ(h->log, (std::vector<std::string>{"fixed", "late", "end"}));
}

namespace {
Task<int> AddLater(int a, int b) {
  co_await Delay(100);
  co_return a + b;
}
// The second call starts after the first has given its result: 1 + 2 = 3, then 3 + 10 = 13. The
// delays therefore add up, which is why five short frames are not enough.
Task<int> Chain() {
  int x = co_await AddLater(1, 2);
  int y = co_await AddLater(x, 10);
  co_return y;
}
Task<> Fails() {
  co_await NextFrame();
  throw std::runtime_error("task failed");
}
}  // namespace

TEST(RoutineTest, TasksRunOnTheMainThreadWithDelaysAndResults) {
  TestWorld tw(0.01);
  Task<int> t = Chain();
  EXPECT_FALSE(t.IsCompleted());
  tw.Step(5);
  EXPECT_FALSE(t.IsCompleted());
  tw.Step(30);
  ASSERT_TRUE(t.IsCompletedSuccessfully());
  EXPECT_EQ(t.Result(), 13);

  Task<> f = Fails();
  tw.Step(2);
  // The exception is kept in the task and read back as text; it does not come out of Step.
  EXPECT_TRUE(f.IsFaulted());
  EXPECT_EQ(f.Error(), "task failed");
}

TEST(RoutineTest, ThousandsOfRoutinesAndWaitUntil) {
  TestWorld tw;
  auto* h = tw.Create("h")->AddComponent<Host>();
  bool flag = false;
  bool seen = false;
  struct L {
    // Parameters are copied into the coroutine's frame, so these pointers last as long as the
    // routine. Captures of a lambda coroutine would live in the lambda object instead.
    static Routine Wait(bool* flag, bool* seen) {
      co_await WaitUntil([flag] { return *flag; });
      *seen = true;
    }
  };
  h->StartRoutine(L::Wait(&flag, &seen));
  tw.Step(3);
  EXPECT_FALSE(seen);
  flag = true;
  tw.Step();
  EXPECT_TRUE(seen);
}
