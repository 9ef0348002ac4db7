// Pools keyed by a streamed template: the template comes from the cache, decommissioning gives
// it back (also when the manager went before a delayed decommission ended); the lazy parent
// walk and the shader read-ahead of a waking manager.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Singleton.h"
#include "game/core/pools/ManagedPoolableGameObject.h"
#include "game/core/pools/PoolManager.h"
#include "game/core/streaming/AddressableManager.h"
#include "tests/game/core/SceneFlowDoubles.h"
#include "tests/game/core/TempAssets.h"

using namespace Engine;
using Core::ManagedPoolableGameObject;
using Core::PoolManager;

namespace {

// Gives each test a world whose asset folder holds one prefab, and a pool manager living in that
// world. The folder is declared before the world, so it is destroyed after it and the files
// outlast whatever the world still reads.
struct ManagedPools : ::testing::Test {
  CoreTesting::TempAssets assets;
  Testing::TestWorld tw;
  PoolManager* pm = nullptr;

  void SetUp() override {
    // Singleton and cache state is static and would carry over from an earlier test, so it is
    // cleared before the manager is asked for.
    Core::BaseSingleton::ResetRunState();
    CoreTesting::RecordSceneLoads(tw.world());
    Core::AddressableManager::ResetForRun();
    Log::Clear();
    assets.Write("prefabs/Spark.json", R"({"root": {"id": 1, "name": "Spark", "components": []}})");
    assets.Use(tw.world());
    // Nobody has created a manager at this point; asking for the instance makes one. It comes last
    // so that the prefab and asset folder are ready.
    pm = PoolManager::Instance();
    ASSERT_TRUE(pm);
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the static cache lets go of its
    // templates while the world still exists.
    Core::AddressableManager::ResetForRun();
  }
  // Pools are looked up by the raw pointer of the key, so a test has to hold on to the returned
  // shared pointer for as long as it uses the pool.
  std::shared_ptr<ManagedPoolableGameObject> Key(const char* name, const char* address) {
    auto k = CreateAsset<ManagedPoolableGameObject>(name);
    k->reference = Core::AssetReferenceGameObject(address);
    return k;
  }
  // Counts the holds on the Spark template in this world's streamer: 1 while a pool uses it, 0
  // once it has been given back.
  int Refs() { return AssetStreamer::Of(tw.world()).ReferenceCount("prefabs/Spark.json"); }
};

}  // namespace

TEST_F(ManagedPools, InstancesComeFromTheStreamedTemplateAndDecommissionReleasesIt) {
  auto key = Key("SparkPool", "prefabs/Spark.json");
  pm->CreateItemPool(key.get(), 2, false);
  ASSERT_EQ(pm->GetSize(key.get()), 2);
  GameObject* spark = pm->GetItem(key.get(), false);
  ASSERT_TRUE(spark);
  // Only the beginning is compared, because a copy's name may have something after the template's
  // name.
  EXPECT_EQ(spark->name().rfind("Spark", 0), 0u) << spark->name();
  EXPECT_EQ(Core::AddressableManager::loadedGameObjects.count("prefabs/Spark.json"), 1u);
  EXPECT_EQ(Refs(), 1) << "the pool's template is held once, however many instances";
  // A delay of 0 acts within the call: the count is 0 below without a single step of the world.
  pm->DecommissionPool(key.get(), 0);
  EXPECT_EQ(Refs(), 0);
  EXPECT_EQ(Core::AddressableManager::loadedGameObjects.count("prefabs/Spark.json"), 0u);
  EXPECT_TRUE(Log::Contains("Decommission SparkPool pool"));
}

TEST_F(ManagedPools, InvalidReferenceGivesNoTemplate) {
  auto key = Key("Nothing", "");
  EXPECT_EQ(key->PoolableGameObject(), nullptr);
  // The key itself is still allowed, so the pool below stays empty for want of a template and not
  // because the key was refused.
  EXPECT_TRUE(key->Allowed());
  pm->CreateItemPool(key.get(), 1, false);
  EXPECT_EQ(pm->GetSize(key.get()), 0) << "nothing to copy";
}

TEST_F(ManagedPools, DelayedDecommissionWhoseManagerWentStillReleases) {
  auto key = Key("SparkPool", "prefabs/Spark.json");
  pm->CreateItemPool(key.get(), 1, false);
  ASSERT_EQ(Refs(), 1);
  pm->DecommissionPool(key.get(), 2);
  tw.StepSeconds(1);
  EXPECT_EQ(Refs(), 1) << "still waiting";
  // The manager goes one second into a two-second delay. The template must be released right then,
  // as the waiting work goes with its manager.
  tw->DestroyImmediate(pm->gameObject());
  EXPECT_EQ(Refs(), 0);
  // Stepping past the moment when the delay would have ended shows that the count is not touched
  // again.
  tw.StepSeconds(2);
  EXPECT_EQ(Refs(), 0);
}

TEST_F(ManagedPools, ParentWalkIsLazy) {
  // Both keys point at the same prefab but are separate objects, so each gets its own pool.
  auto a = Key("A", "prefabs/Spark.json"), b = Key("B", "prefabs/Spark.json");
  auto walk = pm->GetParentObjectsPool({a.get(), b.get()}, true, true);
  EXPECT_FALSE(pm->PoolExists(a.get())) << "nothing is asked before the walk";
  auto it = walk.begin();
  // Reading the first element creates the pool for A alone; B's is not made until the walk gets
  // there.
  GameObject* first = *it;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "A");
  EXPECT_TRUE(pm->PoolExists(a.get()));
  EXPECT_FALSE(pm->PoolExists(b.get()));
  int count = 0;
  // The loop calls begin again on the same walk, whose first iterator was never advanced, and
  // still sees both parents.
  for (GameObject* parent : walk) count += parent != nullptr;
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(pm->PoolExists(b.get()));
}

TEST_F(ManagedPools, WakingManagerReadsItsShadersAhead) {
  // The manager from SetUp is removed first, so that the one built by hand can take its place.
  tw->DestroyImmediate(pm->gameObject());
  GameObject* go = tw.Create("Pools");
  // Kept inactive until the collection is assigned, because the read-ahead happens on waking and
  // would otherwise find none.
  go->SetActive(false);
  auto* manager = go->AddComponent<PoolManager>();
  manager->ShaderVariantCollection = CreateAsset<Core::ShaderVariantCollection>("Warm");
  // The same shader with and without a keyword counts as two variants, hence the 2 in the message.
  manager->ShaderVariantCollection->variants = {{"Sprite-Default", {}}, {"Sprite-Default", {"SHADOW"}}};
  Log::Clear();
  go->SetActive(true);
  EXPECT_TRUE(Log::Contains("Warmed up 2 shaders in "));
}

TEST_F(ManagedPools, MissingTemplateIsNotCached) {
  auto key = Key("Ghost", "prefabs/Missing.json");
  EXPECT_EQ(key->PoolableGameObject(), nullptr);
  EXPECT_EQ(Core::AddressableManager::loadedGameObjects.count("prefabs/Missing.json"), 0u);
  EXPECT_EQ(AssetStreamer::Of(tw.world()).ReferenceCount("prefabs/Missing.json"), 0) << "the failed load is given back";
  // The file appears after the first request failed. A remembered failure would make the same key
  // return null again.
  assets.Write("prefabs/Missing.json", R"({"root": {"id": 1, "name": "Ghost", "components": []}})");
  EXPECT_TRUE(key->PoolableGameObject()) << "asked again once the file is there";
}
