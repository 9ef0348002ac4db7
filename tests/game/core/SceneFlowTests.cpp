// Scene swaps, the loading manager and the boot splash over the game's real build list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/settings/SettingsProvider.h"
#include "engine/testing/SceneFixtures.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/data/DataContainer.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/core/scenes/LoadingScreen.h"
#include "game/core/scenes/LoadingScreenAnimatedObjects.h"
#include "game/core/scenes/LoadingScreenBackgroundMover.h"
#include "game/core/scenes/LoadingScreenImageFader.h"
#include "game/core/scenes/SceneAssetStreaming.h"
#include "game/core/scenes/SceneCoordinator.h"
#include "game/core/scenes/SceneLoader.h"
#include "game/core/scenes/SplashScreenController.h"
#include "game/core/settings/SettingsID.h"
#include "game/core/streaming/AddressablesLoader.h"
#include "game/core/streaming/AnimatorManager.h"
#include "tests/game/core/SceneFlowDoubles.h"

using namespace Engine;
using Engine::Testing::SceneTestWorld;

namespace {

/// Releasing stays on for a few polls after a scene goes.
struct FakeStreaming : Component, Core::ISceneAssetStreaming {
  std::vector<std::string> calls;
  // Mutable because the const query IsReleasing counts it down.
  mutable int releasingPolls = 0;
  void UnloadAddressablesForScene(const std::string& s) override {
    calls.push_back("unload " + s);
    // The next five polls answer true (5 down to 1) and the sixth answers false, leaving -1. A
    // negative value after a swap thus proves that the caller polled until it was told the release
    // had ended.
    releasingPolls = 5;
  }
  void LoadAddressablesForScene(const std::string& s) override { calls.push_back("load " + s); }
  bool IsReleasing() const override { return releasingPolls-- > 0; }
  void Awake() override { world()->services().Provide<Core::ISceneAssetStreaming>(this); }
};

// Runs on the game's build list with the real managers scene loaded. `events` collects scene loads
// and unloads in the order they happen, and tests clear it after their own setup so that only the
// swap is left in it.
struct SceneFlow : ::testing::Test {
  SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets", "scenes/build.json"};
  std::vector<std::string> events;

  void SetUp() override {
    Core::BaseSingleton::ResetRunState();
    // This switch belongs to no object, so a value set by an earlier test in the same process
    // would still hold here.
    SplashScreenController::AutoSkipTitle() = false;
    // Tests look for log lines and count them, so lines from an earlier test must not be there.
    Log::Clear();
    // The managers scene comes in once, as in a run; the swaps below leave it alone.
    Core::BaseSingleton::AssureManagersLoaded();
    // Lets the managers scene finish before the listeners below are added, which keeps its load
    // out of `events`.
    tw.Step();
    sm().sceneLoaded += Engine::Callback<Scene*, LoadSceneMode>::Lambda(this, [this](Scene* s, LoadSceneMode) {
      events.push_back("loaded " + s->name());
    });
    sm().sceneUnloaded += Engine::Callback<Scene*>::Lambda(this, [this](Scene* s) { events.push_back("unloaded " + s->name()); });
  }

  SceneManager& sm() { return tw.scenes(); }
  double now() { return Time::realtimeSinceStartup(); }
  // GetSceneByName can already find a scene that is still loading; this is true only once the load
  // has finished. The swap tests rely on the difference.
  bool Loaded(const std::string& name) {
    Scene* s = sm().GetSceneByName(name);
    return s && s->isLoaded();
  }
  /// Loads a build scene at once and gives its first root.
  GameObject* Open(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive) {
    sm().LoadScene(name, mode);
    tw.Step();
    Scene* s = sm().GetSceneByName(name);
    EXPECT_TRUE(s) << name;
    if (!s) return nullptr;
    if (s->GetRootGameObjects().empty()) {
      // New objects land in the active scene.
      sm().SetActiveScene(s);
      // The coordinator takes an object to know which scene to leave, so an empty scene gets one.
      return tw.Create("Marker");
    }
    return s->GetRootGameObjects().front();
  }
  // Dereferenced without a check: the instance comes with the managers scene that SetUp loads.
  Core::SceneCoordinator& coordinator() { return *Core::SceneCoordinator::Instance(); }
};

}  // namespace

