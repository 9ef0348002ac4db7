// Object pools: growth, wipe and decommission rules on a headless world.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Singleton.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/pools/PoolManager.h"
#include "tests/game/core/SceneFlowDoubles.h"
#include "tests/game/core/TempAssets.h"

using namespace Engine;
using Core::PoolManager;

namespace {

// A pool key built in memory. Tests pass its address both to create a pool and to look it up
// again, so the key has to stay in scope for as long as its pool is used. The template is held
// through a Ref, whose Get gives null once the object is destroyed.
struct TestKey : Core::IPoolable {
  std::string keyName;
  Ref<GameObject> tpl;
  // While this is false, GetItem hands out nothing, even if the pool still has a free copy.
  bool allowed = true;
  // Decides what the wipe before a stage change does with the pool: true drops it whole, false
  // keeps it and takes its copies back.
  bool character = false;
  GameObject* PoolableGameObject() override { return tpl.Get(); }
  bool Allowed() const override { return allowed; }
  std::string name() const override { return keyName; }
  bool HoldsCharacters() const override { return character; }
};

// A key read from a data file, as stage content names its pooled effects.
struct FileKey : Core::PoolableSO {
  // The JSON the test writes holds just a type and a name, so the test fills this in after
  // loading.
  Ref<GameObject> tpl;
  GameObject* PoolableGameObject() override { return tpl.Get(); }
  bool Allowed() const override { return true; }
};
// This string must match the "type" value in the JSON the test writes, which is how the loaded
// file becomes a FileKey.
ENGINE_REGISTER_CLASS(FileKey, "Testing.PoolFileKey");

struct Pools : ::testing::Test {
  Testing::TestWorld tw;
  PoolManager* pm = nullptr;
  void SetUp() override {
    // Singletons keep static state that outlives a test, so it is cleared before this test's world
    // makes its own.
    Core::BaseSingleton::ResetRunState();
    CoreTesting::RecordSceneLoads(tw.world());
    Log::Clear();
    // The registry exists before the manager is asked for. PoolWipe at the end of these tests
    // covers the opposite order.
    tw.Create("Registry")->AddComponent<Core::StageChangeRegistry>();
    pm = PoolManager::Instance();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use pm without
    // checking it.
    ASSERT_TRUE(pm);
  }
  // Makes the template as a live object in the test world and returns the key by value; the copied
  // Ref still points at the same template. The object is called name + "Template", so log lines
  // with the bare name come from the key.
  TestKey Key(const std::string& name, bool character = false) {
    TestKey k;
    k.keyName = name;
    k.tpl = Ref<GameObject>(tw.Create(name + "Template"));
    k.character = character;
    return k;
  }
};

}  // namespace

TEST_F(Pools, GetItemGrowsByOneAndReusesTheFirstFree) {
  TestKey fx = Key("Spark");
  pm->CreateItemPool(&fx, 3, false);
  GameObject* root = pm->transform_->gameObject();
  EXPECT_EQ(root->name(), "ObjectPool");
  // The manager scales a root it makes itself; ExistingRootKeepsItsScale shows that one already in
  // the scene stays at 1.
  EXPECT_FLOAT_EQ(root->transform()->localScale().y, 1.15f);
  EXPECT_FALSE(fx.tpl->activeSelf()) << "copies start inactive";
  // Each of these calls leaves its copy in use, so three calls exhaust the pool of three and the
  // next request has to grow it to four.
  for (int i = 0; i < 3; ++i) pm->GetItem(&fx, {float(i), 0, 0}, Quaternion::identity(), false, true);
  GameObject* fourth = pm->GetItem(&fx, false);
  ASSERT_TRUE(fourth);
  EXPECT_EQ(pm->GetSize(&fx), 4);
  EXPECT_FALSE(fourth->activeSelf());
  EXPECT_EQ(pm->GetItem(&fx, false), fourth) << "not activated, so still free";
  EXPECT_EQ(pm->GetAllInUse(&fx).size(), 3u);
  // The fourth copy is still free at this point, so a null result can come just from the key being
  // refused.
  fx.allowed = false;
  Log::Clear();
  EXPECT_EQ(pm->GetItem(&fx, true), nullptr);
  EXPECT_EQ(Log::Count(""), 0) << "a key that is not allowed gives nothing, silently";
}

