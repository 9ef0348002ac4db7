// Requests to change scenes: dropped while a change runs, idle intro once, self-unloading scenes.
#include <gtest/gtest.h>

#include "engine/loading/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/testing/SceneFixtures.h"
#include "engine/time/Time.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/core/scenes/SceneChangeComponents.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/core/scenes/SceneLoader.h"
#include "tests/game/core/SceneFlowDoubles.h"

using namespace Engine;

namespace {

// Replaces the real load with a counter, so a test can see that a change was asked for while the
// scenes stay as they are.
struct CountingLoader : Core::SceneLoader {
  int runs = 0;
  void LoadScenes() override { ++runs; }
};

// Components that take a scene loader are given `loader`, so `loader->runs` tells how many
// requests got through. Setting `manager->IsWorking` by hand plays the part of a running change.
struct SceneRequests : ::testing::Test {
  Testing::SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets", "scenes/build.json"};
  Core::LoadingManager* manager = nullptr;
  CountingLoader* loader = nullptr;
  void SetUp() override {
    Core::BaseSingleton::ResetRunState();
    // Goes in before the manager, so a request for the managers scene made while components wake
    // ends up in the recorder's list and loads nothing.
    CoreTesting::RecordSceneLoads(tw.world());
    manager = tw.Create("LoadingManager")->AddComponent<Core::LoadingManager>();
    loader = tw.Create("Loader")->AddComponent<CountingLoader>();
  }
};

}  // namespace

TEST_F(SceneRequests, LoseScreenWaitsItsDelayAndIsDroppedDuringAChange) {
  auto* end = tw.Create("End")->AddComponent<EndScreenLoader>();
  end->LoseEndScreen = Ref<Core::SceneLoader>(loader);
  GameObject* container = tw.Create("Container");
  end->Container = Ref<GameObject>(container);
  // The manager is busy before the request and stays busy past the 1 s delay, so the 1.5 s step
  // covers both the call and the moment the delay runs out.
  manager->IsWorking = true;
  end->GoToLose(1);
  tw.StepSeconds(1.5);
  EXPECT_TRUE(end->IsGamingOver);
  EXPECT_EQ(loader->runs, 0);
  manager->IsWorking = false;
  // The flag is still set from the dropped request and does not block this one. The steps bracket
  // the 1 s delay: nothing has run at 0.9 s, and one change has run at 1.1 s.
  end->GoToLose(1);
  tw.StepSeconds(0.9);
  EXPECT_EQ(loader->runs, 0);
  tw.StepSeconds(0.2);
  EXPECT_EQ(loader->runs, 1);
  EXPECT_FALSE(container->activeSelf());
  EXPECT_FALSE(end->IsGamingOver);

  auto* back = tw.Create("Back")->AddComponent<BackToMenu>();
  back->sceneLoader = Ref<Core::SceneLoader>(loader);
  back->Back(0.5f);
  // Set after the call but before the 0.5 s are over, so the busy check has to take place when the
  // delay ends and not just when Back is called.
  manager->IsWorking = true;
  tw.StepSeconds(0.6);
  EXPECT_EQ(loader->runs, 1) << "a change started meanwhile drops the request";
  manager->IsWorking = false;
  // With a delay of 0 the loader runs inside the call itself; the count is read without a step in
  // between.
  back->Back(0);
  EXPECT_EQ(loader->runs, 2);
}

TEST_F(SceneRequests, IdleMenuPlaysTheIntroOnceAndInputRestartsTheCount) {
  GameObject* page = tw.Create("MainPage");
  auto* idle = tw.Create("Idle")->AddComponent<IntroIdleLoader>();
  idle->introSceneLoader = Ref<Core::SceneLoader>(loader);
  idle->requiredActiveObj = {Ref<GameObject>(page)};
  auto* input = tw.Create("InputManager")->AddComponent<CoreTesting::FakeInputActivity>();
  // Far in the past, so the first count depends on how long the component has waited and not on
  // recent input.
  input->lastInput = -100;
  tw.StepSeconds(10);
  input->lastInput = Time::unscaledTime();
  tw.StepSeconds(10);
  EXPECT_EQ(loader->runs, 0) << "the input at 10 s restarted the count";
  // 13 s after the input at 10 s the intro starts, while 10 s after it was too early. The idle
  // limit therefore lies between those two.
  tw.StepSeconds(3);
  EXPECT_EQ(loader->runs, 1);
  tw.StepSeconds(2);
  EXPECT_EQ(loader->runs, 1) << "one change, not one per frame";
  // Without the right page the count does not run.
  auto* other = tw.Create("Idle2")->AddComponent<IntroIdleLoader>();
  other->introSceneLoader = Ref<Core::SceneLoader>(loader);
  // The 20 s below are well beyond the limit found above, so only the inactive page can hold the
  // count back.
  page->SetActive(false);
  other->requiredActiveObj = {Ref<GameObject>(page)};
  tw.StepSeconds(20);
  EXPECT_EQ(loader->runs, 1);
}