TEST_F(SceneFlow, SwapFromTheBootSceneDropsItJustBeforeTheMenuActivates) {
  GameObject* boot = Open("Boot2");
  ASSERT_EQ(boot->scene()->buildIndex(), 1);
  sm().SetActiveScene(boot->scene());
  events.clear();
  // -1 stands for "not seen yet", so each time is noted at the first poll that sees the change and
  // is not overwritten later.
  double bootGone = -1, menuActive = -1;
  std::vector<float> percents;
  auto task = coordinator().LoadScenesTask(boot, {"MainMenu"}, [&](float p) { percents.push_back(p); });
  // The condition is checked between steps, which lets it watch states that exist only during the
  // swap. The second argument limits the number of steps, so a swap that hangs fails the test.
  ASSERT_TRUE(tw.StepUntil([&] {
    if (bootGone < 0 && !sm().GetSceneByName("Boot2")) {
      bootGone = now();
      EXPECT_FALSE(Loaded("MainMenu")) << "the boot scene goes before the menu wakes";
    }
    if (menuActive < 0 && Loaded("MainMenu")) menuActive = now();
    return task.IsCompleted();
  }, 600));
  EXPECT_FALSE(task.IsFaulted()) << task.Error();
  ASSERT_GE(bootGone, 0);
  // The tiny allowance is for rounding in the subtraction of two clock readings.
  EXPECT_GE(menuActive - bootGone, 0.1 - 1e-6) << "100 ms between the boot unload and the activation";
  EXPECT_EQ(sm().GetActiveScene()->name(), "MainMenu");
  ASSERT_FALSE(percents.empty());
  // Reports may repeat a value but must not go back.
  for (size_t i = 1; i < percents.size(); ++i) EXPECT_GE(percents[i], percents[i - 1]);
  for (float p : percents) EXPECT_LT(p, 100.f) << "no progress report once the load is done";
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded Boot2", "loaded MainMenu"}));
}

TEST_F(SceneFlow, SwapFromAStageUnloadsAndReleasesBeforeLoading) {
  // Created after the managers scene is in, so the coordinator finds this recorder as the
  // streaming service when the swap starts.
  FakeStreaming& streaming = *tw.Create("Streaming")->AddComponent<FakeStreaming>();
  // A bystander: the swap is started from an object in Stage1, so just that scene may go.
  Open("MainMenu");
  GameObject* stage = Open("Stage1");
  events.clear();
  bool sawOutroLoadWhileStage = false;
  auto task = coordinator().LoadScenesTask(stage, {"OutroArcade"});
  ASSERT_TRUE(tw.StepUntil([&] {
    // Checked at each poll. Even a scene that is merely listed and still loading counts, so the
    // load may not start while the stage is there.
    if (sm().GetSceneByName("OutroArcade") && sm().GetSceneByName("Stage1")) sawOutroLoadWhileStage = true;
    return task.IsCompleted();
  }, 600));
  EXPECT_FALSE(task.IsFaulted()) << task.Error();
  EXPECT_FALSE(sawOutroLoadWhileStage);
  // The stage's assets are given up before those of the next scene are asked for, so both sets are
  // not requested together.
  EXPECT_EQ(streaming.calls, (std::vector<std::string>{"unload Stage1", "load OutroArcade"}));
  EXPECT_LT(streaming.releasingPolls, 0) << "the swap waited for releasing to end";
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded Stage1", "loaded OutroArcade"}));
  EXPECT_TRUE(Loaded("MainMenu")) << "other scenes stay";
  EXPECT_EQ(sm().GetActiveScene()->name(), "OutroArcade");
}

TEST_F(SceneFlow, UnknownSceneEndsTheSwapWithAnErrorAndChangesNothing) {
  GameObject* stage = Open("Stage1");
  bool completed = false;
  // The first name is valid and the second is not. The whole list has to be checked before the
  // first step of the swap, or Stage1 would be gone by the time the bad name is reached.
  auto task = coordinator().LoadScenesTask(stage, {"OutroArcade", "NoSuchScene"}, {}, [&] { completed = true; });
  // Enough steps for a wrongly started unload or load to show up in the checks below.
  tw.Step(30);
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_FALSE(completed);
  EXPECT_TRUE(Loaded("Stage1"));
  EXPECT_FALSE(sm().GetSceneByName("OutroArcade"));
  // An empty request ends at once without a completion.
  auto none = coordinator().LoadScenesTask(stage, {}, {}, [&] { completed = true; });
  // Read without a step, so the task must be finished when the call returns.
  EXPECT_TRUE(none.IsCompleted());
  EXPECT_FALSE(completed);
}

