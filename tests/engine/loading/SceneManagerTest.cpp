// The scene manager over the small test scene tree: boot scenes, managers, menu and stages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "engine/serialization/DataErrors.h"
#include "engine/testing/SceneFixtures.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {
// Runs the scene manager over a small tree of test scenes and checks when scenes load, activate,
// become active and unload, and what happens to their objects on the way. Load and unload calls
// hand back operations that move forward as the world steps, so tests start one, step, then look
// at the scenes. TestRecorder components write their lifecycle calls to one shared list, which
// SetUp empties because it outlives a single test. TakeCalls reads and empties it, so successive
// checks see separate stretches of the lifecycle.
struct Scenes : ::testing::Test {
  void SetUp() override {
    DataErrors::Reset();
    TestRecorder::Calls().clear();
  }
  SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets"};
  SceneManager& sm() { return tw.scenes(); }
  std::vector<std::string> TakeCalls() {
    auto c = TestRecorder::Calls();
    TestRecorder::Calls().clear();
    return c;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (Scene* s : sm().LoadedScenes()) out.push_back(s->name());
    return out;
  }
};
}  // namespace

TEST_F(Scenes, BuildListGivesIndexesAndNames) {
  // Indexes start at zero: of six scenes, the last is number 5. An unknown name gives -1 and not
  // an error.
  EXPECT_EQ(sm().sceneCountInBuildSettings(), 6);
  EXPECT_EQ(sm().buildList().IndexOf("Managers"), 2);
  EXPECT_EQ(sm().buildList().NameOf(5), "Stage2");
  EXPECT_EQ(sm().buildList().IndexOf("Nope"), -1);
}

TEST_F(Scenes, SynchronousLoadIsAvailableFromTheNextFrame) {
  auto op = sm().LoadScene(0);
  // Despite the name, the scene is not there when the call returns. Code that needs its objects
  // must wait for the next step.
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(sm().GetSceneByName("Boot"), nullptr);
  tw.Step();
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  Scene* boot = sm().GetActiveScene();
  EXPECT_EQ(boot->name(), "Boot");
  EXPECT_EQ(boot->buildIndex(), 0);
  EXPECT_EQ(boot->rootCount(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Boot"})) << "single replaces the start-up scene";
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"BootRoot.Awake", "BootRoot.OnEnable"}));
  tw.Step();
  // Start comes one step after Awake and OnEnable, so objects of a scene that has just loaded are
  // awake but not yet started.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"BootRoot.Start"}));
  // The persistent scene is not in the build list and so has no index there.
  EXPECT_EQ(tw->PersistentScene()->buildIndex(), -1);
  GameObject* made = tw->CreateGameObject("New");
  EXPECT_EQ(SceneManager::SceneOf(made), boot) << "a new object lands in the active scene";
}

