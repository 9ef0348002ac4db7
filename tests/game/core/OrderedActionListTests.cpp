/*
 * Checks the order in which a list of callbacks runs and what happens when a callback changes the
 * list during the run. Calls makes named callbacks that write to one log, and the tests compare
 * that log with the expected sequence. A callback given a slot also runs the function stored
 * there, which is how registrations, removals, nested runs and exceptions happen in the middle of
 * Invoke. Callbacks registered during a run are called in a further pass of the same Invoke,
 * whereas removals take effect from the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"
#include "game/core/OrderedActionList.h"
#include "game/core/events/LifecycleEventComponents.h"

using Core::OrderedActionList;

namespace {
// Named callbacks that record their calls; each has its own identity.
struct Calls {
  std::vector<std::string> log;
  // Each callback is bound to the address of its own int. Holding the ints by pointer keeps those
  // addresses fixed while the vector grows.
  std::vector<std::unique_ptr<int>> owners;
  std::function<void()> extra[8];
  // The name is logged before the slot's function runs, so a callback that throws still leaves its
  // mark. The slot is looked up at call time, so a test may fill or clear it after making the
  // callback. The callback refers to this object, which must outlive any run of the list.
  OrderedActionList::Action Make(const std::string& name, int slot = -1) {
    owners.push_back(std::make_unique<int>(0));
    return OrderedActionList::Action::Lambda(owners.back().get(), [this, name, slot] {
      log.push_back(name);
      if (slot >= 0 && extra[slot]) extra[slot]();
    }, name);
  }
};
}  // namespace

TEST(OrderedActionList, RunsByAscendingOrderThenRegistrationOrder) {
  Calls c;
  OrderedActionList list;
  list.Register(c.Make("first100"), 100);
  list.Register(c.Make("at1"), 1);
  list.Register(c.Make("second100"), 100);
  list.Invoke();
  // Order 1 goes first although it was registered second; the two at 100 keep the order in which
  // they came.
  EXPECT_EQ(c.log, (std::vector<std::string>{"at1", "first100", "second100"}));
  EXPECT_FALSE(list.IsInvoking());
}

TEST(OrderedActionList, RegistrationsDuringRunFollowInOwnPassAndKeepTheirPlacesLater) {
  Calls c;
  OrderedActionList list;
  auto x = c.Make("X"), y = c.Make("Y");
  c.extra[0] = [&] {
    // The run is already at order 5, past both 0 and 3, so X and Y cannot be slotted in and wait
    // for the pass that follows.
    list.Register(x, 0);
    list.Register(y, 3);
  };
  list.Register(c.Make("at2"), 2);
  list.Register(c.Make("at5", 0), 5);
  list.Register(c.Make("at9"), 9);
  list.Invoke();
  EXPECT_EQ(c.log, (std::vector<std::string>{"at2", "at5", "at9", "X", "Y"}));
  c.log.clear();
  // Without this the second run would register X and Y once more.
  c.extra[0] = nullptr;
  list.Invoke();
  // Now all five are sorted together by order: 0, 2, 3, 5, 9.
  EXPECT_EQ(c.log, (std::vector<std::string>{"X", "at2", "Y", "at5", "at9"}));
}

// Registered during the run as Y (order 3) then X (order 0): the follow-up pass runs them by
// their orders, not in the order they came.
TEST(OrderedActionList, FollowUpPassRunsByOrderNotByRegistration) {
  Calls c;
  OrderedActionList list;
  auto x = c.Make("X"), y = c.Make("Y");
  c.extra[0] = [&] {
    list.Register(y, 3);
    list.Register(x, 0);
  };
  list.Register(c.Make("at5", 0), 5);
  list.Invoke();
  EXPECT_EQ(c.log, (std::vector<std::string>{"at5", "X", "Y"}));
}

TEST(OrderedActionList, RegistrationFromFollowUpPassRunsInAnotherPass) {
  Calls c;
  OrderedActionList list;
  auto deep = c.Make("deep");
  auto mid = c.Make("mid", 1);
  // An order of -5 is below all others, yet deep runs last here, because it was registered while
  // the second pass was under way.
  c.extra[1] = [&] { list.Register(deep, -5); };
  c.extra[0] = [&] { list.Register(mid, 50); };
  list.Register(c.Make("root", 0), 10);
  list.Invoke();
  EXPECT_EQ(c.log, (std::vector<std::string>{"root", "mid", "deep"}));
  // Callbacks added during the run stay registered after it, just like the root.
  EXPECT_EQ(list.Count(), 3);
}

TEST(OrderedActionList, RemovalDuringRunIsDeferredAndAnswersForExactOrder) {
  Calls c;
  OrderedActionList list;
  auto victim = c.Make("victim");
  // Both start with the opposite of the expected answer, so the checks also prove that the
  // callback ran.
  bool answer = false, wrongOrder = true;
  c.extra[0] = [&] {
    answer = list.Remove(victim, 2, false);
    // Outside a run, true as the last argument would find the victim at order 2 even when asked
    // for 7.
    wrongOrder = list.Remove(victim, 7, true);
  };
  list.Register(c.Make("remover", 0), 1);
  list.Register(victim, 2);
  list.Invoke();
  EXPECT_TRUE(answer);
  EXPECT_FALSE(wrongOrder);  // during a run only the exact order is looked at
  // The victim was removed before its turn but still runs this once; the second run shows it gone.
  EXPECT_EQ(c.log, (std::vector<std::string>{"remover", "victim"}));
  c.log.clear();
  c.extra[0] = nullptr;
  list.Invoke();
  EXPECT_EQ(c.log, (std::vector<std::string>{"remover"}));
}

TEST(OrderedActionList, RemoveOutsideRun) {
  struct Case {
    int registeredAt;
    int removeAt;
    bool tryFind;
    // With tryFind, a callback registered at 5 is removed even when asked for at 6. Without it the
    // order must match exactly.
    bool expected;
  } cases[] = {{5, 5, false, true}, {5, 6, false, false}, {5, 6, true, true}, {5, 6, true, true}};
  for (auto& k : cases) {
    Calls c;
    OrderedActionList list;
    auto a = c.Make("a");
    list.Register(a, k.registeredAt);
    EXPECT_EQ(list.Remove(a, k.removeAt, k.tryFind), k.expected);
    EXPECT_EQ(list.Count(), k.expected ? 0 : 1);
  }
  Calls c;
  OrderedActionList list;
  auto twice = c.Make("twice");
  list.Register(twice, 3);
  // The same callback at the same order is kept twice and runs twice; one Remove takes away a
  // single registration.
  list.Register(twice, 3);
  list.Invoke();
  EXPECT_EQ(c.log.size(), 2u);
  EXPECT_TRUE(list.Remove(twice, 3, false));
  c.log.clear();
  list.Invoke();
  EXPECT_EQ(c.log.size(), 1u);
}

TEST(OrderedActionList, NestedRunDoesNothingAndEmptyListStaysIdle) {
  Calls c;
  OrderedActionList list;
  // The callback starts the list that is calling it. If the inner call ran the list again, it
  // would never end.
  c.extra[0] = [&] { list.Invoke(); };
  list.Register(c.Make("once", 0), 0);
  list.Invoke();
  EXPECT_EQ(c.log, (std::vector<std::string>{"once"}));
  OrderedActionList empty;
  empty.Invoke();
  EXPECT_FALSE(empty.IsRunning());
}

TEST(OrderedActionList, CallbackErrorLeavesListAbleToRunWithQueuedChangesApplied) {
  Calls c;
  OrderedActionList list;
  auto added = c.Make("added");
  auto removed = c.Make("removed");
  c.extra[0] = [&] {
    list.Register(added, 0);
    list.Remove(removed, 9, true);
    // Thrown at order 1, so the callback at order 9 is not reached in this run.
    throw std::runtime_error("bad callback");
  };
  list.Register(c.Make("thrower", 0), 1);
  list.Register(removed, 9);
  // The error reaches the caller of Invoke, but both changes queued before the throw must still be
  // applied.
  EXPECT_THROW(list.Invoke(), std::runtime_error);
  EXPECT_FALSE(list.IsRunning());
  EXPECT_FALSE(list.IsInvoking());
  c.log.clear();
  c.extra[0] = nullptr;
  list.Invoke();
  // The new callback runs first at order 0, and the one at order 9 is gone without ever having
  // run.
  EXPECT_EQ(c.log, (std::vector<std::string>{"added", "thrower"}));
}

TEST(OrderedActionList, DumpListsOrdersAndCallbacks) {
  Calls c;
  OrderedActionList list("OnStageStart");
  list.Register(c.Make("Reset"), 80);
  list.Register(c.Make("Hide"), 1);
  list.Register(c.Make("Build"), 80);
  const std::string text = list.DumpText();
  // The dump goes by ascending order, so Hide at 1 comes before Reset although it was registered
  // later. The comparison stops at the slash, after which the target is named.
  EXPECT_EQ(text.rfind("OnStageStart(x3) order 1(x1): (Hide/", 0), 0u) << text;
  EXPECT_NE(text.find(" order 80(x2): (Reset/"), std::string::npos) << text;
  // A closing bracket directly followed by Build shows that it shares a group with Reset, after
  // it.
  EXPECT_NE(text.find(")(Build/"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

// A callback on a scene component names that component's object and class; once the object is
// gone (or for a callback on no scene object) the dump says "null", never an address.
TEST(OrderedActionList, DumpNamesTheTargetObject) {
  Engine::Testing::TestWorld tw;
  auto* camera = tw.Create("Camera")->AddComponent<BasicEvents>();
  OrderedActionList list("OnStageStart");
  list.Register(OrderedActionList::Action::Lambda(camera, [] {}, "ResetCamera"), 80);
  Calls c;
  // This callback is bound to a plain int and not to a scene object, so its target prints as null
  // from the start.
  list.Register(c.Make("Plain"), 90);
  EXPECT_EQ(list.DumpText(), "OnStageStart(x2) order 80(x1): (ResetCamera/Camera (BasicEvents)) order 90(x1): (Plain/null)\n");
  tw->Destroy(camera->gameObject());
  // The step lets the destruction take effect. The entry itself stays in the list, so the counts
  // do not change and only the target's name is lost.
  tw.Step();
  EXPECT_EQ(list.DumpText(), "OnStageStart(x2) order 80(x1): (ResetCamera/null) order 90(x1): (Plain/null)\n");
}