TEST_F(SceneFlow, DirectSwapNeedsOneBuildScene) {
  // Single mode closes the other scenes, so Stage1 is the scene this swap has to replace.
  GameObject* stage = Open("Stage1", LoadSceneMode::Single);
  EXPECT_FALSE(coordinator().LoadScenes(stage, {}));
  // One unknown name refuses the whole list, although Intro alone would be accepted.
  EXPECT_FALSE(coordinator().LoadScenes(stage, {"Intro", "Nope"}));
  EXPECT_TRUE(Loaded("Stage1"));
  GameObject* doomed = tw.Create("Doomed");
  // The reference reads as null once its object is destroyed, where the raw pointer would dangle.
  Ref<GameObject> doomedRef(doomed);
  coordinator().RegisterObjectToDestroy(doomed);
  EXPECT_TRUE(coordinator().LoadScenes(stage, {"Intro", "MainMenu"}));
  EXPECT_FALSE(doomedRef.Get()) << "registered objects go at once";
  tw.Step(3);
  EXPECT_FALSE(sm().GetSceneByName("Stage1"));
  // Of the two names the last one ends up as the active scene.
  EXPECT_EQ(sm().GetActiveScene()->name(), "MainMenu");
}

namespace {
/// The managers scene is in; events of the loading manager are recorded in order.
struct LoadingFlow : SceneFlow {
  Core::LoadingManager* manager = nullptr;
  void SetUp() override {
    SceneFlow::SetUp();
    manager = Core::LoadingManager::Instance();
    ASSERT_TRUE(manager);
    manager->onLoadingStart.code += Callback<>::Lambda(this, [this] { events.push_back("loadingStart"); });
    manager->onLoadingEnd.code += Callback<>::Lambda(this, [this] { events.push_back("loadingEnd"); });
    manager->OnUnloadingOldScene += Callback<>::Lambda(this, [this] { events.push_back("unloadingOld"); });
    manager->OnLoadingEndAction += Callback<>::Lambda(this, [this] { events.push_back("loadingEndAction"); });
    // Cleared last, so a test starts with an empty list whatever setup has recorded.
    events.clear();
  }
  // Builds a loader that asks for `scenes`. By default it has no extra wait and keeps the loading
  // screen. Its object lands in the active scene, so that is the scene it belongs to when a change
  // starts from it.
  Core::SceneLoader* MakeLoader(std::vector<std::string> scenes, int waitMs = 0, bool noScreen = false) {
    GameObject* go = tw.Create("Loader");
    auto* l = go->AddComponent<Core::SceneLoader>();
    for (auto& s : scenes) l->scenesToInstantlyLoad.emplace_back(s);
    l->waitTime_ms = waitMs;
    l->disableLoadingScreen = noScreen;
    return l;
  }
};
}  // namespace