TEST_F(Pools, CreateItemPoolSizes) {
  struct Case {
    int amount;
    bool expand;
    int expected;
  };
  // Each case starts from a pool of 5. Asking for 3 is below that size and leaves 5. Asking for 8
  // without expand tops the pool up to 8, while with expand the 8 are added to the 5, giving 13.
  for (Case c : {Case{3, true, 5}, Case{8, false, 8}, Case{8, true, 13}}) {
    SCOPED_TRACE(c.amount);
    // The amount 8 occurs twice, so the suffix keeps the key names apart: "K8" and "K8e".
    TestKey k = Key("K" + std::to_string(c.amount) + (c.expand ? "e" : ""));
    pm->CreateItemPool(&k, 5, false);
    pm->CreateItemPool(&k, c.amount, c.expand);
    EXPECT_EQ(pm->GetSize(&k), c.expected);
    // The key is a local of this round, so its pool is dropped before the key goes out of scope.
    pm->DecommissionPool(&k, 0);
  }
  TestKey empty = Key("Empty");
  int created = 0;
  pm->OnPoolCreation += Callback<Core::IPoolable*>::Lambda(this, [&](Core::IPoolable*) { ++created; });
  // An amount of 0 is logged as an error, yet the pool is registered and announced, empty. Its
  // first GetItem then grows it from 0 to 1.
  pm->CreateItemPool(&empty, 0, false);
  EXPECT_TRUE(Log::Contains("Incorrect amount, must be greater than 0"));
  EXPECT_TRUE(pm->PoolExists(&empty));
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(pm->GetParentObjectPool(&empty, false, true));
  EXPECT_TRUE(pm->GetItem(&empty, false));
  EXPECT_EQ(pm->GetSize(&empty), 1);
  Log::Clear();
  EXPECT_EQ(pm->GetItem(nullptr, true), nullptr);
  EXPECT_TRUE(Log::Contains("Value cannot be null!"));
}

TEST_F(Pools, DelayedDecommissionForgetsAtOnceAndDestroysLater) {
  TestKey fx = Key("Smoke");
  pm->CreateItemPool(&fx, 2, false);
  // One copy is taken out and hung under another object, so the pool cannot find it by walking its
  // own children and has to remember it.
  GameObject* moved = pm->GetItem(&fx, {}, Quaternion::identity(), false, true);
  GameObject* holder = tw.Create("Character");
  moved->transform()->SetParent(holder->transform());
  // Refs are taken while both objects are alive, because a raw pointer could not be checked after
  // the destroy.
  Ref<GameObject> movedRef(moved), parentRef(pm->GetParentObjectPool(&fx, false, false));
  pm->DecommissionPool(&fx, 2);
  EXPECT_FALSE(pm->PoolExists(&fx));
  Log::Clear();
  EXPECT_EQ(pm->GetItem(&fx, false), nullptr);
  EXPECT_TRUE(Log::Contains("ItemPool does not exist Create it first"));
  // 1.9 seconds is short of the delay of 2, so the objects must still be there; 0.3 more makes
  // 2.2, which is past it.
  tw.StepSeconds(1.9);
  EXPECT_TRUE(movedRef.Get());
  tw.StepSeconds(0.3);
  EXPECT_FALSE(movedRef.Get()) << "a moved instance goes with its pool";
  EXPECT_FALSE(parentRef.Get()) << "nothing else was under the pool object";
  EXPECT_TRUE(Log::Contains("Decommission Smoke pool"));
  GameObject* stranger = tw.Create("Stranger");
  // An object that belongs to no pool is left alone. The step gives a deferred destroy the chance
  // to run before the check.
  pm->RemoveFromPool(stranger);
  tw.Step();
  EXPECT_TRUE(Ref<GameObject>(stranger).Get());
}

