// Templates: built once into the hidden store, never live there, cloned with their references.
#include <gtest/gtest.h>

#include "engine/serialization/DataErrors.h"
#include "engine/testing/SceneFixtures.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {
// Loads prefab files as shared templates through tw.assets() and makes independent copies of them
// in tw's world. The data-error tally and the recorder's call list are reached through static
// functions, so SetUp clears both; otherwise one test's entries would show up in the next. tw is a
// member and is built before SetUp runs, so anything recorded during its construction is cleared
// as well.
struct Templates : ::testing::Test {
  void SetUp() override {
    DataErrors::Reset();
    TestRecorder::Calls().clear();
  }
  SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets"};
};
}  // namespace

TEST_F(Templates, LoadOnceNeverWakeAndCloneWithInternalReferences) {
  GameObject* tpl = tw.assets().LoadTemplate("tests/prefabs/Enemy.json");
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(DataErrors::Count(), 0u) << DataErrors::First();
  // The leading "./" must not produce a second template, so different spellings of one path have
  // to end at the same cached object.
  EXPECT_EQ(tw.assets().LoadTemplate("./tests/prefabs/Enemy.json"), tpl);
  EXPECT_TRUE(tpl->scene()->hidden());
  EXPECT_EQ(tpl->tag(), "Enemy");
  EXPECT_EQ(tpl->layer(), 9);
  tw.Step(2);
  EXPECT_TRUE(TestRecorder::Calls().empty()) << "a template never wakes";
  EXPECT_EQ(tw->FindObjectOfType<TestRecorder>(true), nullptr) << "templates are not found by queries";

  GameObject* a = tw->Instantiate(*tpl);
  GameObject* b = tw->Instantiate(*tpl);
  // No Step runs between the two Instantiate calls and this check, so Awake and OnEnable have to
  // fire inside Instantiate, the first clone finishing both before the second starts.
  EXPECT_EQ(TestRecorder::Calls(), (std::vector<std::string>{"Enemy.Awake", "Enemy.OnEnable", "Enemy.Awake", "Enemy.OnEnable"}));
  for (GameObject* clone : {a, b}) {
    auto* link = clone->GetComponent<TestLinker>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->target.Get(), clone->transform()->GetChild(0)->gameObject()) << "points into its own clone";
    EXPECT_EQ(link->recorder.Get(), clone->GetComponent<TestRecorder>());
    ASSERT_EQ(link->modules.size(), 1u) << "components without a copy constructor copy their fields";
    EXPECT_FLOAT_EQ(static_cast<TestPushModule&>(*link->modules[0]).force, 4.f);
    EXPECT_EQ(clone->GetComponent<TestRecorder>()->value, 1);
  }
  // Modules are held through owning pointers, so a clone needs its own module object; a shared
  // address would let a change to one clone alter the template.
  EXPECT_NE(a->GetComponent<TestLinker>()->modules[0].get(), tpl->GetComponent<TestLinker>()->modules[0].get());
}

TEST_F(Templates, NestedTemplatesTakeOverridesAtEveryLevel) {
  GameObject* boss = tw.assets().LoadTemplate("tests/prefabs/Boss.json");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(DataErrors::Count(), 0u) << DataErrors::First();
  GameObject* body = boss->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(body->name(), "BossBody");
  EXPECT_EQ(body->GetComponent<TestRecorder>()->value, 3);
  EXPECT_EQ(boss->GetComponent<TestLinker>()->recorder.Get(), body->GetComponent<TestRecorder>())
      << "an object id given for a component field means that object's component";
  EXPECT_EQ(boss->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(Templates, BuiltInResourcesLoadByName) {
  GameObject* panel = tw.assets().LoadResource("ControllerDisconnect");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "ControllerDisconnect");
  EXPECT_EQ(tw.assets().LoadResource("NoSuchPanel"), nullptr);
  EXPECT_TRUE(Log::Contains("Resource 'NoSuchPanel' not found"));
  // A name that climbs out with "../" also gives null, so resource names do not work as general
  // paths.
  EXPECT_EQ(tw.assets().LoadResource("../scenes/Boot"), nullptr);
}