TEST_F(LoadingFlow, OneChangeAtATimeWithEventsInOrder) {
  GameObject* stage = Open("Stage1");
  events.clear();
  // Set to a value other than 1, so the check after the change shows that the manager has put it
  // back.
  Time::SetTimeScale(0.5f);
  auto start = [this] { events.push_back("onStart"); };
  auto done = [this] { events.push_back("onComplete"); };
  EXPECT_TRUE(Core::LoadingManager::LoadScenes(stage, false, start, done, {"OutroArcade"}));
  // Comes while the first change is still running. It must return false and run neither callback;
  // the event list below would otherwise hold a second onStart.
  EXPECT_FALSE(Core::LoadingManager::LoadScenes(stage, false, start, done, {"MainMenu"}));
  // The refused call is logged too, so two calls give two lines.
  EXPECT_EQ(Log::Count("TryLoadScenes"), 2);
  EXPECT_TRUE(manager->IsWorking);
  EXPECT_TRUE(Core::LoadingManager::IsLoading());
  // IsShown is false while a change runs and stays false until the screen has faded and three more
  // frames have passed, as the end of this test shows. It is not the opposite of IsWorking, which
  // is cleared earlier.
  EXPECT_FALSE(Core::LoadingManager::IsShown());
  ASSERT_TRUE(tw.StepUntil([&] { return !manager->IsWorking; }, 600));
  // The caller's start callback runs after the manager's start event and before the old scene
  // goes. Its completion callback comes last, after both end events.
  EXPECT_EQ(events, (std::vector<std::string>{"loadingStart", "onStart", "unloadingOld", "unloaded Stage1", "loaded OutroArcade",
                                              "loadingEnd", "loadingEndAction", "onComplete"}));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(sm().GetSceneByName("MainMenu")) << "the refused change never ran";
  // The loading canvas fades off after the change; the manager reads as idle three frames later.
  ASSERT_TRUE(tw.StepUntil([&] { return Log::Contains("Loading screen hidden"); }, 600));
  EXPECT_FALSE(Core::LoadingManager::IsShown());
  tw.Step(3);
  EXPECT_TRUE(Core::LoadingManager::IsShown());
  EXPECT_FALSE(Core::LoadingManager::LoadScenes(stage, false, start, done, {})) << "an empty list is refused";
  // With neither a source nor scenes there is nothing to change, and the call is refused as well.
  EXPECT_FALSE(Core::LoadingManager::LoadScenes(nullptr, false, start, done));
}

TEST_F(LoadingFlow, ExtraWaitCountsWholeSecondsOnly) {
  struct Case {
    int ms;
    double seconds;
  };
  // The wait is cut to whole seconds: 2500 ms gives 2 s, 1500 ms gives 1 s and 999 ms gives none.
  for (Case c : {Case{2500, 2.0}, Case{1500, 1.0}, Case{999, 0.0}}) {
    SCOPED_TRACE(c.ms);
    double started = -1, unloading = -1;
    // Kept in named variables so that the same callbacks can be removed at the end of the round.
    // They refer to locals of this round and must not be called in the next one.
    Callback<> onStartTime = Callback<>::Lambda(this, [&] { started = Time::time(); });
    Callback<> onUnloadTime = Callback<>::Lambda(this, [&] { unloading = Time::time(); });
    manager->onLoadingStart.code += onStartTime;
    manager->OnUnloadingOldScene += onUnloadTime;
    Core::SceneLoader* loader = MakeLoader({"Stage1"}, c.ms);
    // No scene is to be unloaded, yet the unloading event is still raised. That makes it usable as
    // the end of the wait.
    loader->unloadOptions = Core::UnloadOptons::Nothing;
    EXPECT_TRUE(Core::LoadingManager::LoadScenes(loader, false, {}, {}));
    ASSERT_TRUE(tw.StepUntil([&] { return !manager->IsWorking; }, 1200));
    // The allowance is one and a half frames at 60 frames a second, 0.025 s, since events fall on
    // frame borders.
    EXPECT_NEAR(unloading - started, c.seconds, 1.5 / 60);
    manager->onLoadingStart.code -= onStartTime;
    manager->OnUnloadingOldScene -= onUnloadTime;
    // Takes the scene out again, so the next round loads it afresh.
    sm().UnloadSceneAsync("Stage1");
    tw.Step(2);
  }
}

TEST_F(LoadingFlow, FailedChangeFreesTheManagerAndTheDirectPathRunsNoCallbacks) {
  Core::SceneLoader* bad = MakeLoader({"NoSuchScene"});
  // The call returns true although the name is unknown: the change is accepted first and fails
  // later, inside the swap.
  EXPECT_TRUE(Core::LoadingManager::LoadScenes(bad, false, {}, {}));
  ASSERT_TRUE(tw.StepUntil([&] { return !manager->IsWorking; }, 600)) << "a failed swap leaves the manager free";
  EXPECT_TRUE(Log::Contains("Scene change failed"));
  // The failed change has raised events of its own, and the list below must hold just those of the
  // direct path.
  events.clear();
  int starts = 0, completions = 0;
  Core::SceneLoader* direct = MakeLoader({"Stage1"}, 0, true);
  direct->unloadOptions = Core::UnloadOptons::Nothing;
  // Here the odd value must survive, in contrast to the test of a change through the manager.
  Time::SetTimeScale(0.5f);
  EXPECT_TRUE(Core::LoadingManager::LoadScenes(direct, true, [&] { ++starts; }, [&] { ++completions; }));
  EXPECT_FALSE(manager->IsWorking) << "the direct path does not mark the manager busy";
  ASSERT_TRUE(tw.StepUntil([&] { return Loaded("Stage1"); }, 600));
  // Gives late callbacks and events time to arrive before their absence is checked.
  tw.Step(10);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded Stage1"})) << "no loading events on the direct path";
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "only changes through the manager reset the time scale";
  // The time scale is global, so it is put back for what runs next.
  Time::SetTimeScale(1.f);
}

