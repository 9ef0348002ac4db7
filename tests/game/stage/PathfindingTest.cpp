// Navigation queries on Stage1's own floor, built as the stage builds it.
#include <gtest/gtest.h>

#include <optional>

#include "engine/debug/DebugDrawSystem.h"
#include "engine/debug/DebugLineBatch.h"
#include "engine/loading/SceneManager.h"
#include "engine/navigation/NavMesh.h"
#include "game/ai/TaskSupport.h"
#include "game/core/StageChangeRegistry.h"
#include "game/stage/Pathfinding.h"
#include "tests/game/stage/StageFixtures.h"

using Core::Pathfinding;
using namespace StageTesting;

namespace {

// Asks Pathfinding for points, paths and on-mesh answers on the floor of Stage1. The fixture loads
// the stage, takes the Pathfinding instance and builds the mesh before each test body, so the
// queries run against a mesh that is already there. Some tests judge the returned values, others
// collect the debug lines the queries leave in the world and check their place, colour and
// lifetime. The stage-start build is reached through StageChangeRegistry, once with the stage up
// and once from a bare world.
struct Navigation : ::testing::Test {
  StageWorld w;
  Pathfinding* nav = nullptr;
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use nav without
    // checking it again.
    ASSERT_TRUE(w.LoadStage("Stage1"));
    nav = Pathfinding::Instance();
    ASSERT_TRUE(nav);
    nav->BuildNavMesh(false);
    ASSERT_TRUE(Engine::NavMesh::HasData());
  }
};

TEST_F(Navigation, NearestPointsAreFoundOrReportedMissing) {
  Engine::Vector3 p;
  ASSERT_TRUE(nav->TryNearestPointOnNavMesh({10, 0, 2}, 3, p));
  EXPECT_NEAR(p.x, 10, 0.3f);
  // The accepted point lies below z 6.1, at least 4.4 from the probe at 10.5. A search held to the
  // given 3 could not reach it.
  ASSERT_TRUE(nav->TryNearestPointOnNavMesh({10, 0, 10.5f}, 3, p)) << "5 units off the floor: the second look, within 6";
  EXPECT_NEAR(p.x, 10, 0.5f);
  EXPECT_LT(p.z, 6.1f);
  // The 7s are a marker: if they are still there after the failed call, the out parameter was not
  // written.
  Engine::Vector3 untouched{7, 7, 7};
  EXPECT_FALSE(nav->TryNearestPointOnNavMesh({10, 0, 40}, 3, untouched));
  EXPECT_EQ(untouched, (Engine::Vector3{7, 7, 7})) << "nothing found is never a point";
  // This form has no success flag, so a miss comes back as a default Vector3.
  EXPECT_EQ(nav->NearestPointOnNavMesh({10, 0, 40}, 3), (Engine::Vector3{}));
}

TEST_F(Navigation, PathsFarPointsAndOnMeshTests) {
  auto corners = nav->GetPath({0, 0, 2}, {30, 0, 3}, false);
  ASSERT_GE(corners.size(), 2u);
  EXPECT_NEAR(corners.back().x, 30, 0.3f);
  EXPECT_FALSE(nav->GetPath({0, 0, 2}, {30, 0, 9}, true).empty()) << "an end off the mesh is moved onto it";
  // With a radius of 0.5, a point at height 3 would miss the floor if its height counted.
  EXPECT_TRUE(nav->IsOnNavMesh({20, 3, 2}, 0.5f)) << "tested at height 0";
  EXPECT_FALSE(nav->IsOnNavMesh({20, 0, 20}, 0.5f));
  const Engine::Vector3 from{20, 0, 2};
  // With 0 as the last argument the start itself comes back, so exact equality holds. With 30 the
  // direction is random, so the next check asks for more than 1 unit of travel, not for a fixed
  // place.
  EXPECT_EQ(nav->FindFarthestPointOnNavMeshRandomDirection(from, 4, 0), from);
  const Engine::Vector3 far = nav->FindFarthestPointOnNavMeshRandomDirection(from, 4, 30);
  EXPECT_GT((far - from).magnitude(), 1.f);
}

