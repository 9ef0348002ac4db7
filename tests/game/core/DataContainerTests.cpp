// The data registry: merging by type and tag, tag queries, withdrawal on destroy, streamed
// entries, and object lists found by their exact class.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/scene/Ref.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Singleton.h"
#include "game/core/data/DataContainer.h"
#include "game/core/data/ObjListManager.h"
#include "game/core/types/ObjList.h"
#include "tests/game/core/TempAssets.h"

using namespace Engine;
using Core::DataContainer;

namespace {

// Two registered types, one derived from the other, so the tests can tell a match on the exact
// type from a match on a base type.
struct RegistryEntrySO : DataAsset {};
struct DerivedEntrySO : RegistryEntrySO {};
ENGINE_REGISTER_CLASS(RegistryEntrySO, "Tests.RegistryEntrySO");
ENGINE_REGISTER_CLASS(DerivedEntrySO, "Tests.DerivedEntrySO");

struct Registry : ::testing::Test {
  Testing::TestWorld tw;
  void SetUp() override {
    // Starts from an empty registry and an empty log, because the tests count containers and
    // search the log for messages.
    DataContainer::Containers(tw.world()).clear();
    Log::Clear();
  }
  void TearDown() override { DataContainer::Containers(tw.world()).clear(); }
  static std::shared_ptr<DataAsset> Asset(const char* name) {
    auto a = std::make_shared<RegistryEntrySO>();
    a->SetName(name);
    return a;
  }
  // The fields are filled after AddComponent, so the container must not be looked up until the
  // world has stepped; registration happens there and uses the type, tag and data set here.
  DataContainer* Make(const char* objName, const char* type, const char* tag, std::vector<std::shared_ptr<DataAsset>> data) {
    auto* c = tw.Create(objName)->AddComponent<DataContainer>();
    c->baseType.SetSelectedType(type);
    c->dataTag.tag = tag;
    c->Data = std::move(data);
    return c;
  }
};

}  // namespace

// The first holds a, b and the second brings b, c. Only c is new, so the result is a, b, c, with
// the first container's order kept.
TEST_F(Registry, SameTypeAndTagMergeIntoTheFirst) {
  auto a = Asset("a"), b = Asset("b"), c = Asset("c");
  DataContainer* first = Make("First", "Tests.RegistryEntrySO", "", {a, b});
  // Lets First register on its own before Second exists, which fixes who merges into whom.
  tw.Step();
  // Held through a Ref because the object is destroyed by the merge; the Ref then reads as null
  // where a raw pointer would dangle.
  Ref<GameObject> second(Make("Second", "Tests.RegistryEntrySO", "", {b, c})->gameObject());
  tw.Step(2);
  EXPECT_FALSE(second.Get()) << "the merged container goes";
  EXPECT_EQ(first->Data, (std::vector<std::shared_ptr<DataAsset>>{a, b, c}));
  EXPECT_TRUE(Log::Contains("Appended 1 entries from Second to First (duplicates skipped 1)"));
  EXPECT_EQ(DataContainer::GetContainer("Tests.RegistryEntrySO", ""), first);
  EXPECT_EQ(DataContainer::Containers(tw.world()).size(), 1u);
}

TEST_F(Registry, TagQueriesAndExactTypes) {
  DataContainer* player = Make("P", "Tests.RegistryEntrySO", "Player", {Asset("p")});
  DataContainer* enemy = Make("E", "Tests.RegistryEntrySO", "Enemy", {Asset("e")});
  DataContainer* derived = Make("D", "Tests.DerivedEntrySO", "Enemy", {Asset("d")});
  Make("Empty", "Tests.RegistryEntrySO", "Other", {});
  // Has a usable entry, but its first slot is null, and that is enough to keep it from
  // registering.
  Make("NoFirst", "Tests.RegistryEntrySO", "Other", {nullptr, Asset("x")});
  tw.Step();
  const std::string T = "Tests.RegistryEntrySO";
  EXPECT_EQ(DataContainer::GetContainer(T, "Enemy"), enemy);
  // "Any" ignores the tag and gives the container registered first, here the player's.
  EXPECT_EQ(DataContainer::GetContainer(T, "Any"), player);
  // NoTag is a query for untagged containers, and both registered ones of this type carry a tag.
  EXPECT_EQ(DataContainer::GetContainer(T, DataContainer::Accessor::NoTag), nullptr);
  EXPECT_EQ(DataContainer::GetContainer(T, "Other"), nullptr) << "empty or first-missing containers never register";
  // The derived container shares the Enemy tag but is absent here, since it is kept under its own
  // type.
  EXPECT_EQ(DataContainer::GetContainers(T), (std::vector<DataContainer*>{player, enemy}));
  EXPECT_EQ(DataContainer::GetContainers("Tests.DerivedEntrySO"), (std::vector<DataContainer*>{derived}));
  // A type name that names no class gives a key with no type.
  DataContainer* unknown = Make("U", "Tests.NoSuchType", "", {Asset("u")});
  tw.Step();
  // The unknown type is reached with an empty type name and an empty tag.
  EXPECT_EQ(DataContainer::GetContainer("", ""), unknown);
  // A destroyed container withdraws.
  tw->DestroyImmediate(enemy->gameObject());
  // The derived container with the same tag is still registered, but it does not stand in for the
  // one that left.
  EXPECT_EQ(DataContainer::GetContainer(T, "Enemy"), nullptr);
}

