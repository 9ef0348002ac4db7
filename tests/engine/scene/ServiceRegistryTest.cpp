#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ServiceRegistry.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

class IGreeter {
 public:
  virtual ~IGreeter() = default;
  virtual std::string Greet() = 0;
};

/// Serves IGreeter from the moment it wakes until it goes, as game managers do.
class Greeter : public Component, public IGreeter {
 public:
  std::string words = "hello";
  int* lateCalls = nullptr;  // calls after its OnDestroy
  bool gone = false;
  void Awake() override { world()->services().Provide<IGreeter>(this); }
  void OnDestroy() override {
    gone = true;
    world()->services().Withdraw<IGreeter>(this);
  }
  std::string Greet() override {
    if (gone && lateCalls) ++*lateCalls;
    return words;
  }
};

/// Serves IGreeter but never withdraws: going must still empty its slot.
class ForgetfulGreeter : public Greeter {
 public:
  void OnDestroy() override { gone = true; }
};

/// Asks for the greeting every frame and as it goes.
class Listener : public Component {
 public:
  std::string heard;
  std::string* heardAtDestroy = nullptr;
  void Update() override { heard = Ask(); }
  void OnDestroy() override {
    if (heardAtDestroy) *heardAtDestroy = Ask();
  }
  std::string Ask() const {
    auto* g = ServiceRegistry::Find<IGreeter>(this);
    return g ? g->Greet() : "none";
  }
};

Greeter* MakeGreeter(TestWorld& tw, const std::string& words) {
  auto* g = tw.Create("Greeter")->AddComponent<Greeter>();
  g->words = words;
  return g;
}

}  // namespace

TEST(ServiceRegistry, TwoWorldsSideBySideEachSeeOnlyTheirOwnServices) {
  TestWorld a, b;
  MakeGreeter(a, "from a");
  auto* listenerA = a.Create("Listener")->AddComponent<Listener>();
  auto* listenerB = b.Create("Listener")->AddComponent<Listener>();

  // b has no greeter yet; it steps last, so it is the current world when a is asked.
  a.Step();
  b.Step();
  EXPECT_EQ(listenerA->heard, "from a");
  EXPECT_EQ(listenerB->heard, "none");
  EXPECT_EQ(listenerA->Ask(), "from a") << "a component reaches its own world, not the current one";

  MakeGreeter(b, "from b");
  for (int i = 0; i < 3; ++i) {
    a.Step();
    b.Step();
    EXPECT_EQ(listenerA->heard, "from a");
    EXPECT_EQ(listenerB->heard, "from b");
  }
  EXPECT_EQ(a->services().Get<IGreeter>()->Greet(), "from a");
  EXPECT_EQ(b->services().Get<IGreeter>()->Greet(), "from b");

  a->services().State<int>() = 3;
  EXPECT_EQ(b->services().State<int>(), 0) << "per-world state is not shared either";
}

TEST(ServiceRegistry, DestroyedProviderIsNeverCalled) {
  struct Case {
    const char* name;
    bool forgetful;  // the provider does not withdraw when it goes
    bool sameTree;   // the listener is the provider's child: its OnDestroy runs after the provider's
  };
  for (const Case& c : {Case{"withdraws", false, false}, Case{"forgets to withdraw", true, false},
                        Case{"tree goes together", false, true}, Case{"tree goes, forgetful", true, true}}) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    int lateCalls = 0;
    auto* go = tw.Create("Greeter");
    Greeter* g = c.forgetful ? go->AddComponent<ForgetfulGreeter>() : go->AddComponent<Greeter>();
    g->lateCalls = &lateCalls;
    auto* listener = tw.Create("Listener", c.sameTree ? go->transform() : nullptr)->AddComponent<Listener>();
    std::string heardAtDestroy = "not asked";
    listener->heardAtDestroy = &heardAtDestroy;
    tw.Step();
    ASSERT_EQ(listener->heard, "hello");

    Ref<Greeter> ref(g);
    Engine::Destroy(go);
    tw.Step(2);
    EXPECT_TRUE(ref.IsNone());
    EXPECT_EQ(lateCalls, 0);
    EXPECT_EQ(tw->services().Get<IGreeter>(), nullptr);
    if (c.sameTree)
      EXPECT_EQ(heardAtDestroy, "none");
    else
      EXPECT_EQ(listener->heard, "none");
  }
}

TEST(ServiceRegistry, OldProviderGoingKeepsTheNewOne) {
  TestWorld tw;
  auto* first = MakeGreeter(tw, "first");
  MakeGreeter(tw, "second");
  EXPECT_EQ(tw->services().Get<IGreeter>()->Greet(), "second");
  Engine::Destroy(first->gameObject());
  tw.Step();
  ASSERT_NE(tw->services().Get<IGreeter>(), nullptr);
  EXPECT_EQ(tw->services().Get<IGreeter>()->Greet(), "second");
}
