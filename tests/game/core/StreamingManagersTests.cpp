// Streamed controllers, atlases and templates: shared loads, keep-alive counts, kept names,
// releases on scene change, on a headless world over a temporary assets folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SpriteAtlasRegistry.h"
#include "engine/core/Log.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneAssetStreaming.h"
#include "game/core/streaming/AddressableManager.h"
#include "game/core/streaming/AddressablesLoader.h"
#include "game/core/streaming/AnimatorAssetController.h"
#include "game/core/streaming/SimpleAtlasLoader.h"
#include "engine/animation/Animator.h"
#include "engine/scene/Transform.h"
#include "game/core/streaming/ITeleportable.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/core/streaming/AtlasManager.h"
#include "game/stage/StageSO.h"
#include "tests/game/core/SceneFlowDoubles.h"

using namespace Engine;
using Core::AnimatorManager;
using Core::AtlasManager;

namespace {

struct Streaming : ::testing::Test {
  Testing::TestWorld tw;
  std::filesystem::path dir;
  AnimatorManager* animators = nullptr;
  AtlasManager* atlases = nullptr;

  void Write(const std::string& rel, const std::string& text) {
    auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  void SetUp() override {
    Core::BaseSingleton::ResetRunState();
    CoreTesting::RecordSceneLoads(tw.world());
    Core::AddressableManager::ResetForRun();
    Log::Clear();
    dir = std::filesystem::temp_directory_path() /
          ("brawler-stream-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    for (const char* n : {"Goblin", "Vava", "Thug", "Rat"})
      Write(std::string("anim/") + n + ".json",
            std::string(R"({"type": "Core.AnimatorControllerAsset", "name": ")") + n + "\"}");
    for (const char* n : {"Stage1", "CommonEFFECTS", "Items", "Menu"})
      Write(std::string("atlas/") + n + ".json",
            std::string(R"({"type": "Engine.SpriteAtlas", "name": ")") + n + R"(", "sprites": []})");
    Write("anim/Knight.json", R"({"type": "Core.AnimatorControllerAsset", "name": "Knight", "controller": "anim/knight.controller.json"})");
    Write("anim/knight.controller.json",
          R"({"name": "Knight", "parameters": [], "clips": [], "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})");
    Write("addresses.json", R"({"addresses": {"Props.spriteatlasv2": "atlas/Props.json"}})");
    Write("atlas/Props.json",
          R"({"type": "Engine.SpriteAtlas", "name": "Props", "sprites": [{"name": "barrel", "rect": [0, 0, 8, 8]}]})");
    Write("prefabs/Spark.json", R"({"root": {"id": 1, "name": "Spark", "components": []}})");
    AssetDatabase::Of(tw.world()).SetRoot(dir);
    GameObject* managers = tw.Create("Managers");
    animators = managers->AddComponent<AnimatorManager>();
    atlases = managers->AddComponent<AtlasManager>();
    for (const char* n : {"Stage1", "CommonEFFECTS", "Items", "Menu"})
      atlases->allowedByDefault.push_back({AssetReference(std::string("atlas/") + n + ".json"), n});
    tw.Step();
  }
  void TearDown() override {
    Core::AddressableManager::ResetForRun();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static AssetReference Anim(const std::string& n) { return AssetReference("anim/" + n + ".json"); }
  int Refs(const std::string& path) { return AssetStreamer::Of(tw.world()).ReferenceCount(path); }
  void Settle() {
    tw.StepUntil([&] { return animators->IsReady() && !animators->IsReleasingAll() && atlases->IsReady() &&
                              !atlases->IsReleasingAll(); },
                 120);
    tw.Step(2);
  }
};

}  // namespace

TEST_F(Streaming, TwoRequestsInOneFrameShareOneLoad) {
  std::vector<std::shared_ptr<Core::AnimatorControllerAsset>> got;
  animators->LoadAnimator(Anim("Goblin"), [&](auto c) { got.push_back(c); });
  animators->LoadAnimator(Anim("Goblin"), [&](auto c) { got.push_back(c); });
  EXPECT_FALSE(animators->IsReady());
  Settle();
  ASSERT_EQ(got.size(), 2u);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[0]->name(), "Goblin");
  EXPECT_EQ(Refs("anim/Goblin.json"), 1);
  // Answered at once when already loaded.
  bool now = false;
  animators->LoadAnimator(Anim("Goblin"), [&](auto c) { now = c == got[0]; });
  EXPECT_TRUE(now);
}

TEST_F(Streaming, OneByOneControllerSurvivesOneSectionChange) {
  animators->LoadAnimator(Anim("Goblin"), [](auto) {});
  animators->LoadAnimator(Anim("Vava"), [](auto) {});
  Settle();
  animators->ManageLoadedCharacters({Anim("Thug")});
  Settle();
  EXPECT_EQ(animators->_animatorsHandles.count("anim/Goblin.json"), 1u);
  EXPECT_EQ(animators->_animatorsHandles.count("anim/Thug.json"), 1u);
  animators->ManageLoadedCharacters({Anim("Rat")});
  Settle();
  EXPECT_EQ(animators->_animatorsHandles.count("anim/Goblin.json"), 0u);
  EXPECT_EQ(Refs("anim/Goblin.json"), 0);
  EXPECT_EQ(animators->_animatorsHandles.count("anim/Thug.json"), 0u);
  EXPECT_EQ(animators->_animatorsHandles.count("anim/Rat.json"), 1u);
  EXPECT_EQ(animators->_animatorsHandles.count("anim/Vava.json"), 1u) << "hero controllers stay";
}

TEST_F(Streaming, FullReleaseWaitsForLoadsAndHoldsLaterRequests) {
  animators->LoadAnimator(Anim("Goblin"));
  animators->LoadAnimator(Anim("Vava"));
  animators->ReleaseAll();
  EXPECT_TRUE(animators->IsReleasingAll());
  std::shared_ptr<Core::AnimatorControllerAsset> late;
  animators->LoadAnimator(Anim("Goblin"), [&](auto c) { late = c; });
  EXPECT_FALSE(late);
  Settle();
  EXPECT_FALSE(animators->IsReleasingAll());
  ASSERT_TRUE(late) << "answered after the release with a fresh load";
  EXPECT_EQ(late->name(), "Goblin");
  EXPECT_EQ(Refs("anim/Goblin.json"), 1);
  EXPECT_EQ(Refs("anim/Vava.json"), 1);
  EXPECT_TRUE(animators->_additionalLoadedAnimators.empty()) << "the release ends by clearing every count";
}

TEST_F(Streaming, FailedLoadStillAnswersAndEndsTheWait) {
  bool called = false;
  std::shared_ptr<Core::AnimatorControllerAsset> got;
  animators->LoadAnimator(Anim("Missing"), [&](auto c) {
    called = true;
    got = c;
  });
  Settle();
  EXPECT_TRUE(called);
  EXPECT_FALSE(got);
  EXPECT_TRUE(animators->IsReady());
}

TEST_F(Streaming, AtlasRequestsAnsweredOnlyForAllowedNames) {
  auto& registry = SpriteAtlasRegistry::Of(tw.world());
  std::shared_ptr<SpriteAtlas> stage, unknown;
  bool unknownCalled = false;
  registry.Request("Stage1", [&](auto a) { stage = a; });
  registry.Request("Elsewhere", [&](auto a) {
    unknownCalled = true;
    unknown = a;
  });
  Settle();
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->name(), "Stage1");
  EXPECT_FALSE(unknownCalled) << "a name that is not allowed is not answered";
}

TEST_F(Streaming, AtlasReleaseKeepsEffectAndItemAtlases) {
  for (const char* n : {"Stage1", "CommonEFFECTS", "Items", "Menu"}) atlases->LoadAtlas(n, [](auto) {});
  Settle();
  EXPECT_EQ(atlases->_atlasesHandles.size(), 4u);
  atlases->ReleaseAll();
  Settle();
  EXPECT_EQ(atlases->_atlasesHandles.count("atlas/CommonEFFECTS.json"), 1u);
  EXPECT_EQ(atlases->_atlasesHandles.count("atlas/Items.json"), 1u);
  EXPECT_EQ(atlases->_atlasesHandles.count("atlas/Stage1.json"), 0u);
  EXPECT_EQ(Refs("atlas/Menu.json"), 0);
}

TEST_F(Streaming, SceneLoaderStartsBothReleasesAndReportsWhenDone) {
  GameObject* go = tw.Create("Loader");
  go->SetActive(false);
  auto* loader = go->AddComponent<Core::AddressablesLoader>();
  loader->scenesWithAnimators.push_back({"Stage1", {Anim("Goblin")}});
  loader->playersAnimators.push_back(Anim("Vava"));
  go->SetActive(true);
  EXPECT_EQ(Core::ISceneAssetStreaming::Current(), loader);
  Settle();
  EXPECT_EQ(Refs("anim/Vava.json"), 1) << "heroes asked for when the loader wakes";
  // Loads still in flight hold both releases until they land.
  atlases->LoadAtlas("Stage1", [](auto) {});
  animators->LoadAnimator(Anim("Rat"));
  loader->UnloadAddressablesForScene("NoStageHere");
  EXPECT_FALSE(loader->ReleasingDone());
  EXPECT_TRUE(loader->IsReleasing());
  Settle();
  EXPECT_EQ(Refs("anim/Rat.json"), 0);
  EXPECT_EQ(Refs("anim/Vava.json"), 1);
  EXPECT_TRUE(loader->ReleasingDone());
  EXPECT_EQ(Refs("atlas/Stage1.json"), 0);
  loader->LoadAddressablesForScene("Stage1");
  Settle();
  EXPECT_EQ(Refs("anim/Goblin.json"), 1);
  tw->DestroyImmediate(go);
  EXPECT_EQ(Core::ISceneAssetStreaming::Current(), nullptr);
}

TEST_F(Streaming, TemplateCacheKeepsWhatOthersStillHold) {
  Core::AssetReferenceGameObject spark("prefabs/Spark.json");
  GameObject* tpl = Core::AddressableManager::GetObject(spark);
  ASSERT_TRUE(tpl);
  EXPECT_EQ(tpl->name(), "Spark");
  EXPECT_EQ(Core::AddressableManager::GetObject(spark), tpl) << "cached";
  auto other = AssetStreamer::Of(tw.world()).LoadAssetAsync<GameObject>("prefabs/Spark.json");
  other.WaitForCompletion();
  Core::AddressableManager::ReleaseAll();
  EXPECT_EQ(Core::AddressableManager::loadedGameObjects.count("prefabs/Spark.json"), 1u);
  other.Release();
  Core::AddressableManager::ReleaseAll();
  EXPECT_EQ(Core::AddressableManager::loadedGameObjects.count("prefabs/Spark.json"), 0u);
  EXPECT_EQ(Refs("prefabs/Spark.json"), 0);
}

namespace {
/// The stage camera's strip, as a camera controller provides it.
struct FakeCamera : Component, Core::IStageCameraView {
  Core::AnimatorAssetController::ViewStrip strip;
  void Awake() override { world()->services().Provide<Core::IStageCameraView>(this); }
  bool GetViewStrip(Core::AnimatorAssetController::ViewStrip& out) const override {
    out = strip;
    return true;
  }
};

/// Stands in for the knight's unit: notes where it was put.
struct TeleportRecorder : Component, Core::ITeleportable {
  Vector3* to = nullptr;
  void TeleportNow(Vector3 p) override { *to = p; }
};

struct AnimatedObjects : Streaming {
  Core::AnimatorAssetController* Make(const std::string& name, Vector3 at, bool onDestroyOnly) {
    GameObject* go = tw.Create(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    go->AddComponent<Animator>();
    auto* c = go->AddComponent<Core::AnimatorAssetController>();
    c->animatorControllerReference = Anim("Knight");
    c->releaseOnDestroyOnly = onDestroyOnly;
    return c;
  }
};
}  // namespace

TEST_F(AnimatedObjects, SecondAnswerWithoutReleaseIsAnErrorAndKeepsTheController) {
  auto* c = Make("Knight1", {}, true);
  c->gameObject()->SetActive(true);
  Settle();
  auto* animator = c->gameObject()->GetComponent<Animator>();
  ASSERT_TRUE(animator->runtimeAnimatorController());
  auto first = animator->runtimeAnimatorController();
  c->gameObject()->SetActive(false);
  c->gameObject()->SetActive(true);
  Settle();
  EXPECT_TRUE(Log::Contains("Second load of animation! Something is wrong! Knight1"));
  EXPECT_EQ(animator->runtimeAnimatorController(), first);
  // A normal disable clears the registration: no error on the next spawn.
  Log::Clear();
  c->releaseOnDestroyOnly = false;
  c->gameObject()->SetActive(false);
  c->gameObject()->SetActive(true);
  Settle();
  EXPECT_FALSE(Log::Contains("Second load of animation!"));
}

TEST_F(AnimatedObjects, LateControllerPutsAnOffViewCharacterJustOutside) {
  auto* camera = tw.Create("Camera")->AddComponent<FakeCamera>();
  camera->strip = {0, 10, 5};
  Vector3 teleported{-100, -100, -100};
  auto* c = Make("Knight2", {12, 1, 2}, false);
  c->gameObject()->AddComponent<TeleportRecorder>()->to = &teleported;
  c->gameObject()->SetActive(true);
  camera->strip = {3, 11.5f, 8};  // the camera moved right before the controller arrived
  Settle();
  EXPECT_FLOAT_EQ(teleported.x, 12.5f);
  EXPECT_FLOAT_EQ(teleported.y, 1);
  EXPECT_FLOAT_EQ(teleported.z, 2);
}

TEST_F(AnimatedObjects, CharacterAnimatorComesBeforeTheOwnReference) {
  auto* c = Make("Knight3", {}, false);
  c->animatorControllerReference = Anim("Goblin");
  c->character = CreateAsset<Core::Character::CharacterSO>("Knight");
  c->character->UsedAnimator = "anim/Knight.json";
  EXPECT_EQ(c->Reference(), Anim("Knight"));
  c->gameObject()->SetActive(true);
  Settle();
  EXPECT_TRUE(c->gameObject()->GetComponent<Animator>()->runtimeAnimatorController());
  EXPECT_EQ(Refs("anim/Goblin.json"), 0);
  c->character->UsedAnimator.clear();
  EXPECT_EQ(c->Reference(), Anim("Goblin")) << "a character without a controller falls back";
}

TEST_F(AnimatedObjects, MissingReferenceOrAnimatorIsAWarning) {
  auto* c = Make("Bare", {}, false);
  c->animatorControllerReference = {};
  c->gameObject()->SetActive(true);
  EXPECT_TRUE(Log::Contains("AnimatorAssetController without reference!"));
  GameObject* go = tw.Create("NoAnimator");
  go->SetActive(false);
  go->AddComponent<Core::AnimatorAssetController>()->animatorControllerReference = Anim("Knight");
  go->SetActive(true);
  EXPECT_TRUE(Log::Contains("AnimatorAssetController without animator!"));
}

TEST_F(Streaming, AtlasHeldWhileEnabledAndItsSpriteSet) {
  GameObject* go = tw.Create("Props");
  go->SetActive(false);
  auto* loader = go->AddComponent<Ombrak::SimpleAtlasLoader>();
  loader->atlasReference.AtlasName = "Props";
  auto* renderer = go->AddComponent<SpriteRenderer>();
  auto* setter = go->AddComponent<Ombrak::SimpleSpriteSetter>();
  setter->loader = Ref<Ombrak::SimpleAtlasLoader>(loader);
  setter->spriteName = "barrel";
  go->SetActive(true);
  Settle();
  ASSERT_TRUE(loader->Atlas);
  EXPECT_EQ(loader->handles.size(), 1u);
  EXPECT_EQ(Refs("atlas/Props.json"), 1);
  EXPECT_EQ(renderer->sprite(), loader->Atlas->GetSprite("barrel"));
  go->SetActive(false);
  EXPECT_EQ(Refs("atlas/Props.json"), 0);
  EXPECT_TRUE(loader->handles.empty());
  EXPECT_TRUE(loader->Atlas) << "the last atlas stays";
}

namespace {
using Core::Stages::StageSO;
using Core::Stages::StageSectionSO;

std::shared_ptr<Core::Character::CharacterSO> Character(const std::string& anim, const std::string& dependency = {}) {
  auto c = CreateAsset<Core::Character::CharacterSO>(anim);
  c->UsedAnimator = anim.empty() ? "" : "anim/" + anim + ".json";
  c->DependencyAnimator = dependency.empty() ? "" : "anim/" + dependency + ".json";
  return c;
}
std::shared_ptr<StageSectionSO> Section(std::vector<std::vector<std::shared_ptr<Core::Character::CharacterSO>>> groups) {
  auto s = CreateAsset<StageSectionSO>("Section");
  for (auto& g : groups) {
    Core::Stages::EnemySpawnGroup group;
    for (auto& c : g) {
      Core::Stages::EnemySpawn entry;
      entry.enemy = c;
      group.enemySpawn.push_back(entry);
    }
    s->enemySpawnsGroup.push_back(group);
  }
  return s;
}
std::vector<std::string> Addresses(const std::vector<AssetReference>& refs) {
  std::vector<std::string> out;
  for (const auto& r : refs) out.push_back(r.address.substr(5, r.address.size() - 10));  // "anim/X.json" -> X
  return out;
}
}  // namespace

TEST(StageData, SectionAnimatorsGatherNeighboursOnceEach) {
  auto goblin = Character("Goblin", "Knight"), thug = Character("Thug"), rat = Character("Rat"), vava = Character("Vava");
  auto extra = Section({{vava}});
  auto stage = CreateAsset<StageSO>("Stage1");
  StageSO::StoryPath main;
  main.sections = {Section({{goblin}, {goblin, thug}}), Section({{thug}}), Section({{rat}}), Section({{goblin}})};
  main.sections[2]->SetAdditionalSectionToLoad(extra);
  main.sections[2]->SetAdditionalCharacters({Character(""), rat});
  StageSO::StoryPath secret;
  secret.pathID = StageSO::PathID::Secret1;
  secret.sections = {Section({{rat}})};
  stage->paths = {main, secret};
  struct Case {
    StageSO::PathID path;
    int section;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {StageSO::PathID::Main, 0, {"Goblin", "Thug", "Knight"}},  // sections 0 and 1; dependencies after
      {StageSO::PathID::Main, 2, {"Rat", "Thug", "Goblin", "Vava", "Knight"}},  // 2, 1, 3, its extra section
      {StageSO::PathID::Main, 3, {"Goblin", "Rat", "Knight"}},   // the last two only
      {StageSO::PathID::Secret1, 0, {"Rat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(Addresses(stage->SectionAnimators(c.path, c.section)), c.expected);
  }
  stage->paths = {main};
  EXPECT_TRUE(stage->SectionAnimators(StageSO::PathID::Secret1, 0).empty()) << "no such path";
}

TEST_F(Streaming, StageIntrosLoadOnceAndGoWithTheScene) {
  Write("intros/Doctor.json", R"({"type": "Core.IntroSO", "name": "Doctor"})");
  Write("intros/Knight.json", R"({"type": "Core.AnimatorControllerAsset", "name": "Knight"})");
  auto stage = CreateAsset<StageSO>("Stage1");
  EXPECT_TRUE(stage->IntrosLoaded()) << "nothing to stream";
  stage->introsAssetReferences = {AssetReference("intros/Doctor.json"), AssetReference("intros/Missing.json"),
                                  AssetReference("intros/Knight.json")};
  stage->LoadIntros();
  stage->LoadIntros();
  EXPECT_EQ(stage->_introsHandles.size(), 3u) << "a reference already loading is not started again";
  EXPECT_FALSE(stage->IntrosLoaded());
  tw.Step(2);
  EXPECT_TRUE(stage->IntrosLoaded()) << "a failed intro counts as done";
  auto intros = stage->AddressableIntros();
  ASSERT_EQ(intros.size(), 3u);
  ASSERT_TRUE(intros[0]);
  EXPECT_EQ(intros[0]->name(), "Doctor");
  EXPECT_FALSE(intros[1]);
  EXPECT_FALSE(intros[2]) << "an asset that is no intro gives none";
  EXPECT_EQ(Refs("intros/Doctor.json"), 1);
  stage->UnloadIntros();
  EXPECT_EQ(Refs("intros/Doctor.json"), 0);
  EXPECT_EQ(Refs("intros/Knight.json"), 0);
  EXPECT_TRUE(stage->_introsHandles.empty());
  stage->LoadIntros();
  EXPECT_EQ(stage->_introsHandles.size(), 3u) << "loads again after an unload";
  stage->UnloadIntros();
}

TEST_F(Streaming, SceneWithStageStreamsItsFirstSectionThenItsExtraControllers) {
  Write("intros/Doctor.json", R"({"type": "Core.IntroSO", "name": "Doctor"})");
  auto stage = CreateAsset<StageSO>("Stage1");
  stage->introsAssetReferences = {AssetReference("intros/Doctor.json")};
  StageSO::StoryPath main;
  main.sections = {Section({{Character("Goblin")}}), Section({{Character("Thug")}}), Section({{Character("Rat")}})};
  stage->paths = {main};
  GameObject* go = tw.Create("Loader");
  go->SetActive(false);
  auto* loader = go->AddComponent<Core::AddressablesLoader>();
  loader->scenesWithStage.push_back({"Stage1", stage});
  loader->scenesWithAnimators.push_back({"Stage1", {Anim("Knight")}});
  go->SetActive(true);
  loader->LoadAddressablesForScene("Stage1");
  Settle();
  EXPECT_EQ(Refs("intros/Doctor.json"), 1);
  EXPECT_EQ(Refs("anim/Goblin.json"), 1);
  EXPECT_EQ(Refs("anim/Thug.json"), 1) << "section 1 is section 0's neighbour";
  EXPECT_EQ(Refs("anim/Rat.json"), 0);
  EXPECT_EQ(Refs("anim/Knight.json"), 1);
  loader->UnloadAddressablesForScene("Stage1");
  EXPECT_EQ(Refs("intros/Doctor.json"), 0) << "the stage's intros go at once";
  Settle();
  EXPECT_TRUE(loader->ReleasingDone());
  EXPECT_EQ(Refs("anim/Goblin.json"), 0);
  EXPECT_EQ(Refs("anim/Knight.json"), 0);
}

TEST(StageData, AuthoredFirstStageNamesItsEnemies) {
  Testing::TestWorld tw;
  AssetDatabase::Of(tw.world()).SetRoot(std::filesystem::path(BRAWLER_SOURCE_DIR) / "assets");
  auto stage = AssetDatabase::Of(tw.world()).Load<StageSO>("stages/Stage1.json");
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->StageName(), "Stage1");
  std::vector<std::string> got;
  for (const auto& r : stage->SectionAnimators(StageSO::PathID::Main, 0)) got.push_back(r.address);
  EXPECT_EQ(got, (std::vector<std::string>{"characters/animator/Zombie.animator.json",
                                           "characters/animator/Brute.animator.json"}));
  // What the stage names must stream as a controller handle with a readable controller.
  for (const auto& address : got) {
    auto handle = AssetDatabase::Of(tw.world()).Load<Core::AnimatorControllerAsset>(address);
    ASSERT_TRUE(handle) << address;
    EXPECT_TRUE(handle->Controller()) << address;
  }
}
