// The data registry: merging by type and tag, tag queries and withdrawal on destroy.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Ref.h"
#include "engine/testing/TestWorld.h"
#include "game/core/data/DataContainer.h"

using namespace Engine;
using Core::DataContainer;

namespace {

struct RegistryEntrySO : DataAsset {};
struct DerivedEntrySO : RegistryEntrySO {};
ENGINE_REGISTER_CLASS(RegistryEntrySO, "Tests.RegistryEntrySO");
ENGINE_REGISTER_CLASS(DerivedEntrySO, "Tests.DerivedEntrySO");

struct Registry : ::testing::Test {
  Testing::TestWorld tw;
  void SetUp() override {
    DataContainer::Containers().clear();
    Log::Clear();
  }
  void TearDown() override { DataContainer::Containers().clear(); }
  static std::shared_ptr<DataAsset> Asset(const char* name) {
    auto a = std::make_shared<RegistryEntrySO>();
    a->SetName(name);
    return a;
  }
  DataContainer* Make(const char* objName, const char* type, const char* tag, std::vector<std::shared_ptr<DataAsset>> data) {
    auto* c = tw.Create(objName)->AddComponent<DataContainer>();
    c->baseType.SetSelectedType(type);
    c->dataTag.tag = tag;
    c->Data = std::move(data);
    return c;
  }
};

}  // namespace

TEST_F(Registry, SameTypeAndTagMergeIntoTheFirst) {
  auto a = Asset("a"), b = Asset("b"), c = Asset("c");
  DataContainer* first = Make("First", "Tests.RegistryEntrySO", "", {a, b});
  tw.Step();
  Ref<GameObject> second(Make("Second", "Tests.RegistryEntrySO", "", {b, c})->gameObject());
  tw.Step(2);
  EXPECT_FALSE(second.Get()) << "the merged container goes";
  EXPECT_EQ(first->Data, (std::vector<std::shared_ptr<DataAsset>>{a, b, c}));
  EXPECT_TRUE(Log::Contains("Appended 1 entries from Second to First (duplicates skipped 1)"));
  EXPECT_EQ(DataContainer::GetContainer("Tests.RegistryEntrySO", ""), first);
  EXPECT_EQ(DataContainer::Containers().size(), 1u);
}

TEST_F(Registry, TagQueriesAndExactTypes) {
  DataContainer* player = Make("P", "Tests.RegistryEntrySO", "Player", {Asset("p")});
  DataContainer* enemy = Make("E", "Tests.RegistryEntrySO", "Enemy", {Asset("e")});
  DataContainer* derived = Make("D", "Tests.DerivedEntrySO", "Enemy", {Asset("d")});
  Make("Empty", "Tests.RegistryEntrySO", "Other", {});
  Make("NoFirst", "Tests.RegistryEntrySO", "Other", {nullptr, Asset("x")});
  tw.Step();
  const std::string T = "Tests.RegistryEntrySO";
  EXPECT_EQ(DataContainer::GetContainer(T, "Enemy"), enemy);
  EXPECT_EQ(DataContainer::GetContainer(T, "Any"), player);
  EXPECT_EQ(DataContainer::GetContainer(T, DataContainer::Accessor::NoTag), nullptr);
  EXPECT_EQ(DataContainer::GetContainer(T, "Other"), nullptr) << "empty or first-missing containers never register";
  EXPECT_EQ(DataContainer::GetContainers(T), (std::vector<DataContainer*>{player, enemy}));
  EXPECT_EQ(DataContainer::GetContainers("Tests.DerivedEntrySO"), (std::vector<DataContainer*>{derived}));
  // A type name that names no class gives a key with no type.
  DataContainer* unknown = Make("U", "Tests.NoSuchType", "", {Asset("u")});
  tw.Step();
  EXPECT_EQ(DataContainer::GetContainer("", ""), unknown);
  // A destroyed container withdraws.
  tw->DestroyImmediate(enemy->gameObject());
  EXPECT_EQ(DataContainer::GetContainer(T, "Enemy"), nullptr);
}
