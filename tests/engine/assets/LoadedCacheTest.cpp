// Controllers and timelines loaded by path are shared inside one world while held, and two
// worlds in one process each load their own.
#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/testing/TestWorld.h"
#include "engine/timeline/TimelineAsset.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

constexpr const char* kController = "tests/animation/fighter.controller.json";
constexpr const char* kTimeline = "tests/animation/intro.timeline.json";

void UseSourceAssets(TestWorld& tw) { AssetDatabase::Of(tw.world()).SetRoot(std::string(BRAWLER_SOURCE_DIR) + "/assets"); }

TEST(LoadedCache, ControllersAndTimelinesAreSharedWithinAWorldOnly) {
  TestWorld first;
  UseSourceAssets(first);
  auto controller = AnimationAssets::LoadControllerAsset(kController);
  auto timeline = TimelineAsset::LoadAsset(kTimeline);
  ASSERT_TRUE(controller);
  ASSERT_TRUE(timeline);
  EXPECT_EQ(AnimationAssets::LoadControllerAsset(kController), controller);
  EXPECT_EQ(TimelineAsset::LoadAsset(kTimeline), timeline);
  {
    TestWorld second;
    UseSourceAssets(second);
    second->MakeCurrent();
    auto otherController = AnimationAssets::LoadControllerAsset(kController);
    auto otherTimeline = TimelineAsset::LoadAsset(kTimeline);
    ASSERT_TRUE(otherController);
    ASSERT_TRUE(otherTimeline);
    EXPECT_NE(otherController, controller);
    EXPECT_NE(otherTimeline, timeline);
    EXPECT_EQ(AnimationAssets::LoadControllerAsset(kController), otherController);
  }
  first->MakeCurrent();
  EXPECT_EQ(AnimationAssets::LoadControllerAsset(kController), controller);
  // The world holds what it loaded weakly: the caller's handle is the only owner.
  EXPECT_EQ(controller.use_count(), 1);
}

}  // namespace
