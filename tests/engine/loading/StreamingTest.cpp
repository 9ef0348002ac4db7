// Streaming by address and reference: handles, reference counts, release and late atlases.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/SpriteAtlasRegistry.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"
#include "engine/testing/SceneFixtures.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {
// Checks the streamer, which loads assets by address and counts the handles that hold them. A load
// returns a handle at once; it completes in a later Step or inside WaitForCompletion, and then
// runs its callbacks. Releasing handles lowers the count of the address, and at zero the asset is
// let go. Later tests cover what happens to handles when their scene or world goes, and sprite
// atlases that are asked for by name and supplied by a listener.
struct Streaming : ::testing::Test {
  void SetUp() override {
    DataErrors::Reset();
    TestRecorder::Calls().clear();
  }
  SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets"};
  AssetStreamer& st() { return AssetStreamer::Of(tw.world()); }
};
}  // namespace

TEST_F(Streaming, TemplateIsLoadedSharedReleasedAndFreed) {
  auto a = st().LoadAssetAsync<GameObject>("tests/prefabs/Enemy.json");
  // The same address wrapped in a reference: both forms must lead to one entry with a count of 2.
  auto b = st().LoadAssetAsync<GameObject>(AssetReference("tests/prefabs/Enemy.json"));
  EXPECT_FALSE(a.IsDone());
  int called = 0;
  a.Completed([&](const AssetHandle<GameObject>& h) {
    ++called;
    EXPECT_NE(h.Result(), nullptr);
  });
  tw.Step();
  ASSERT_TRUE(a.IsDone() && b.IsDone());
  EXPECT_EQ(called, 1);
  EXPECT_EQ(a.Status(), AsyncStatus::Succeeded);
  // This Ref does not keep the template alive. It turns false once the object is gone, which is
  // how the checks below see the moment of release.
  Ref<GameObject> root = a.Result();
  EXPECT_EQ(b.Result(), root.Get()) << "both handles share one template";
  EXPECT_EQ(st().ReferenceCount("tests/prefabs/Enemy.json"), 2);
  GameObject* clone = tw->Instantiate(*root);
  EXPECT_EQ(clone->GetComponent<TestLinker>()->target.Get(), clone->transform()->GetChild(0)->gameObject());

  a.Release();
  // A second release of the same handle must not count, or it would take away the share that b
  // still holds: 2 goes to 1 here, not to 0.
  a.Release();  // once per handle
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(st().ReferenceCount("tests/prefabs/Enemy.json"), 1);
  EXPECT_TRUE(root) << "still held by the other handle";
  b.Release();
  EXPECT_EQ(st().ReferenceCount("tests/prefabs/Enemy.json"), 0);
  EXPECT_FALSE(root) << "the last release frees the template";
  EXPECT_NE(clone->GetComponent<TestLinker>(), nullptr) << "clones made from it stay";
  // A freed address can be loaded again from the start.
  auto again = st().LoadAssetAsync<GameObject>("tests/prefabs/Enemy.json");
  again.WaitForCompletion();
  EXPECT_NE(again.Result(), nullptr);
}

// A load still pending when its world goes never completes; its callbacks, which hold their own
// handle, go with the streamer.
TEST(StreamingTeardown, APendingLoadsCallbacksGoWithItsWorld) {
  // Watches the token without owning it. When the block ends the local pointer goes too, so a
  // callback that was kept alive is the one thing that could stop kept from expiring.
  std::weak_ptr<int> kept;
  {
    SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets"};
    auto h = AssetStreamer::Of(tw.world()).LoadAssetAsync<TestStatsSO>("tests/data/hero_stats.json");
    auto token = std::make_shared<int>(0);
    kept = token;
    h.Completed([token](auto&) { ++*token; });
  }
  EXPECT_TRUE(kept.expired());
}

TEST_F(Streaming, DataAssetsByAddressAndBlockingWait) {
  auto h = st().LoadAssetAsync<TestStatsSO>("tests/data/hero_stats.json");
  // Finishes the load inside the call, with no Step.
  h.WaitForCompletion();
  ASSERT_TRUE(h.IsDone());
  ASSERT_NE(h.Result(), nullptr);
  EXPECT_EQ(h.Result()->name(), "HeroStats");
  // The streamer hands out the object from the shared asset cache, so loading by address and
  // loading directly give the same pointer.
  EXPECT_EQ(h.Result(), tw.assets().Load<TestStatsSO>("tests/data/hero_stats.json"));
  bool late = false;
  h.Completed([&](auto&) { late = true; });
  EXPECT_TRUE(late) << "a callback added after completion runs at once";
}

TEST_F(Streaming, FailedLoadsCompleteEmptyWithAnError) {
  // The addresses fail for different reasons, such as a file that is not there, a path that leaves
  // the asset root and a scene where stats were asked for. The outcome must be the same: the
  // callback still runs, with a null result, and the status is Failed.
  const char* addresses[] = {"tests/data/nothing.json", "", "../outside.json", "tests/scenes/Boot.json"};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    Log::Clear();
    auto h = st().LoadAssetAsync<TestStatsSO>(address);
    bool called = false;
    h.Completed([&](auto& done) {
      called = true;
      EXPECT_EQ(done.Result(), nullptr);
    });
    tw.Step();
    EXPECT_TRUE(called);
    EXPECT_EQ(h.Status(), AsyncStatus::Failed);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Streaming '"));
    h.Release();
  }
  auto t = st().LoadAssetAsync<GameObject>("tests/data/hero_stats.json");
  t.WaitForCompletion();
  EXPECT_EQ(t.Status(), AsyncStatus::Failed) << "a data asset is not a template";
}

