#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/TestWorld.h"
#include "game/core/Singleton.h"
#include "game/core/StageChangeRegistry.h"
#include "tests/game/core/SceneFlowDoubles.h"

using Engine::Log;
using Engine::Testing::TestWorld;

namespace TestManagers {
class Plain : public Core::Singleton<Plain> {
 public:
  ENGINE_CLONEABLE(Plain)
};
class OnDemand : public Core::Singleton<OnDemand>, public Core::CanCreateSingletonInstanceAtGetAttribute {
 public:
  ENGINE_CLONEABLE(OnDemand)
};
// Reads another manager from its own wake-up code.
class Reader : public Core::Singleton<Reader> {
 public:
  Plain* seen = nullptr;
  void Awake() override {
    _DontDestroyOnLoad = true;
    Core::Singleton<Reader>::Awake();
    seen = Plain::Instance();
  }
  ENGINE_CLONEABLE(Reader)
};
ENGINE_REGISTER_CLASS(OnDemand, "TestManagers.OnDemand");
}  // namespace TestManagers

using namespace TestManagers;

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Core::BaseSingleton::ResetRunState();
    loads = CoreTesting::RecordSceneLoads(tw.world());
  }
  TestWorld tw;
  CoreTesting::SceneLoadRecorder* loads = nullptr;
};

TEST_F(SingletonTest, MissingPlainManagerLoadsManagersSceneOncePerRun) {
  EXPECT_EQ(Plain::Instance(), nullptr);
  EXPECT_EQ(Plain::Instance(), nullptr);
  EXPECT_EQ(Reader::Instance(), nullptr);
  EXPECT_EQ(loads->requested, (std::vector<std::string>{"Managers"}));
  EXPECT_EQ(Log::Count("Load Managers"), 1u);
  EXPECT_TRUE(Core::BaseSingleton::ManagersLoaded());
}

TEST_F(SingletonTest, MarkedManagerIsCreatedOnDemandOnce) {
  OnDemand* made = OnDemand::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "Singleton_TestManagers.OnDemand");
  EXPECT_TRUE(made->initialized);
  EXPECT_EQ(OnDemand::Instance(), made);
  tw.Step();
  EXPECT_EQ(OnDemand::Instance(), made);
  EXPECT_EQ(tw->FindObjectsOfType<OnDemand>().size(), 1u);
}

TEST_F(SingletonTest, QuitMakesEveryAccessorYieldNone) {
  auto* p = tw.Create("managers")->AddComponent<Plain>();
  EXPECT_EQ(Plain::Instance(), p);
  tw->RequestQuit();
  EXPECT_EQ(Plain::Instance(), nullptr);
  EXPECT_EQ(OnDemand::Instance(), nullptr);
  EXPECT_FALSE(Core::BaseSingleton::ManagersLoaded());
}

TEST_F(SingletonTest, SecondComponentWarnsOnceAndOneRemains) {
  auto* first = tw.Create("A")->AddComponent<Plain>();
  tw.Step();
  auto* secondObject = tw.Create("B");
  secondObject->AddComponent<Plain>();
  tw.Step();
  EXPECT_EQ(Log::Count("Singleton already exists at A! So destroying script on B of type"), 1u);
  EXPECT_EQ(tw->FindObjectsOfType<Plain>(true).size(), 1u);
  EXPECT_EQ(Plain::Instance(), first);
  EXPECT_NE(tw->Find("B"), nullptr);  // only the component went
}

TEST_F(SingletonTest, FirstWakeInitialisesEverySingletonInactiveOnesToo) {
  Engine::GameObject* root;
  {
    Engine::World::WakeSuspension hold(tw.world());
    auto* inactive = tw.Create("inactive");
    inactive->AddComponent<Plain>();
    inactive->SetActive(false);
    root = tw.Create("reader");
    root->AddComponent<Reader>();
  }
  tw->WakeTree(root);
  auto* reader = Reader::Instance();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(reader->seen, nullptr);  // the inactive manager was already the instance
  EXPECT_EQ(reader->seen->gameObject()->name(), "inactive");
  EXPECT_TRUE(reader->seen->initialized);
  EXPECT_FALSE(reader->seen->IsAwake());
}

TEST_F(SingletonTest, DontDestroyOnLoadDetachesAndDestroyClearsInstance) {
  auto* parent = tw.Create("parent");
  auto* child = tw.Create("child", parent->transform());
  auto* r = child->AddComponent<Reader>();
  EXPECT_EQ(r->transform()->parent(), nullptr);
  EXPECT_EQ(child->scene(), tw->PersistentScene());
  tw->Destroy(child);
  tw.Step();
  EXPECT_EQ(Reader::Instance(), nullptr);
}

TEST_F(SingletonTest, StageChangeEditorEventRaisesFromStageStartAndSurvivesItsDestruction) {
  auto* registry = tw.Create("registry")->AddComponent<Core::StageChangeRegistry>();
  auto* go = tw.Create("event");
  auto* ev = go->AddComponent<Core::StageChangeEditorEvent>();
  int raised = 0;
  ev->onStageStart += Engine::Callback<>::Lambda(nullptr, [&] { ++raised; });
  registry->OnStageStartedInvoke();
  EXPECT_EQ(raised, 1);
  tw->Destroy(go);
  tw.Step();
  registry->OnStageStartedInvoke();  // the stale registration does nothing
  EXPECT_EQ(raised, 1);
}

TEST_F(SingletonTest, MenuCallerRunsMenuLoadedListAtFirstFrame) {
  auto* registry = tw.Create("registry")->AddComponent<Core::StageChangeRegistry>();
  int runs = 0;
  registry->RegisterOnMenuLoaded(Engine::Callback<>::Lambda(nullptr, [&] { ++runs; }), 0);
  tw.Create("menu")->AddComponent<Core::OnMenuLoadedCaller>();
  EXPECT_EQ(runs, 0);
  tw.Step(3);
  EXPECT_EQ(runs, 1);
}

TEST(SingletonScenes, MissingManagerAsksTheSceneManagerForManagersOnce) {
  Core::BaseSingleton::ResetRunState();
  TestWorld tw;
  EXPECT_EQ(Plain::Instance(), nullptr);
  EXPECT_EQ(Plain::Instance(), nullptr);
  // The test build list has no "Managers" scene: the scene manager says so, once.
  EXPECT_EQ(Log::Count("Scene 'Managers'"), 1u);
  EXPECT_EQ(Log::Count("Load Managers"), 1u);
}
