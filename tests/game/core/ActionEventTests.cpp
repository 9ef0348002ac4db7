/*
 * Checks how event handlers behave when their listener list changes while a call is running.
 * Recorder listeners write their names to a log and can run an extra step from inside the call,
 * where they remove or add listeners or throw. The log then shows who ran and in what order.
 * Copies and views of one handler are also checked to act on a single list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/types/ActionEventHandler.h"

using Core::Types::ActionEvent;
using Core::Types::ActionEventHandler;

namespace {
struct Recorder {
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> extra;
  void Call() {
    log->push_back(name);
    if (extra) extra();
  }
  void CallWith(int v) {
    log->push_back(name + std::to_string(v));
    if (extra) extra();
  }
};
}  // namespace

// A removes itself during the first call. Without a parameter this costs B its turn, so the calls
// log A, C and then B, C. With one argument B still runs: A1, B1, C1, then B2, C2.
TEST(ActionEventHandler, SelfRemovalSkipsTheNextOnlyInTheParameterlessForm) {
  for (bool oneArg : {false, true}) {
    std::vector<std::string> log;
    Recorder a{&log, "A", {}}, b{&log, "B", {}}, c{&log, "C", {}};
    ActionEventHandler<> h0;
    ActionEventHandler<int> h1;
    if (oneArg) {
      a.extra = [&] { h1.RemoveListener({&a, &Recorder::CallWith}); };
      for (auto* r : {&a, &b, &c}) h1.AddListener({r, &Recorder::CallWith});
      h1.Invoke(1);
      h1.Invoke(2);
      EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "C1", "B2", "C2"}));
    } else {
      a.extra = [&] { h0.RemoveListener({&a, &Recorder::Call}); };
      for (auto* r : {&a, &b, &c}) h0.AddListener({r, &Recorder::Call});
      h0.Invoke();
      h0.Invoke();
      EXPECT_EQ(log, (std::vector<std::string>{"A", "C", "B", "C"}));
    }
  }
}

TEST(ActionEventHandler, AddedDuringCallRunsInThatCallAndRemovedBeforeTurnIsSkipped) {
  std::vector<std::string> log;
  ActionEventHandler<> h;
  Recorder a{&log, "A", {}}, b{&log, "B", {}}, late{&log, "Late", {}};
  // Runs inside A's turn, so B leaves before it is reached and Late joins at the end of a list
  // still being walked.
  a.extra = [&] {
    h.RemoveListener({&b, &Recorder::Call});
    h.AddListener({&late, &Recorder::Call});
  };
  h.AddListener({&a, &Recorder::Call});
  h.AddListener({&b, &Recorder::Call});
  h.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "Late"}));
  log.clear();
  // Without the extra step the second call shows the list as the first one left it.
  a.extra = nullptr;
  h.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "Late"}));
}

TEST(ActionEventHandler, RemoveTakesLaterDuplicateAndCopiesAndViewsShareTheList) {
  std::vector<std::string> log;
  Recorder a{&log, "A", {}}, b{&log, "B", {}};
  ActionEventHandler<> h(4);
  h.AddListener({&a, &Recorder::Call});
  h.AddListener({&b, &Recorder::Call});
  // The list is now A, B, A. Removing A drops the last entry, so A still runs before B; dropping
  // the first would give B, A.
  h.AddListener({&a, &Recorder::Call});
  h.RemoveListener({&a, &Recorder::Call});
  h.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));

  ActionEventHandler<> copy = h;
  ActionEvent<> view = h;
  Recorder v{&log, "V", {}};
  view += Engine::Callback<>(&v, &Recorder::Call);
  EXPECT_EQ(h.ListenerCount(), 3);
  log.clear();
  copy.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "V"}));
  // Taking B away through h is seen by the view, which is left with A and V.
  h = h - Engine::Callback<>(&b, &Recorder::Call);
  EXPECT_EQ(view.ListenerCount(), 2);
  view.RemoveAllListeners();
  EXPECT_EQ(copy.ListenerCount(), 0);
}

TEST(ActionEventHandler, ListenerErrorEndsTheCallAndLeavesTheHandlerUsable) {
  std::vector<std::string> log;
  ActionEventHandler<> h;
  Recorder a{&log, "A", {}}, b{&log, "B", {}};
  a.extra = [] { throw std::runtime_error("boom"); };
  h.AddListener({&a, &Recorder::Call});
  h.AddListener({&b, &Recorder::Call});
  // The error reaches the caller, and B loses its turn in this call but keeps its place in the
  // list.
  EXPECT_THROW(h.Invoke(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  a.extra = nullptr;
  h.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "B"}));
}