TEST_F(LoadingFlow, HideScreenInAStageWaitsForTheStageLoadedList) {
  // Having a stage runner in the world is enough to make the screen wait; this one has no current
  // stage. In the tests without a runner the screen hides by itself.
  tw.Create("GameManager")->AddComponent<CoreTesting::FakeStageRunner>();
  auto* screen = tw->FindObjectOfType<Core::LoadingScreen>(true);
  ASSERT_TRUE(screen);
  screen->ShowScreen();
  // Lets the screen finish appearing, so that hiding starts from a fully shown state.
  tw.Step(60);
  screen->HideScreen();
  // Two seconds at 60 frames a second. A screen that hid on its own would have logged it by then.
  tw.Step(120);
  EXPECT_FALSE(Log::Contains("Loading screen hidden"));
  auto* registry = Core::StageChangeRegistry::Instance();
  EXPECT_EQ(registry->OnStageLoaded.Count(100), 1);
  // Stands for the stage reporting that it is ready. The waiting callback takes itself off the
  // list and starts the hiding, which needs further frames to finish.
  registry->OnStageLoadedInvoke();
  EXPECT_EQ(registry->OnStageLoaded.Count(100), 0) << "the callback removes itself";
  tw.Step(60);
  EXPECT_TRUE(Log::Contains("Loading screen hidden"));
}

TEST_F(SceneFlow, ManagersSceneRegistersThePlayableCharacters) {
  tw.Step();  // containers register when they start
  // Containers are found by a type name together with a container name. The order inside comes
  // from the scene's data, so the first entry can be checked by name.
  auto* heroes = Core::DataContainer::GetContainer("Core.Character.CharacterSO", "Player");
  ASSERT_TRUE(heroes);
  EXPECT_EQ(heroes->Count(), 4);
  EXPECT_EQ((*heroes)[0]->name(), "Vava");
}

TEST_F(LoadingFlow, LoadingCanvasDecorationsRunWhileItIsShown) {
  // The canvas objects may be inactive before the first showing, so the searches include inactive
  // ones.
  auto* screen = tw->FindObjectOfType<Core::LoadingScreen>(true);
  auto* set = tw->FindObjectOfType<Core::LoadingScreenAnimatedObjectsSet>(true);
  auto* mover = tw->FindObjectOfType<Core::LoadingScreenBackgroundMover>(true);
  auto* fader = tw->FindObjectOfType<Core::LoadingScreenImageFader>(true);
  ASSERT_TRUE(screen && set && mover && fader);
  // With a single entry the match between picture and animation further down would prove little.
  ASSERT_GE(set->animatedObjects.size(), 2u);
  tw.Step();  // the screen picks its background when it starts
  ASSERT_TRUE(screen->background.Get() && screen->background->sprite) << "a background picture is chosen at start";
  RectTransform* city = mover->cityBackground.Get();
  ASSERT_TRUE(city);
  // Copied before the screen is shown, as the mover changes the position afterwards and has to
  // return to exactly this value.
  const Vector2 home = city->anchoredPosition;

  screen->ShowScreen();
  auto* picture = set->animatedElementObject->GetComponentInChildren<Image>(true);
  ASSERT_TRUE(picture && picture->sprite);
  std::shared_ptr<Core::LoadingScreenAnimatedObjectSo> picked;
  // The set does not say which entry it picked, so the entry is found through the sprite it put on
  // the picture.
  for (auto& entry : set->animatedObjects)
    if (entry->baseSprite == picture->sprite) picked = entry;
  ASSERT_TRUE(picked) << "the picture comes from the set";
  auto* animator = set->animatedElementObject->GetComponent<Animator>();
  ASSERT_TRUE(animator && picked->animator);
  // Picture and animation have to come from the same entry; two separate picks could pair one
  // object's sprite with another's movement.
  EXPECT_EQ(animator->runtimeAnimatorController(), picked->animator) << "the element plays the picked entry's animation";
  // Read after showing but before the first step, so a difference 60 frames later comes from the
  // running fade.
  const float alpha = fader->imageToFade->color.a;
  tw.Step(60);
  EXPECT_LT(city->anchoredPosition.x, home.x) << "the city slides";
  EXPECT_NE(fader->imageToFade->color.a, alpha) << "the glow pulses";

  screen->HideScreen();
  ASSERT_TRUE(tw.StepUntil([&] { return Log::Contains("Loading screen hidden"); }, 600));
  EXPECT_EQ(city->anchoredPosition, home) << "the city is back for the next showing";
  // Both coroutines must have ended, or they would go on moving and fading a hidden canvas and the
  // next showing would not start from the home state.
  EXPECT_FALSE(mover->moveCoroutine.IsActive());
  EXPECT_FALSE(fader->fadeCoroutine.IsActive());
}