TEST_F(Pools, WipeBeforeAStageChangeDropsCharacterPoolsOnly) {
  // Two keys hold characters, so the wipe has to remove more than one pool in the same pass.
  TestKey a = Key("Axel", true), b = Key("Blaze", true), fx = Key("Hit"), item = Key("Apple");
  for (TestKey* k : {&a, &b, &fx, &item}) {
    pm->CreateItemPool(k, 2, false);
    pm->GetItem(k, {}, Quaternion::identity(), false, true);
  }
  Ref<GameObject> axelPool(pm->GetParentObjectPool(&a, false, false));
  Log::Clear();
  // The test does not call the wipe itself: it runs because the manager hooked it to this event.
  Core::StageChangeRegistry::Instance()->BeforeStageChangeInvoke();
  tw.Step();
  EXPECT_FALSE(pm->PoolExists(&a));
  EXPECT_FALSE(pm->PoolExists(&b));
  EXPECT_FALSE(axelPool.Get());
  EXPECT_TRUE(pm->GetAllInUse(&fx).empty());
  EXPECT_TRUE(pm->GetAllInUse(&item).empty());
  // The list follows the header directly and has just the two kept pools, in the order they were
  // created. Each still counts 2 because its copies were taken back, not destroyed.
  EXPECT_TRUE(Log::Contains("Pool count after wipe:\nHit:2\nApple:2\n"));
}

TEST_F(Pools, ExistingRootKeepsItsScale) {
  // Drop the root the manager made, so the scene's own one is found.
  tw->DestroyImmediate(pm->transform_->gameObject());
  pm->transform_ = nullptr;
  // Cleared together with transform_, so that the next CreateItemPool looks for a root again
  // instead of relying on the destroyed one.
  pm->isInit = false;
  // The name is what the manager goes by, so it must be exactly "ObjectPool".
  GameObject* own = tw.Create("ObjectPool");
  TestKey k = Key("Crate");
  pm->CreateItemPool(&k, 1, false);
  EXPECT_EQ(pm->transform_, own->transform());
  EXPECT_FLOAT_EQ(own->transform()->localScale().y, 1.f);
}

namespace {
struct EnableCounter : Component {
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  // Lets the component be copied along with the template, which is how each pooled copy gets
  // counters of its own.
  ENGINE_CLONEABLE(EnableCounter)
};
/// Stands in for a pooled unit: notes that it was killed at once.
struct KillRecorder : Component, Core::IQuickKillable {
  // Borrowed from the running test. It is null on the template and on fresh copies, and QuickKill
  // then records nothing.
  std::vector<GameObject*>* killed = nullptr;
  void QuickKill() override {
    if (killed) killed->push_back(gameObject());
  }
  ENGINE_CLONEABLE(KillRecorder)
};
}  // namespace

TEST_F(Pools, DisableAllQuickKillsAndTheDangerousFormRunsHandlersAgain) {
  for (bool danger : {false, true}) {
    SCOPED_TRACE(danger);
    TestKey k = Key(danger ? "Danger" : "Plain");
    k.tpl->AddComponent<EnableCounter>();
    k.tpl->AddComponent<KillRecorder>();
    pm->CreateItemPool(&k, 3, false);
    GameObject* a = pm->GetItem(&k, {}, Quaternion::identity(), false, true);
    GameObject* b = pm->GetItem(&k, {}, Quaternion::identity(), false, true);
    auto* counter = a->GetComponent<EnableCounter>();
    // Handing the copy out has already switched it on, so the counts restart here and show just
    // what the disabling does.
    counter->enables = counter->disables = 0;
    std::vector<GameObject*> killed;
    for (GameObject* go : {a, b}) go->GetComponent<KillRecorder>()->killed = &killed;
    if (danger) pm->DisableAllDanger();
    else pm->DisableAll();
    EXPECT_EQ(killed, (std::vector<GameObject*>{a, b})) << "only instances in use";
    EXPECT_TRUE(pm->GetAllInUse(&k).empty());
    // The copy starts switched on and ends switched off. The plain form switches it off once: 0
    // enables, 1 disable. The dangerous form goes off, on and off again: 1 enable, 2 disables.
    EXPECT_EQ(counter->enables, danger ? 1 : 0);
    EXPECT_EQ(counter->disables, danger ? 2 : 1);
    // The copies point at this round's killed list, so their pool has to go before the next round
    // disables everything again.
    pm->DecommissionPool(&k, 0);
  }
}