TEST_F(SceneRequests, SceneUnloadsItselfOnceOnlyItsObjectIsLeft) {
  auto& sm = tw.scenes();
  sm.LoadScene("Stage1", LoadSceneMode::Additive);
  tw.Step();
  Scene* stage = sm.GetSceneByName("Stage1");
  ASSERT_TRUE(stage);
  // New objects land in the active scene, which puts the keeper into Stage1 as one of its roots.
  sm.SetActiveScene(stage);
  GameObject* keeper = tw.Create("Keeper");
  keeper->AddComponent<Core::UnloadSceneWhenEmpty>();
  tw.StepSeconds(2.5);
  EXPECT_TRUE(sm.GetSceneByName("Stage1")) << "other roots: it keeps retrying";
  // Taken before the loop, because destroying a root changes the scene's own list.
  const std::vector<GameObject*> roots = stage->GetRootGameObjects();
  for (GameObject* root : roots)
    if (root != keeper) tw->DestroyImmediate(root);
  // No call tells the keeper that the other roots are gone; it finds out on its next retry, which
  // comes within 1.1 s.
  tw.StepSeconds(1.1);
  EXPECT_FALSE(sm.GetSceneByName("Stage1"));
}

TEST_F(SceneRequests, SceneChangerHandsTheRightStageToTheLevelEnd) {
  auto* changer = tw.Create("Changer")->AddComponent<Core::SceneChanger>();
  // Three separate assets, compared by pointer below, so a mix-up of current, next and last stage
  // shows.
  auto current = std::make_shared<DataAsset>(), next = std::make_shared<DataAsset>(), last = std::make_shared<DataAsset>();
  changer->LastStageSO = last;
  auto* runner = tw.Create("GameManager")->AddComponent<CoreTesting::FakeStageRunner>();
  runner->current = current;
  runner->next = next;
  auto& calls = runner->calls;
  // Each request ends in OnLevelCompleted on the runner. Reload passes the running stage and
  // previous passes LastStageSO, both as a restart that was not won; next passes the following
  // stage as won, without a restart.
  changer->ReloadScene();
  changer->LoadPreviousScene();
  changer->LoadNextScene();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].stage == current && calls[0].restart && !calls[0].won);
  EXPECT_TRUE(calls[1].stage == last && calls[1].restart && !calls[1].won);
  EXPECT_TRUE(calls[2].stage == next && !calls[2].restart && calls[2].won);
  int loaded = 0;
  // The changer passes the scene manager's load on to its own listeners, once for one scene.
  changer->onSceneLoaded += Callback<>::Lambda(this, [&] { ++loaded; });
  tw.scenes().LoadScene("Stage1", LoadSceneMode::Additive);
  tw.Step();
  EXPECT_EQ(loaded, 1);
}

TEST_F(SceneRequests, ContainerShowsOnlyInTheFirstAndTheTestStage) {
  auto* runner = tw.Create("GameManager")->AddComponent<CoreTesting::FakeStageRunner>();
  struct Case {
    const char* stage;  // nullptr: no stage running
    bool shown;
  };
  // The asset's name alone decides. With no stage the runner returns a null asset, which must
  // leave the container hidden.
  for (Case c : {Case{"Stage1", true}, Case{"TestStage", true}, Case{"Stage2", false}, Case{nullptr, false}}) {
    SCOPED_TRACE(c.stage ? c.stage : "none");
    std::shared_ptr<DataAsset> asset;
    if (c.stage) {
      asset = std::make_shared<DataAsset>();
      asset->SetName(c.stage);
    }
    runner->current = asset;
    GameObject* container = tw.Create("Container");
    // Starts hidden, so a shown container can only come from ActiveContainer. Container and
    // activator are new in each case and carry nothing over.
    container->SetActive(false);
    auto* activator = tw.Create("Activator")->AddComponent<ActivatorContainer>();
    activator->container = Ref<GameObject>(container);
    activator->ActiveContainer();
    EXPECT_EQ(container->activeSelf(), c.shown);
  }
}