TEST_F(SceneFlow, ManagersSceneKnowsTheFirstStageData) {
  auto* loader = Core::AddressablesLoader::Instance();
  ASSERT_TRUE(loader);
  // Uses find, so a missing entry fails as a check and does not add an empty one to the map.
  auto it = loader->_scenesWithAddressables.find("Stage1");
  ASSERT_NE(it, loader->_scenesWithAddressables.end());
  ASSERT_TRUE(it->second);
  EXPECT_EQ(it->second->StageName(), "Stage1") << "a stage scene is named as its stage data asset";
  ASSERT_FALSE(it->second->Paths().empty());
  // The first section is looked up by the Main path in the streaming test, so that path has to
  // exist and come first.
  EXPECT_EQ(it->second->Paths().front().pathID, Core::Stages::StageSO::PathID::Main);
}

TEST_F(SceneFlow, SwapIntoAStageStreamsItsFirstSectionAndTheNextSwapReleasesIt) {
  auto* loader = Core::AddressablesLoader::Instance();
  ASSERT_TRUE(loader);
  // Here the real loader is the streaming service, so the swaps below load and release actual
  // assets.
  ASSERT_EQ(Core::ISceneAssetStreaming::Current(), loader);
  auto* animators = Core::AnimatorManager::Instance();
  ASSERT_TRUE(animators);
  // Held as a copy, because the list is needed again after the stage has been left and its assets
  // have been released.
  const auto needed = loader->_scenesWithAddressables.at("Stage1")->SectionAnimators(Core::Stages::StageSO::PathID::Main, 0);
  ASSERT_FALSE(needed.empty());
  GameObject* menu = Open("MainMenu");
  auto toStage = coordinator().LoadScenesTask(menu, {"Stage1"});
  ASSERT_TRUE(tw.StepUntil([&] { return toStage.IsCompleted(); }, 600));
  EXPECT_FALSE(toStage.IsFaulted()) << toStage.Error();
  // The swap may complete before the last animators have arrived, so up to 60 more steps are
  // allowed. The result is not checked here; the loop below decides, address by address.
  tw.StepUntil([&] { return animators->IsReady(); }, 60);
  for (const auto& r : needed) EXPECT_EQ(animators->_animatorsHandles.count(r.address), 1u) << r.address;

  Scene* stage = sm().GetSceneByName("Stage1");
  ASSERT_TRUE(stage && !stage->GetRootGameObjects().empty());
  // The swap leaves the scene of the object it is given, so a root of the stage is passed to make
  // Stage1 the one that goes.
  auto toOutro = coordinator().LoadScenesTask(stage->GetRootGameObjects().front(), {"OutroArcade"});
  ASSERT_TRUE(tw.StepUntil([&] { return toOutro.IsCompleted(); }, 600));
  EXPECT_FALSE(toOutro.IsFaulted()) << toOutro.Error();
  EXPECT_TRUE(loader->ReleasingDone());
  // The same addresses that had one handle each must have none now. A handle left behind would
  // keep its animator in memory after the stage is gone.
  for (const auto& r : needed) EXPECT_EQ(animators->_animatorsHandles.count(r.address), 0u) << r.address;
}