// An effect moved under a character and destroyed with it leaves no entry behind: the pool
// hands out its other instances, grows past the lost one and decommissions cleanly.
TEST_F(Pools, AnInstanceDestroyedWithItsNewParentIsForgotten) {
  TestKey fx = Key("Spark");
  pm->CreateItemPool(&fx, 2, false);
  GameObject* a = pm->GetItem(&fx, false);
  // GetItem with false hands a copy out without switching it on, and a copy that is off counts as
  // free. Without this line the next call would return the same one.
  a->SetActive(true);
  GameObject* b = pm->GetItem(&fx, false);
  b->SetActive(true);
  GameObject* fighter = tw.Create("Fighter");
  a->transform()->SetParent(fighter->transform(), false);
  // The destroy takes effect during the step and takes the copy along as a child of the fighter.
  tw->Destroy(fighter);
  tw.Step();
  b->SetActive(false);
  EXPECT_EQ(pm->GetItem(&fx, false), b);
  b->SetActive(true);
  GameObject* grown = pm->GetItem(&fx, false);
  ASSERT_TRUE(grown);
  EXPECT_NE(grown, b);
  // The lost copy is not counted: b and the grown one make 2, where a stale entry would make it 3.
  EXPECT_EQ(pm->GetSize(&fx), 2);
  EXPECT_EQ(pm->GetAllInUse(&fx), std::vector<GameObject*>{b});
  pm->DecommissionPool(&fx, 0);
  tw.Step();
  EXPECT_FALSE(pm->PoolExists(&fx));
}

// Instances given back in any order are reused earliest-made first.
TEST_F(Pools, TheEarliestMadeFreeInstanceIsReusedFirst) {
  TestKey fx = Key("Spark");
  pm->CreateItemPool(&fx, 5, false);
  std::vector<GameObject*> taken;
  for (int i = 0; i < 5; ++i) {
    taken.push_back(pm->GetItem(&fx, false));
    taken.back()->SetActive(true);
  }
  // Given back in the order 3, 1, but handed out as 1, 3: the order of making decides, not the
  // order of return.
  taken[3]->SetActive(false);
  taken[1]->SetActive(false);
  EXPECT_EQ(pm->GetItem(&fx, false), taken[1]);
  taken[1]->SetActive(true);
  EXPECT_EQ(pm->GetItem(&fx, false), taken[3]);
  // Switched off while hidden under a switched-off parent: still found before the pool grows.
  GameObject* hidden = tw.Create("Hidden");
  hidden->SetActive(false);
  taken[3]->SetActive(true);
  taken[0]->transform()->SetParent(hidden->transform(), false);
  // The parent already hides this copy, so all that changes is its own active flag. The other four
  // are in use, so it is the one free copy, and missing it would grow the pool to 6.
  taken[0]->SetActive(false);
  EXPECT_EQ(pm->GetItem(&fx, false), taken[0]);
  EXPECT_EQ(pm->GetSize(&fx), 5);
}