TEST_F(Registry, StreamedEntriesJoinInReferenceOrderBeforeRegistering) {
  CoreTesting::TempAssets assets;
  for (const char* n : {"a", "b", "c"})
    assets.Write(std::string("data/") + n + ".json", std::string(R"({"type": "Tests.RegistryEntrySO", "name": ")") + n + "\"}");
  assets.Use(tw.world());
  auto x = Asset("x");
  // Mixes a direct entry with streamed ones: x stays first, and the loaded assets are added behind
  // it.
  DataContainer* mixed = Make("Mixed", "Tests.RegistryEntrySO", "Player", {x});
  // c is listed before a, so the result x, c, a shows that the order of the references counts, not
  // the order of names.
  mixed->AddressableData = {AssetReference("data/c.json"), AssetReference("data/a.json")};
  DataContainer* streamed = Make("Streamed", "Tests.RegistryEntrySO", "Enemy", {});
  // Four references, of which one names a missing file and one is empty. The two good ones close
  // up to b, a.
  streamed->AddressableData = {AssetReference("data/b.json"), AssetReference("data/missing.json"), AssetReference(""),
                               AssetReference("data/a.json")};
  tw.Step();
  EXPECT_EQ(DataContainer::GetContainer("Tests.RegistryEntrySO", "Enemy"), nullptr) << "not before its loads finished";
  EXPECT_EQ(DataContainer::GetContainer("Tests.RegistryEntrySO", "Player"), nullptr);
  // Waits for both containers to register, up to a limit, so a failed load that never ended the
  // wait would fail here instead of hanging.
  ASSERT_TRUE(tw.StepUntil([this] { return DataContainer::Containers(tw.world()).size() == 2; }, 30)) << "a failed load ends the wait";
  ASSERT_EQ(mixed->Count(), 3);
  EXPECT_EQ((*mixed)[0], x);
  EXPECT_EQ((*mixed)[1]->name(), "c");
  EXPECT_EQ((*mixed)[2]->name(), "a");
  ASSERT_EQ(streamed->Count(), 2) << "failed and empty references leave no gap";
  EXPECT_EQ((*streamed)[0]->name(), "b");
  EXPECT_EQ((*streamed)[1]->name(), "a");
  EXPECT_TRUE(Log::Contains("could not load \"data/missing.json\""));
  EXPECT_TRUE(Log::Contains("names no asset"));
  EXPECT_EQ(DataContainer::GetContainer("Tests.RegistryEntrySO", "Enemy"), streamed);
  // A later container of the same key pours its streamed entry in; the load stays held.
  DataContainer* late = Make("Late", "Tests.RegistryEntrySO", "Enemy", {});
  late->AddressableData = {AssetReference("data/c.json")};
  // Taken before stepping, since the late container is destroyed once its entry has been handed
  // over.
  Ref<GameObject> lateObject(late->gameObject());
  tw.Step(5);
  EXPECT_FALSE(lateObject.Get());
  ASSERT_EQ(streamed->Count(), 3);
  EXPECT_EQ((*streamed)[2]->name(), "c");
  // c.json is held once for Mixed and once for Late, whose hold passes to the container that took
  // its entry. Dropping it with Late would leave 1.
  EXPECT_EQ(AssetStreamer::Of(tw.world()).ReferenceCount("data/c.json"), 2) << "the Player container's load and the one handed over";
  // Only failed loads: nothing to register.
  DataContainer* none = Make("None", "Tests.RegistryEntrySO", "None", {});
  // With its one reference failing, the container ends up empty, and empty containers do not
  // register.
  none->AddressableData = {AssetReference("data/missing.json")};
  tw.Step(5);
  EXPECT_EQ(DataContainer::GetContainer("Tests.RegistryEntrySO", "None"), nullptr);
}

namespace {
struct EntryListSO : DataAsset, Core::ObjList<Core::IListable*> {};
// Is an EntryListSO by inheritance, which makes it the tempting wrong answer when that base class
// is asked for.
struct NarrowEntryListSO : EntryListSO {};
struct OtherListSO : DataAsset, Core::ObjList<Core::IListable*> {};
struct TestListManager : Core::ObjListManager {
  ENGINE_CLONEABLE(TestListManager)
};
ENGINE_REGISTER_CLASS(TestListManager, "Tests.TestListManager");
}  // namespace

TEST_F(Registry, ObjListsAreFoundByTheirExactClass) {
  // Clears any earlier manager, so the one created below becomes the instance.
  Core::BaseSingleton::ResetRunState();
  auto narrow = std::make_shared<NarrowEntryListSO>();
  auto other = std::make_shared<OtherListSO>();
  auto plain = std::make_shared<EntryListSO>();
  auto* manager = tw.Create("Lists")->AddComponent<TestListManager>();
  // The leading null checks that the search passes over missing entries.
  manager->objLists = {nullptr, narrow, other};
  EXPECT_EQ(Core::ObjListManager::Instance(), manager);
  EXPECT_EQ(manager->GetObjList<EntryListSO>(), nullptr) << "a derived list is not a match";
  EXPECT_EQ(manager->GetObjList<NarrowEntryListSO>(), narrow);
  EXPECT_EQ(manager->GetObjList<OtherListSO>(), other);
  // The search sees the list as it is now, so adding the exact class at the end is enough for it
  // to be found, past the derived one.
  manager->objLists.push_back(plain);
  EXPECT_EQ(manager->GetObjList<EntryListSO>(), plain);
}