TEST_F(Scenes, AdditiveSwapWithHeldActivationKeepsTheLifecycleOrder) {
  sm().LoadScene("Boot");
  sm().LoadScene("Boot2", LoadSceneMode::Additive);
  tw.Step(2);
  // Throws away the calls of the boot scenes, so the checks below see just what the held scenes
  // do.
  TakeCalls();
  std::vector<std::string> loaded;
  sm().sceneLoaded.Add(Callback<Scene*, LoadSceneMode>::Lambda(this, [&](Scene* s, LoadSceneMode) { loaded.push_back(s->name()); }));
  std::vector<std::string> unloaded;
  sm().sceneUnloaded.Add(Callback<Scene*>::Lambda(this, [&](Scene* s) { unloaded.push_back(s->name()); }));

  auto managers = sm().LoadSceneAsync("Managers", LoadSceneMode::Additive);
  auto menu = sm().LoadSceneAsync("MainMenu", LoadSceneMode::Additive);
  // Holds the first load at the point before activation. The menu was requested later and must
  // wait behind it, although its own flag is left alone.
  managers->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    tw.Step();
    progress.push_back(managers->progress());
    EXPECT_LE(menu->progress(), 0.9f);
  }
  // Progress climbs from 0.1 to 0.9 while the scene is read and built, and stops there as long as
  // activation is held. The last tenth comes with activation, which is why code waiting on a held
  // load must compare with 0.9 and not with 1.
  EXPECT_FLOAT_EQ(progress.front(), 0.1f);
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FALSE(managers->isDone());
  EXPECT_FALSE(menu->isDone()) << "a later load activates only after the held one";
  EXPECT_TRUE(TakeCalls().empty()) << "objects are built inactive";
  EXPECT_EQ(tw->Find("Menu"), nullptr) << "nor found before activation";

  managers->allowSceneActivation = true;
  // One step releases both loads, in the order they were requested.
  tw.Step();
  EXPECT_TRUE(managers->isDone());
  EXPECT_TRUE(menu->isDone());
  EXPECT_FLOAT_EQ(managers->progress(), 1.f);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Managers", "MainMenu"}));
  // Wake and enable of every object of a scene, the inactive pool manager not at all.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Managers.Awake", "Managers.OnEnable", "Menu.Awake", "Menu.OnEnable",
                                                    "MenuMascot.Awake", "MenuMascot.OnEnable"}));
  EXPECT_EQ(sm().GetActiveScene()->name(), "Boot") << "additive loads leave the active scene";
  // Additive loading left Boot active, so the switch is made by hand before Boot is unloaded.
  EXPECT_TRUE(sm().SetActiveScene(sm().GetSceneByName("MainMenu")));
  GameObject* mascot = tw->Find("MenuMascot");
  ASSERT_NE(mascot, nullptr);
  EXPECT_EQ(mascot->transform()->position(), Vector3(1, 2, 3));

  // The boot scenes go once the menu is ready; the starts of the new scenes run first.
  auto u0 = sm().UnloadSceneAsync(0);
  auto u1 = sm().UnloadSceneAsync("Boot2");
  tw.Step();
  EXPECT_TRUE(u0->isDone() && u1->isDone());
  // Within this one step the pending Start calls run before the unloads. Each boot object is
  // disabled before it is destroyed, and the scenes go in the order asked.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Managers.Start", "Menu.Start", "MenuMascot.Start", "BootRoot.OnDisable",
                                                    "BootRoot.OnDestroy", "Boot2Root.OnDisable", "Boot2Root.OnDestroy"}));
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Boot", "Boot2"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Managers", "MainMenu"}));

  // Menu to stage: load the stage held, unload the active menu, then let the stage in.
  auto stage = sm().LoadSceneAsync(4, LoadSceneMode::Additive);
  stage->allowSceneActivation = false;
  // Waits for the held load to be fully built, giving up after ten steps.
  tw.StepUntil([&] { return stage->progress() >= 0.9f; }, 10);
  sm().UnloadSceneAsync(sm().GetActiveScene());
  tw.Step();
  // Managers is the one activated scene left, since the stage is still held.
  EXPECT_EQ(sm().GetActiveScene()->name(), "Managers") << "unloading the active scene picks another";
  stage->allowSceneActivation = true;
  tw.Step();
  ASSERT_TRUE(stage->isDone());
  EXPECT_TRUE(sm().SetActiveScene(stage->scene()));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Managers", "Stage1"}));
  EXPECT_EQ(sm().GetSceneByBuildIndex(4), stage->scene());
  EXPECT_TRUE(stage->scene()->isLoaded());
}