// Given back while hidden under a switched-off parent, it still comes before a later free one.
TEST_F(Pools, OneGivenBackWhileHiddenComesBeforeALaterFreeOne) {
  TestKey fx = Key("Spark");
  pm->CreateItemPool(&fx, 3, false);
  std::vector<GameObject*> taken;
  for (int i = 0; i < 3; ++i) {
    taken.push_back(pm->GetItem(&fx, false));
    taken.back()->SetActive(true);
  }
  GameObject* hidden = tw.Create("Hidden");
  hidden->SetActive(false);
  taken[0]->transform()->SetParent(hidden->transform(), false);
  taken[2]->SetActive(false);
  EXPECT_EQ(pm->GetItem(&fx, false), taken[2]);
  // Copy 2 was the first free one a moment ago. Copy 0 was made earlier, so once it is given back
  // it has to take precedence, although its parent hid it before and after.
  taken[0]->SetActive(false);
  EXPECT_EQ(pm->GetItem(&fx, false), taken[0]);
  // Its own flag counts as in use even though the switched-off parent still hides it.
  taken[0]->SetActive(true);
  EXPECT_EQ(pm->GetItem(&fx, false), taken[2]) << "back in use: the next free one is handed out";
}

// The manager made on demand before the managers' scene brings the registry: the wipe still
// runs before the next stage change.
TEST(PoolWipe, IsRegisteredWhicheverWakesFirst) {
  // Uses no fixture, because Pools always makes the registry first. Each round gets a fresh world
  // and fresh singletons.
  for (bool registryFirst : {false, true}) {
    Core::BaseSingleton::ResetRunState();
    Testing::TestWorld tw;
    CoreTesting::RecordSceneLoads(tw.world());
    if (registryFirst) tw.Create("Registry")->AddComponent<Core::StageChangeRegistry>();
    PoolManager* pm = PoolManager::Instance();
    ASSERT_TRUE(pm);
    // In the second-order round the manager lives through a whole step with no registry to hook
    // into.
    tw.Step();
    if (!registryFirst) tw.Create("Registry")->AddComponent<Core::StageChangeRegistry>();
    tw.Step();
    TestKey hero;
    hero.keyName = "Hero";
    hero.tpl = Ref<GameObject>(tw.Create("HeroTemplate"));
    hero.character = true;
    pm->CreateItemPool(&hero, 1, false);
    auto* registry = Core::StageChangeRegistry::Instance();
    ASSERT_TRUE(registry);
    // The wipe must be hooked exactly once: 0 would leave the pools in place, and 2 would run it
    // twice.
    EXPECT_EQ(registry->BeforeStageChange.Count(10), 1) << registryFirst;
    registry->BeforeStageChangeInvoke();
    EXPECT_FALSE(pm->PoolExists(&hero)) << registryFirst;
  }
  // The last world is already gone, so the singleton state that referred to it is cleared for the
  // tests that follow.
  Core::BaseSingleton::ResetRunState();
}

TEST_F(Pools, AKeyWhoseAssetIsUnloadedWithItsStageIsStillReadByTheNextWipe) {
  CoreTesting::TempAssets files;
  files.Write("fx/Dust.json", R"({"type": "Testing.PoolFileKey", "name": "Dust"})");
  files.Use(tw.world());
  auto key = AssetDatabase::Of(tw.world()).Load<FileKey>("fx/Dust.json");
  ASSERT_TRUE(key);
  key->tpl = Ref<GameObject>(tw.Create("DustTemplate"));
  // The manager gets a bare pointer, so it has to secure its own hold on the asset for the key to
  // outlive the stage.
  pm->CreateItemPool(key.get(), 2, false);
  pm->GetItem(key.get(), {}, Quaternion::identity(), false, true);
  // A weak pointer watches the key without keeping it alive, so it would expire if the pool did
  // not hold the key.
  std::weak_ptr<FileKey> watch = key;
  key.reset();  // the stage that named it is gone
  auto cleanup = SceneManager::Of(tw.world()).UnloadUnusedAssets();
  ASSERT_TRUE(tw.StepUntil([&] { return cleanup->isDone(); }, 10));
  ASSERT_FALSE(watch.expired()) << "the pool holds its key";
  Log::Clear();
  Core::StageChangeRegistry::Instance()->BeforeStageChangeInvoke();
  tw.Step();
  EXPECT_TRUE(Log::Contains("Pool count after wipe:\nDust:2\n"));
  // The temporary from lock keeps the key alive until the end of this whole expression.
  EXPECT_TRUE(pm->GetAllInUse(watch.lock().get()).empty());
}