TEST_F(Streaming, InstancesAndEverythingASceneAskedForAreReleased) {
  tw.scenes().LoadScene("Stage2");
  tw.Step();
  auto inst = st().InstantiateAsync("tests/prefabs/Enemy.json");
  auto stats = st().LoadAssetAsync<TestStatsSO>("tests/data/base_stats.json");
  tw.Step();
  Ref<GameObject> go = inst.Result();
  ASSERT_TRUE(go);
  // The instance is placed in Stage2, the active scene at that time.
  EXPECT_EQ(go->scene()->name(), "Stage2");
  EXPECT_TRUE(go->GetComponent<TestRecorder>()->IsAwake());
  EXPECT_TRUE(st().ReleaseInstance(go.Get()));
  // The object is destroyed during the step after the release.
  tw.Step();
  EXPECT_FALSE(go) << "releasing an instance destroys it";

  auto kept = st().LoadAssetAsync<TestStatsSO>("tests/data/base_stats.json");
  tw.Step();
  // Two handles, stats and kept, hold the address while Stage2 is loaded.
  EXPECT_EQ(st().ReferenceCount("tests/data/base_stats.json"), 2);
  tw.scenes().LoadScene("Stage1");  // single: Stage2 goes, and with it what it asked for
  tw.Step();
  // Neither handle was released by hand. Both were asked for under Stage2 and lose their hold when
  // it unloads, so code that needs an asset beyond its scene cannot rely on such a handle.
  EXPECT_FALSE(stats.IsValid());
  EXPECT_FALSE(kept.IsValid());
  EXPECT_EQ(st().ReferenceCount("tests/data/base_stats.json"), 0);
}

TEST_F(Streaming, AtlasesAreRequestedLateAndAnsweredByTheGame) {
  auto& atlases = SpriteAtlasRegistry::Of(tw.world());
  std::shared_ptr<SpriteAtlas> got;
  // With no listener the callback is not run, and the log tells why.
  atlases.Request("TestSheet", [&](auto a) { got = a; });
  EXPECT_EQ(got, nullptr);
  EXPECT_TRUE(Log::Contains("Sprite atlas 'TestSheet' was requested but nobody provides atlases"));

  std::vector<AssetHandle<SpriteAtlas>> handles;
  int asked = 0;
  atlases.atlasRequested.Add(Callback<std::string, SpriteAtlasRegistry::Ready>::Lambda(
      this, [&](std::string name, SpriteAtlasRegistry::Ready reply) {
        ++asked;
        // The listener answers later, when its own load completes. The reply is copied into the
        // callback because the listener has returned by then, and the handle is stored so that the
        // atlas stays held.
        auto h = st().LoadAssetAsync<SpriteAtlas>("tests/data/sheet.json");
        h.Completed([reply, name](const AssetHandle<SpriteAtlas>& done) { reply(done.Result()); });
        handles.push_back(h);
      }));
  std::vector<std::shared_ptr<SpriteAtlas>> waiters(2);
  atlases.Request("TestSheet", [&](auto a) { waiters[0] = a; });
  atlases.Request("TestSheet", [&](auto a) { waiters[1] = a; });
  // The second request arrives while the first is unanswered and joins it, so both waiters get the
  // same atlas from one reply.
  EXPECT_EQ(asked, 1) << "one request serves every waiter";
  tw.Step();
  ASSERT_NE(waiters[0], nullptr);
  EXPECT_EQ(waiters[0], waiters[1]);
  EXPECT_EQ(atlases.GetSprite("TestSheet", "right"), waiters[0]->GetSprite("right"));
  atlases.Request("TestSheet", [&](auto a) { got = a; });
  // The atlas is known by now, so the callback runs inside Request and the listener is not asked
  // again.
  EXPECT_EQ(got, waiters[0]);
  EXPECT_EQ(asked, 1);
}

TEST_F(Streaming, ReferencesAreStringsInDataWithAKeyTest) {
  struct Holder {
    AssetReference ref;
    // The same method serves reading and writing, so the field name is given once for both
    // directions.
    void VisitFields(FieldVisitor& v) { v.Field("ref", ref); }
  } h;
  // The return value counts errors, so zero means that the text was read cleanly into the field.
  EXPECT_EQ(Serialization::FromJson(h, R"({"ref": "effects/Hit.json"})"), 0u);
  EXPECT_EQ(h.ref.address, "effects/Hit.json");
  EXPECT_TRUE(h.ref.RuntimeKeyIsValid());
  EXPECT_NE(Serialization::ToJson(h).find("\"effects/Hit.json\""), std::string::npos);
  EXPECT_FALSE(AssetReference().RuntimeKeyIsValid());
  // The key test refuses an address that climbs out of the asset root, before a load is tried.
  EXPECT_FALSE(AssetReference("../x.json").RuntimeKeyIsValid());
}