TEST_F(Scenes, SceneReferencesOverridesAndAssetsResolve) {
  sm().LoadScene("Stage1");
  tw.Step();
  EXPECT_EQ(DataErrors::Count(), 0u) << DataErrors::First();
  GameObject* root = tw->Find("Stage1Root");
  ASSERT_NE(root, nullptr);
  auto* link = root->GetComponent<TestLinker>();
  GameObject* a = tw->Find("EnemyA");
  GameObject* b = tw->Find("EnemyB");
  GameObject* boss = tw->Find("Boss");
  ASSERT_TRUE(a && b && boss);
  // References in scene data are written as ids and must end up as pointers to the objects built
  // from this scene, including objects inside template instances.
  EXPECT_EQ(link->target.Get(), a);
  EXPECT_EQ(link->recorder.Get(), root->GetComponent<TestRecorder>());
  ASSERT_EQ(link->others.size(), 3u);
  EXPECT_EQ(link->others[2].Get(), boss);
  // The prefab field points at the shared template in the asset cache and not at a copy of it. The
  // stats field below is resolved the same way.
  EXPECT_EQ(link->prefab.Get(), tw.assets().LoadTemplate("tests/prefabs/Enemy.json"));
  EXPECT_EQ(link->stats, tw.assets().Load<TestStatsSO>("tests/data/hero_stats.json"));
  EXPECT_EQ(a->transform()->position(), Vector3(5, 0, 0));
  // EnemyB's value is overridden to 7 in the scene, while EnemyA keeps the template's 1. An
  // override must not reach the template or the other instances of it.
  EXPECT_EQ(b->GetComponent<TestRecorder>()->value, 7);
  EXPECT_FALSE(b->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_NEAR(b->transform()->eulerAngles().y, 90.f, 1e-3f);
  EXPECT_EQ(a->GetComponent<TestRecorder>()->value, 1);
  // A reference inside the template is pointed at the clone's own child. Left as it was, it would
  // lead back into the template.
  EXPECT_EQ(a->GetComponent<TestLinker>()->target.Get(), a->transform()->GetChild(0)->gameObject());
  GameObject* body = boss->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(body->GetComponent<TestRecorder>()->value, 9) << "the scene's override wins over the template's";
  EXPECT_EQ(body->GetComponent<TestRecorder>()->label, "boss-inner");
  EXPECT_EQ(boss->GetComponent<TestLinker>()->target.Get(), root) << "overrides refer to the scene's ids";
}

TEST_F(Scenes, FailedLoadsEndWithAnErrorAndTheGameGoesOn) {
  sm().LoadScene("Boot");
  tw.Step();
  // The process id keeps test runs that go on at the same time out of each other's directory.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brawler-bad-scenes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "s");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before a load reads it.
  auto write = [&](const char* name, const char* text) { std::ofstream(dir / "s" / name) << text; };
  write("Syntax.json", "{\"objects\": [");
  write("NotScene.json", "{\"type\": \"Tests.StatsSO\"}");
  write("BadFields.json", R"({"objects": [{"name": "Odd", "components": [
      {"type": "Tests.Nope"}, {"type": "Tests.Recorder", "value": "x"}, {"type": "Tests.Linker", "target": 99}]}]})");
  std::filesystem::create_directories(dir / "tests");
  // Done after Boot has loaded, because from here on asset paths are looked up in the temporary
  // directory.
  tw.assets().SetRoot(dir);
  sm().buildList().Set({"s/Syntax.json", "s/NotScene.json", "s/Missing.json", "s/BadFields.json"});

  // The scene to load, whether its operation counts as failed, and a line that must be in the log.
  // BadFields separates the two kinds of trouble: a scene that can be read but has wrong fields
  // still loads, though it reports an error.
  struct Case {
    std::string scene;
    bool failed;
    const char* logged;
  };
  const Case cases[] = {
      {"Syntax", true, "s/Syntax.json: /: JSON syntax error at line 1"},
      {"NotScene", true, "s/NotScene.json: /: a scene needs an \"objects\" list"},
      {"Missing", true, "s/Missing.json: /: file not found"},
      {"Elsewhere", true, "Scene 'Elsewhere' couldn't be loaded because it is not in the build list"},
      {"BadFields", false, "s/BadFields.json: /objects/0/components/0/type: unknown type 'Tests.Nope'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Cleared for each case, so a line logged by an earlier scene cannot satisfy a later check.
    // The checks after the loop therefore see the log of BadFields, the last case.
    Log::Clear();
    auto op = sm().LoadSceneAsync(c.scene, LoadSceneMode::Additive);
    tw.StepUntil([&] { return op->isDone(); }, 5);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->failed(), c.failed);
    EXPECT_FALSE(op->error().empty());
    EXPECT_TRUE(Log::Contains(LogLevel::Error, c.logged)) << op->error();
  }
  EXPECT_TRUE(Log::Contains("/objects/0/components/1/value: expected an integer, got a string"));
  EXPECT_TRUE(Log::Contains("/objects/0/components/2/target: dangling reference: no object with id 99"));
  EXPECT_NE(tw->Find("Odd"), nullptr) << "bad fields load with defaults";
  EXPECT_NE(tw->Find("BootRoot"), nullptr);
  // Of the five requests just BadFields left a scene behind, and Boot is untouched by the
  // failures.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Boot", "BadFields"}));
  // Syntax never became a scene, so there is nothing to unload. The operation comes back already
  // failed, without a step.
  EXPECT_TRUE(sm().UnloadSceneAsync("Syntax")->failed());
  std::filesystem::remove_all(dir);
}

TEST_F(Scenes, UnloadUnusedAssetsIsAnOperation) {
  (void)tw.assets().Load<TestStatsSO>("tests/data/base_stats.json");  // cached, held by nobody
  // Holding the hero's stats keeps them in the cache, and through their parent field the base
  // stats as well. Assets that nobody reaches are the ones to go.
  auto held = tw.assets().Load<TestStatsSO>("tests/data/hero_stats.json");
  auto op = sm().UnloadUnusedAssets();
  EXPECT_FALSE(op->isDone());
  bool called = false;
  op->OnCompleted([&](AsyncOperation&) { called = true; });
  tw.Step();
  EXPECT_TRUE(called);
  EXPECT_EQ(tw.assets().Find("tests/data/base_stats.json"), held->parent) << "held through the hero's field";
  EXPECT_EQ(tw.assets().Find("tests/data/sheet.json"), nullptr);
  EXPECT_NE(tw.assets().Find("tests/data/hero_stats.json"), nullptr);
}
