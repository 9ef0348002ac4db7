/*
 * Exercises the small value types of game/core/types one at a time: pointers with a fallback,
 * lazily cached values, routers, weighted random choice, indexed lists, pools and owned listeners.
 * Each test builds its own objects. The tests that count or search log messages clear the log
 * first, so that earlier messages cannot satisfy them. The last test takes the asset path instead:
 * it writes a router as JSON into a temporary folder, makes that folder the asset root, and loads
 * the router from there.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/testing/TestWorld.h"
#include "game/core/types/CashedValue.h"
#include "game/core/types/ListExtensions.h"
#include "game/core/types/ObjList.h"
#include "game/core/types/Pointer.h"
#include "game/core/types/Pool.h"
#include "game/core/types/RandomAction.h"
#include "game/core/types/Router.h"
#include "tests/game/core/TempAssets.h"

using Engine::Log;
using Engine::Vector3;
using Engine::Testing::TestWorld;

TEST(Pointer, FollowsTargetHoldsFallbackAndNeverCallsFunctionOnNothing) {
  TestWorld tw;
  auto* t = tw.Create("target")->transform();
  auto position = [](Engine::Transform* tr) { return tr->position(); };
  // Built before the target moves, so the check below holds only if Value runs the function at the
  // time of reading instead of keeping the position from construction.
  Core::Pointer<Engine::Transform, Vector3> follow(t, position);
  t->SetPosition({3, 0, 1});
  EXPECT_EQ(follow.Value(), Vector3(3, 0, 1));

  Core::Pointer<Engine::Transform, Vector3> fixed = Vector3(1, 2, 3);
  EXPECT_TRUE(fixed.isFake);
  EXPECT_EQ(static_cast<Vector3>(fixed), Vector3(1, 2, 3));

  // Counts how often the function runs. It dereferences its argument, so both null pointers below
  // must yield their fallback without calling it, and the count stays 0.
  int calls = 0;
  auto counting = [&](Engine::Transform* tr) {
    ++calls;
    return tr->position();
  };
  Core::Pointer<Engine::Transform, Vector3> none(nullptr, counting);
  EXPECT_TRUE(none.isFake);
  EXPECT_EQ(none.Value(), Vector3());
  Core::Pointer<Engine::Transform, Vector3> withFallback(nullptr, counting, Vector3(9, 9, 9));
  EXPECT_EQ(withFallback.Value(), Vector3(9, 9, 9));
  EXPECT_EQ(calls, 0);

  Core::Pointer<Engine::Transform, Vector3> lost(t, position, Vector3(7, 7, 7));
  tw->DestroyImmediate(t->gameObject());
  EXPECT_EQ(lost.Value(), Vector3(7, 7, 7));  // a destroyed target reads as none
}

TEST(CashedValue, ComputesLazilyOncePerDirtyEventAndUnsubscribesWithItsOwner) {
  Core::Types::ActionEventHandler<> dirty;
  int refreshes = 0;
  {
    // Each refresh returns ten times its own number, so a value tells which computation made it:
    // 10 is the first, 20 the second. The two reads before Invoke leave refreshes at 1.
    Core::CashedValue<int> cached([&] { return ++refreshes * 10; }, dirty);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(cached.Value(), 10);
    EXPECT_EQ(static_cast<int>(cached), 10);
    EXPECT_EQ(refreshes, 1);
    dirty.Invoke();
    EXPECT_EQ(cached.Value(), 20);
    EXPECT_EQ(dirty.ListenerCount(), 1);
  }
  // Leaving the block destroyed the cached value. If its listener were still registered, the next
  // Invoke would call into a dead object.
  EXPECT_EQ(dirty.ListenerCount(), 0);
  dirty.Invoke();  // nothing left to call into
  Core::RefValue<int> box;
  box.Value = 4;
  EXPECT_EQ(static_cast<int>(box), 4);
}

TEST(Router, RoutesRandomlyKeepsFirstRouteAndPassesUnroutedThrough) {
  TestWorld tw;
  Log::Clear();
  Core::Router<std::string> router;
  router.SetName("effects");
  // Source a appears in both pairs. The first pair wins, so a goes to x or y, and z is reported
  // and never returned.
  router.editorPairs = {{{"a", "b"}, {"x", "y"}}, {{"a"}, {"z"}}};
  std::map<std::string, int> seen;
  for (int i = 0; i < 200; ++i) seen[router.Get(std::string("a"))]++;
  // Exactly one report after 200 calls also shows that the routes are not worked out again on
  // every Get.
  EXPECT_EQ(Log::Count("Multiple routes from same object! Router effects, from a to [z], already is [x, y]"), 1u);
  EXPECT_EQ(seen.count("z"), 0u);
  EXPECT_GT(seen["x"], 0);
  EXPECT_GT(seen["y"], 0);
  EXPECT_EQ(router.Get(std::string("c")), "c");
  // The static form accepts a null router and hands the key back, just as an instance does for a
  // key without a route.
  EXPECT_EQ(Core::Router<std::string>::Get(nullptr, "a"), "a");
  router.TestQuality();
  // The second pair's source a is routed by the first pair, so its checks report it.
  EXPECT_TRUE(Log::Contains("Test Quality of effects\nInvalid result from get! a => "));
  EXPECT_FALSE(Log::Contains("Invalid result from get! b => "));
  EXPECT_FALSE(Log::Contains("Failed 'default' test!"));
  EXPECT_TRUE(Log::Contains("=====END====="));
  router.TestComparePerformance();
  EXPECT_TRUE(Log::Contains("Test performance of effects with repeats 10000\nInit took "));
}

TEST(RandomAction, PicksByChancePointsAndEmptyYieldsNothing) {
  TestWorld tw;
  Core::RandomAction<std::string> empty;
  EXPECT_EQ(empty.GetAction(), "");
  Core::RandomAction<std::string> one;
  one.AddAction("only", 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(one.GetAction(), "only");

  Core::RandomAction<std::string> table;
  // Points 3, 0, 5, 2 and 0 add up to 10, giving chances of 0.3, 0.5 and 0.2. The zero entries
  // stand in the middle and at the very end, where an off-by-one in the draw could pick them.
  table.AddAction("a", 3);
  table.AddAction("never", 0);
  table.AddAction("b", 5);
  table.AddAction("c", 2);
  table.AddAction("lastZero", 0);
  EXPECT_EQ(table.total, 10);
  std::map<std::string, int> counts;
  for (int i = 0; i < 5000; ++i) counts[table.GetAction()]++;
  EXPECT_EQ(counts.count("never") + counts.count("lastZero"), 0u);
  // With 5000 draws the standard deviation of a share is at most about 0.007, so a tolerance of
  // 0.04 is more than five deviations and random failures are very unlikely.
  EXPECT_NEAR(counts["a"] / 5000.0, 0.3, 0.04);
  EXPECT_NEAR(counts["b"] / 5000.0, 0.5, 0.04);
  EXPECT_NEAR(counts["c"] / 5000.0, 0.2, 0.04);
}

TEST(ObjListAndResize, IndexReadAndResizeTable) {
  Core::ObjList<int> list;
  list.objs = {4, 5};
  EXPECT_EQ(list[1], 5);
  Log::Clear();
  // One past the end and a negative index both return the default value and log an error with the
  // index.
  EXPECT_EQ(list[2], 0);
  EXPECT_EQ(list[-1], 0);
  EXPECT_TRUE(Log::Contains(Engine::LogLevel::Error, "Wrong objID: 2"));
  EXPECT_TRUE(Log::Contains("Wrong objID: -1"));

  struct Case {
    int size;
    std::vector<int> expected;
  } cases[] = {{1, {1}}, {5, {1, 2, 3, 0, 0}}, {3, {1, 2, 3}}, {0, {}}};
  // Starting from three elements, size 1 cuts the tail, 5 pads with two zeros, 3 changes nothing
  // and 0 empties the list.
  for (auto& c : cases) {
    std::vector<int> v{1, 2, 3};
    ListExtensions::Resize(v, c.size, 0);
    EXPECT_EQ(v, c.expected) << c.size;
  }
}

TEST(PlainPool, MakesOnDemandReusesLongestFreeFirstAndDisposesOnce) {
  int made = 0, restored = 0;
  // The factory numbers its objects in order of creation, so WrappedObject tells which object a
  // handle holds.
  Core::Types::Pool<int> pool([&] { return ++made; }, [&](int&) { ++restored; }, 16);
  EXPECT_EQ(made, 0);
  auto first = pool.GetItem();
  auto second = pool.GetItem();
  EXPECT_EQ(made, 2);
  EXPECT_EQ(first->WrappedObject, 1);
  first->Dispose();
  first->Dispose();  // a second disposal does not free the object twice
  second.reset();    // letting a handle go disposes it
  EXPECT_EQ(restored, 2);
  EXPECT_EQ(pool.FreeCount(), 2);
  // Object 1 was freed before object 2, so it has been free longest and comes back first; made
  // stays at 2 because nothing new is needed.
  auto again = pool.GetItem();
  EXPECT_EQ(again->WrappedObject, 1);
  EXPECT_EQ(made, 2);

  // Declared outside the block so that the pool is destroyed while this handle still holds one of
  // its objects.
  std::unique_ptr<Core::Types::PoolItem<int>> outlives;
  {
    Core::Types::Pool<int> shortLived([] { return 7; }, nullptr);
    outlives = shortLived.GetItem();
  }
  outlives.reset();  // the pool is gone; disposal is harmless
}

TEST(ListenerHolder, CreateOnceAndDisposeClears) {
  struct Disposable {
    int* disposed;
    Disposable() : disposed(nullptr) {}
    void Dispose() {
      if (disposed) ++*disposed;
    }
  };
  int disposed = 0;
  std::unique_ptr<Disposable> holder;
  Helpers::Listener::Create(holder);
  auto* made = holder.get();
  // The holder is already filled, so this call must leave the object in place; the pointer
  // comparison would show a replacement.
  Helpers::Listener::Create(holder);
  EXPECT_EQ(holder.get(), made);
  holder->disposed = &disposed;
  Helpers::Listener::Dispose(holder);
  EXPECT_EQ(disposed, 1);
  EXPECT_EQ(holder, nullptr);
  // The holder is empty by now, and disposing it again must do nothing.
  Helpers::Listener::Dispose(holder);
}

namespace {
// A concrete router type registered under a name, which the "type" entry of the JSON below refers
// to.
struct NameRouter : Core::Router<std::string> {};
ENGINE_REGISTER_CLASS(NameRouter, "Testing.NameRouter");
}  // namespace

TEST(Router, RoutesAreReadFromItsDataFile) {
  TestWorld tw;
  CoreTesting::TempAssets files;
  files.Write("routers/Sparks.json", R"({"type": "Testing.NameRouter", "name": "Sparks",
    "editorPairs": [{"From": ["hit", "slash"], "To": ["hitBlue"]}, {"From": ["dust"], "To": ["smoke", "ash"]}]})");
  // Has to come before Load, whose path is relative to the asset root.
  files.Use(tw.world());
  auto router = Engine::AssetDatabase::Of(tw.world()).Load<NameRouter>("routers/Sparks.json");
  ASSERT_TRUE(router);
  EXPECT_EQ(router->name(), "Sparks");
  ASSERT_EQ(router->editorPairs.size(), 2u);
  EXPECT_EQ(router->editorPairs[1].To, (std::vector<std::string>{"smoke", "ash"}));
  EXPECT_EQ(router->Get(std::string("slash")), "hitBlue");
  const std::string dust = router->Get(std::string("dust"));
  EXPECT_TRUE(dust == "smoke" || dust == "ash") << dust;
  EXPECT_EQ(router->Get(std::string("spark")), "spark");
}
