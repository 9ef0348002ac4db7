/*
 * Makes forbidden calls on a world and checks that they raise an assertion with the expected text
 * and leave a harmless result behind. A table pairs each call with its message; the first test
 * runs every entry on a fresh pair of worlds while an AssertRecorder collects the failures. The
 * recorder must exist before the entry runs, since otherwise the default handler decides what
 * happens. The other tests check that permitted calls raise nothing and how the default handler
 * behaves in fatal and non-fatal builds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/testing/AssertRecorder.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/TweenSystem.h"

using namespace Engine;
using Engine::Testing::AssertRecorder;
using Engine::Testing::TestWorld;

namespace {
// A system that says when it goes.
class LateSystem : public WorldSystem {
 public:
  // Keeps a reference that the destructor writes, so the flag must outlive the world that owns the
  // system.
  explicit LateSystem(bool& gone) : gone_(gone) {}
  ~LateSystem() override { gone_ = true; }

 private:
  bool& gone_;
};
// Adds a system while its world goes, from its object's OnDestroy...
class LateAdder : public Component {
 public:
  // Must be set before the world goes, as OnDestroy dereferences it without a test.
  bool* gone = nullptr;
  void OnDestroy() override { world()->AddSystem<LateSystem>(*gone); }
};
// ...or asks a system made on first use for itself from there.
class LateAsker : public Component {
 public:
  void OnDestroy() override { TweenSystem::Of(*world()); }
};
// ...or as a system torn down.
class LateAddingSystem : public WorldSystem {
 public:
  LateAddingSystem(World& w, bool& gone) : w_(w), gone_(gone) {}
  // Runs while the world is taking its systems down, so the add reaches the world in the middle of
  // that walk.
  ~LateAddingSystem() override { w_.AddSystem<LateSystem>(gone_); }

 private:
  World& w_;
  bool& gone_;
};

// Two worlds side by side: `here` takes the calls, `there` lends the foreign handles.
struct Worlds {
  TestWorld here;
  TestWorld there;
  // A world becomes current as it is made and `there` is made second, so `here` has to be put
  // back.
  Worlds() { here->MakeCurrent(); }
};

struct Misuse {
  const char* name;
  // Looked for among the recorded failures, so it need not be the first one raised.
  const char* message;
  // Makes the bad call and checks the safe value it fell back to.
  std::function<void(Worlds&)> run;
};

const Misuse kMisuses[] = {
    {"destroying a transform", "A Transform cannot be destroyed on its own",
     [](Worlds& w) {
       auto* go = w.here.Create("a");
       w.here->Destroy(go->transform());
       w.here.Step();
       EXPECT_EQ(w.here->Find("a"), go);
       EXPECT_EQ(go->transform()->gameObject(), go);
     }},
    {"destroying a transform later", "A Transform cannot be destroyed on its own",
     [](Worlds& w) {
       auto* go = w.here.Create("a");
       w.here->Destroy(go->transform(), 0.01f);
       // Steps past the delay, so a destroy that was put off and not refused would show here.
       w.here.Step(3);
       EXPECT_EQ(w.here->Find("a"), go);
     }},
    {"destroying a transform at once", "A Transform cannot be destroyed on its own",
     [](Worlds& w) {
       auto* go = w.here.Create("a");
       w.here->DestroyImmediate(go->transform());
       EXPECT_NE(go->transform(), nullptr);
     }},
    {"destroying a freed object", "a destroyed object",
     [](Worlds& w) {
       auto* go = w.here.Create("a");
       size_t before = w.here->ObjectCount();
       // This first call is rightful and frees the object. The two below pass the stale pointer,
       // and the count must drop by one, not more.
       w.here->DestroyImmediate(go);
       w.here->Destroy(go);
       w.here->DestroyImmediate(go);
       w.here.Step();
       EXPECT_EQ(w.here->ObjectCount(), before - 1);
     }},
    {"destroying another world's object", "another world",
     [](Worlds& w) {
       auto* go = w.there.Create("theirs");
       w.here->Destroy(go);
       w.here->DestroyImmediate(go->AddComponent<Component>());
       w.here.Step();
       // Both worlds pass a frame end, so a destroy queued in either would have taken effect
       // before the checks.
       w.there.Step();
       EXPECT_EQ(w.there->Find("theirs"), go);
       // The transform and the component just added.
       EXPECT_EQ(go->components().size(), 2u);
     }},
    {"parenting under another world's object", "another world",
     [](Worlds& w) {
       auto* theirs = w.there.Create("theirs");
       EXPECT_EQ(w.here->CreateGameObject("mine", theirs->transform()), nullptr);
       auto* mine = w.here.Create("mine");
       mine->transform()->SetParent(theirs->transform());
       EXPECT_EQ(mine->transform()->parent(), nullptr);
       EXPECT_EQ(theirs->transform()->childCount(), 0);
     }},
    {"instantiating under another world's object", "another world",
     [](Worlds& w) {
       auto* theirs = w.there.Create("theirs");
       auto* mine = w.here.Create("mine");
       EXPECT_EQ(w.here->Instantiate(*mine, theirs->transform()), nullptr);
       EXPECT_EQ(theirs->transform()->childCount(), 0);
     }},
    {"moving to another world's scene", "a scene this world does not hold",
     [](Worlds& w) {
       auto* mine = w.here.Create("mine");
       Scene* home = mine->scene();
       Scene* theirs = w.there->GetActiveScene();
       // A scene of the other world is refused three ways: the move leaves the object at home, the
       // activation returns false and the removal leaves the scene in place.
       w.here->MoveGameObjectToScene(mine, theirs);
       EXPECT_EQ(mine->scene(), home);
       EXPECT_FALSE(w.here->SetActiveScene(theirs));
       w.here->RemoveScene(theirs);
       EXPECT_EQ(w.there->GetActiveScene(), theirs);
     }},
    {"moving another world's object", "another world",
     [](Worlds& w) {
       auto* theirs = w.there.Create("theirs");
       w.here->DontDestroyOnLoad(theirs);
       w.here->MoveGameObjectToScene(theirs, w.here->GetActiveScene());
       EXPECT_EQ(theirs->scene(), w.there->GetActiveScene());
     }},
    {"instantiating with no current world", "Instantiate needs a current world",
     [](Worlds& w) {
       auto* original = w.here.Create("original");
       { World passing; }  // made current, then gone: no world is current
       ASSERT_EQ(World::Current(), nullptr);
       // The free function takes its world from World::Current(), so with none it has nowhere to
       // put the clone and returns null.
       EXPECT_EQ(Engine::Instantiate(*original), nullptr);
       w.here->MakeCurrent();
     }},
    {"adding a system while the objects go", "while the world is tearing down",
     [](Worlds& w) {
       // Declared outside the block because it is written while `doomed` is being destroyed at the
       // block's end.
       bool gone = false;
       {
         World doomed;
         doomed.CreateGameObject("adder")->AddComponent<LateAdder>()->gone = &gone;
       }
       EXPECT_TRUE(gone);  // the late system went with the rest
       w.here->MakeCurrent();
     }},
    {"asking for a missing system while the objects go", "while the world is tearing down",
     [](Worlds& w) {
       {
         World doomed;
         // The check is the recorded message and that the teardown completes; the system asked for
         // was not used in this world before.
         doomed.CreateGameObject("asker")->AddComponent<LateAsker>();
       }
       w.here->MakeCurrent();
     }},
    {"adding a system while the systems go", "while the world is tearing down",
     [](Worlds& w) {
       bool gone = false;
       {
         World doomed;
         // The system is given its own world, which its destructor calls back into.
         doomed.AddSystem<LateAddingSystem>(doomed, gone);
       }
       EXPECT_TRUE(gone);
       w.here->MakeCurrent();
     }},
};
}  // namespace

TEST(ContractTest, MisusesAssertAndFallBackSafely) {
  for (const auto& m : kMisuses) {
    SCOPED_TRACE(m.name);
    Worlds w;
    // Declared after the worlds and so destroyed before them: their teardown is no longer
    // recorded.
    AssertRecorder asserts;
    m.run(w);
    // Ends the test here when nothing was recorded, because the line below reads the first
    // failure.
    ASSERT_FALSE(asserts.failures().empty());
    EXPECT_TRUE(asserts.Saw(m.message)) << asserts.failures().front().message;
  }
}

TEST(ContractTest, RightfulCallsAssertNothing) {
  Worlds w;
  AssertRecorder asserts;
  auto* a = w.here.Create("a");
  auto* b = w.here.Create("b", a->transform());
  // The clone of a goes under b, which is itself a child of a, so a tree is copied into itself
  // without complaint.
  auto* c = w.here->Instantiate(*a, b->transform());
  ASSERT_NE(c, nullptr);
  // Takes c out of b's tree, so destroying b below does not take c with it.
  c->transform()->SetParent(nullptr);
  w.here->DontDestroyOnLoad(c);
  w.here->Destroy(b);
  w.here->Destroy(b);  // twice before it goes is fine
  w.here->Destroy(nullptr);
  w.here.Step();
  w.here->DestroyImmediate(a);
  EXPECT_TRUE(asserts.failures().empty());
}

// Without a recorder the default handler decides: an asserting build stops at the misuse, any
// other logs it and goes on with the safe value.
TEST(ContractDeathTest, TheDefaultHandlerStopsAnAssertingBuildAndLogsElsewhere) {
  // Returns true when the transform survived; both branches use the same call.
  auto misuse = [] {
    TestWorld w;
    auto* go = w.Create("a");
    w->DestroyImmediate(go->transform());
    return go->transform() != nullptr;
  };
  if (AssertsAreFatal()) {
    // In this style the child process runs the test binary afresh up to the death statement, and
    // does not just fork with the parent's threads missing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's stderr, so echo is turned on inside the
    // statement, where the child runs it.
    EXPECT_DEATH(
        {
          Log::SetEcho(true);
          misuse();
        },
        "A Transform cannot be destroyed on its own");
  } else {
    // Removes older entries, so the message found below comes from this misuse.
    Log::Clear();
    EXPECT_TRUE(misuse());
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "A Transform cannot be destroyed on its own"));
  }
}