// An on-mesh test shows where it looked: a vertical line through the point for a second, green
// when the mesh is there and red when not.
TEST_F(Navigation, OnMeshTestsShowAVerticalLineForASecond) {
  ASSERT_TRUE(nav->IsOnNavMesh({20, 0, 2}, 0.5f));
  ASSERT_FALSE(nav->IsOnNavMesh({24, 0, 20}, 0.5f));
  // Collects a fresh batch on each call, so the answer reflects the lines alive at that moment.
  // Vertices come in pairs, one pair per line, and the first end must lie below height 0 and the
  // second above it. Without a match the result is empty.
  auto lineAt = [&](float x, float z) -> std::optional<Engine::Color> {
    Engine::DebugLineBatch batch;
    Engine::DebugDrawSystem::Of(w.world()).Collect(w.world(), batch);
    const auto& v = batch.vertices();
    for (size_t i = 0; i + 1 < v.size(); i += 2)
      if (v[i].position.x == x && v[i].position.z == z && v[i + 1].position.x == x && v[i + 1].position.z == z &&
          v[i].position.y < 0 && v[i + 1].position.y > 0)
        return v[i].color;
    return std::nullopt;
  };
  const auto found = lineAt(20, 2);
  const auto missed = lineAt(24, 20);
  ASSERT_TRUE(found && missed);
  EXPECT_GT(found->g, 0.9f);
  EXPECT_LT(found->r, 0.2f);
  EXPECT_GT(missed->r, 0.9f);
  EXPECT_LT(missed->g, 0.2f);
  w.tw.StepSeconds(0.5);
  EXPECT_TRUE(lineAt(20, 2));
  // 0.5 and 0.6 make 1.1 seconds, just past the lifetime of one second.
  w.tw.StepSeconds(0.6);
  EXPECT_FALSE(lineAt(20, 2));
  EXPECT_FALSE(lineAt(24, 20));

  // The enemies' own looks (dodge, charge, return) go through the same test and show too.
  EXPECT_TRUE(Core::AI::TaskSupport::IsOnNavMesh(nav, {12, 0, 2}, 0.25f));
  EXPECT_FALSE(Core::AI::TaskSupport::IsOnNavMesh(nav, {12, 0, 30}, 0.25f));
  EXPECT_TRUE(lineAt(12, 2));
  EXPECT_TRUE(lineAt(12, 30));
}

// Every path asked for is drawn corner to corner in red for 0.3 s.
TEST_F(Navigation, PathsAreShownInRedForAThirdOfASecond) {
  const auto corners = nav->GetPath({0, 0, 2}, {30, 0, 3}, false);
  ASSERT_GE(corners.size(), 2u);
  // Counts the neighbouring corner pairs that have a red line between them. The break counts a
  // pair once even if its line was drawn twice, so three corners give at most 2.
  auto redSegments = [&] {
    Engine::DebugLineBatch batch;
    Engine::DebugDrawSystem::Of(w.world()).Collect(w.world(), batch);
    const auto& v = batch.vertices();
    size_t n = 0;
    for (size_t i = 1; i < corners.size(); ++i)
      for (size_t k = 0; k + 1 < v.size(); k += 2)
        if (v[k].position == corners[i - 1] && v[k + 1].position == corners[i] && v[k].color.r > 0.9f &&
            v[k].color.g < 0.1f && v[k].color.b < 0.1f) {
          ++n;
          break;
        }
    return n;
  };
  EXPECT_EQ(redSegments(), corners.size() - 1);
  w.tw.StepSeconds(0.2);
  EXPECT_EQ(redSegments(), corners.size() - 1);
  // 0.2 and 0.15 make 0.35 seconds, past the 0.3 a path stays visible.
  w.tw.StepSeconds(0.15);
  EXPECT_EQ(redSegments(), 0u);
}

TEST_F(Navigation, TheStageStartListRebuildsTheMeshLast) {
  auto* registry = Core::StageChangeRegistry::Instance();
  ASSERT_TRUE(registry);
  // One listener at this order means one rebuild per stage start; a second registration would make
  // the count 2.
  EXPECT_EQ(registry->OnStageStart.Count(Pathfinding::BuildOrder), 1);
  registry->OnStageStartedInvoke();
  EXPECT_TRUE(Engine::NavMesh::HasData()) << "the old mesh serves until the new one is in";
  w.tw.Step(5);
  EXPECT_TRUE(Engine::NavMesh::HasData());
}

// A stage scene started alone wakes before the managers' scene is in: the mesh's stage-start
// build is registered once the lists arrive, and the stage is played on a mesh built once.
TEST(NavigationAlone, AStageStartedBeforeTheManagersRegistersItsBuildWhenTheListsArrive) {
  Engine::Log::Clear();
  Engine::Testing::TestWorld tw;
  Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  Engine::AssetDatabase::Of(tw.world()).SetRoot(BRAWLER_SOURCE_DIR "/assets");
  // Static state outlives a single test's world, so it is reset before the scene loads and its
  // objects wake.
  Core::BaseSingleton::ResetRunState();
  Core::Character::CharacterServices::Reset();
  Engine::SceneManager::Of(tw.world()).LoadScene("Stage1", Engine::LoadSceneMode::Single);
  // The limit of 300 turns a build that does not come into a failed assertion instead of an
  // endless wait.
  ASSERT_TRUE(tw.StepUntil([] { return Core::StageChangeRegistry::HasInstance() && Engine::NavMesh::HasData(); }, 300));
  EXPECT_EQ(Core::StageChangeRegistry::Instance()->OnStageStart.Count(Pathfinding::BuildOrder), 1);
  Core::Character::CharacterServices::Reset();
}

}  // namespace
