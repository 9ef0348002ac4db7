// Data assets and sprite sheets loaded from the assets folder.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/serialization/DataErrors.h"
#include "engine/testing/TestAssetClasses.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {
// The world is a member, so it already exists when SetUp registers the classes, sets the root and
// clears the error count. Each test gets a new fixture and with it a new world.
struct Assets : ::testing::Test {
  void SetUp() override {
    RegisterTestAssetClasses();
    AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
    DataErrors::Reset();
  }
  TestWorld tw;
  AssetDatabase& db() { return AssetDatabase::Of(tw.world()); }
};
}  // namespace

TEST_F(Assets, LoadsOnceAndSharesWithEveryHolder) {
  auto a = Load<TestStatsSO>("tests/data/hero_stats.json");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(DataErrors::Count(), 0u) << DataErrors::First();
  EXPECT_EQ(a->name(), "HeroStats");
  EXPECT_EQ(a->path(), "tests/data/hero_stats.json");
  EXPECT_EQ(a->hp, 120);
  EXPECT_EQ(a->modules.size(), 2u);
  ASSERT_NE(a->parent, nullptr);
  EXPECT_EQ(a->parent->name(), "base_stats") << "without a name the file name is the asset's name";
  // Different spellings of one path must lead to the same object: a leading "./" and a doubled
  // slash here, the "assets/" prefix on the next line.
  EXPECT_EQ(a->parent, Load<TestStatsSO>("./tests/data//base_stats.json"));
  EXPECT_EQ(a, db().Load<TestStatsSO>("assets/tests/data/hero_stats.json"));
  ASSERT_NE(a->icon, nullptr);
  EXPECT_EQ(a->icon->name(), "left");
}

TEST_F(Assets, SpriteAtlasCutsItsSheet) {
  auto atlas = Load<SpriteAtlas>("tests/data/sheet.json");
  ASSERT_NE(atlas, nullptr);
  ASSERT_NE(atlas->texture, nullptr);
  EXPECT_EQ(atlas->texture->width(), 64);
  EXPECT_EQ(atlas->texture->height(), 32);
  EXPECT_EQ(atlas->spriteCount(), 2);
  auto right = atlas->GetSprite("right");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->texture, atlas->texture);
  // The right cell starts at half of the 64-pixel width: 32 / 64 = 0.5, with the full height of
  // 32.
  EXPECT_EQ(right->uvRect(), Rect(0.5f, 0, 0.5f, 1));
  // The cell is 32 pixels wide, so 2 units mean 16 pixels per unit.
  EXPECT_EQ(right->worldSize(), Vector2(2, 2)) << "its own pixels per unit wins";
  EXPECT_EQ(atlas->GetSprite("left")->worldSize(), Vector2(1, 1));
  EXPECT_EQ(atlas->GetSprite("left")->pivot, Vector2(0.5f, 0));
  EXPECT_EQ(atlas->GetSprite("nope"), nullptr);
  // The part after '#' picks a sprite inside the atlas and gives the very object that GetSprite
  // returns.
  EXPECT_EQ(Load<Sprite>("tests/data/sheet.json#right"), right);
  // Different cells have different colours in the placeholder sheet.
  EXPECT_FALSE(atlas->texture->GetPixel(0, 0) == atlas->texture->GetPixel(40, 0));
}

TEST_F(Assets, MissingOrUnsafePathsGiveNoneAndOneError) {
  const char* paths[] = {"tests/data/missing.json", "../etc/passwd", "/etc/passwd", "tests/data/missing.png",
                         "tests/data/sheet.json#nope"};
  for (const char* p : paths) {
    SCOPED_TRACE(p);
    // Cleared for each path, so the count below belongs to this load alone.
    DataErrors::Reset();
    EXPECT_EQ(db().LoadAsset(p), nullptr);
    EXPECT_EQ(DataErrors::Count(), 1u);
  }
  // The file itself is good and loads as TestStatsSO elsewhere; the mismatch with the requested
  // class alone makes the result null.
  EXPECT_EQ(Load<SpriteAtlas>("tests/data/hero_stats.json"), nullptr) << "wrong class";
  EXPECT_TRUE(Log::Contains("is a Tests.StatsSO, not a Engine.SpriteAtlas"));
}

TEST_F(Assets, EnumeratesByClassAndFreesWhatNobodyHolds) {
  auto paths = db().PathsOf<TestStatsSO>();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "tests/data/hero_stats.json"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "tests/data/base_stats.json"), paths.end());
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "tests/data/sheet.json"), paths.end());

  // This handle is what keeps the asset alive through UnloadUnused below.
  auto held = Load<TestStatsSO>("tests/data/base_stats.json");
  (void)Load<SpriteAtlas>("tests/data/sheet.json");  // cached, held by nobody
  EXPECT_GT(db().UnloadUnused(), 0u);
  // Find looks only at what is loaded, so it gives null although the file is still there to be
  // loaded again.
  EXPECT_EQ(db().Find("tests/data/sheet.json"), nullptr);
  EXPECT_EQ(db().Find("tests/data/base_stats.json"), held);
  held->hp = 1;  // a run-time change lives as long as the asset is held
  // Loading again returns the held object with its changed hp; the file is not read over it.
  EXPECT_EQ(Load<TestStatsSO>("tests/data/base_stats.json")->hp, 1);
}

TEST_F(Assets, RunTimeCopiesAreIndependent) {
  auto a = Load<TestStatsSO>("tests/data/hero_stats.json");
  auto copy = CloneAsset(*a);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "HeroStats");
  // The copy keeps the name but has no path, so it does not stand for the file.
  EXPECT_TRUE(copy->path().empty());
  copy->hp = 1;
  EXPECT_EQ(a->hp, 120);
  // Plain values such as hp are separate in the copy, while a referenced asset is shared by
  // pointer.
  EXPECT_EQ(copy->icon, a->icon);
  EXPECT_EQ(copy->modules.size(), 2u);
}
