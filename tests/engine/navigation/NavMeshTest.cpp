#include <gtest/gtest.h>

#include "engine/jobs/JobSystem.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/MeshCollider.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// A 20 x 10 floor on layer 8 with a wall across the middle (a gap at z > 3) and a crate on
// another layer that the floor mask leaves out.
struct NavScene {
  TestWorld tw;
  NavMeshSurface* surface;
  NavScene() {
    MakeFloor(tw.world(), {}, {20, 10});
    MakeBlock(tw.world(), "Wall", {0, 1, -1}, {1, 2, 8});  // z from -5 to 3
    MakeBlock(tw.world(), "Crate", {6, 0.5f, 0}, {1, 1, 1}, 23);
    GameObject* nav = tw.Create("Navigation");
    surface = nav->AddComponent<NavMeshSurface>();
    surface->settings.layerMask = 1 << kFloorLayer;
    surface->settings.cellSize = 0.2f;
  }
};

float PathLength(const NavMeshPath& p) {
  float len = 0;
  for (size_t i = 1; i < p.corners.size(); ++i) len += (p.corners[i] - p.corners[i - 1]).magnitude();
  return len;
}

}  // namespace

TEST(NavMesh, PathGoesAroundTheWall) {
  NavScene s;
  ASSERT_TRUE(s.surface->BuildNavMesh());
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -2}, {5, 0, -2}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().x, -5, 0.3f);
  EXPECT_NEAR(path.corners.back().x, 5, 0.3f);
  bool passesGap = false;
  for (Vector3 c : path.corners) passesGap |= c.z > 3.f && std::fabs(c.x) < 1.5f;
  EXPECT_TRUE(passesGap);
  EXPECT_GT(PathLength(path), 14.f);  // straight across would be 10

  // An end off the mesh: no path.
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -2}, {50, 0, 0}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
}

TEST(NavMesh, NearestPointAndNotFound) {
  NavScene s;
  ASSERT_TRUE(s.surface->BuildNavMesh());
  NavMeshHit hit;
  // From above the floor: straight down.
  ASSERT_TRUE(NavMesh::SamplePosition({-4, 1, 1}, hit, 3));
  EXPECT_NEAR(hit.position.x, -4, 0.2f);
  EXPECT_NEAR(hit.position.y, 0, 0.2f);
  // Beside the floor's edge (x = 10, eroded by the agent radius): the edge point.
  ASSERT_TRUE(NavMesh::SamplePosition({12, 0, 0}, hit, 3));
  EXPECT_NEAR(hit.position.x, 9.4f, 0.3f);
  EXPECT_NEAR(hit.distance, 2.6f, 0.3f);
  // Too far: not found, and the game decides.
  EXPECT_FALSE(NavMesh::SamplePosition({15, 0, 0}, hit, 3));
  EXPECT_FALSE(hit.hit);
  // The crate's layer is not floor, so the area under it stays walkable; the wall's is not.
  EXPECT_TRUE(NavMesh::SamplePosition({6, 0, 0}, hit, 0.2f));
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -2}, hit, 0.2f));

  // Random point and farthest point land on the mesh, and repeat for the same seed.
  Vector3 r;
  ASSERT_TRUE(NavMesh::RandomPoint(r));
  EXPECT_TRUE(NavMesh::SamplePosition(r, hit, 0.2f));
  Vector3 far = NavMesh::FarthestPointInRandomDirection({-5, 0, 0}, 4, 8);
  EXPECT_GT((far - Vector3(-5, 0, 0)).magnitude(), 2.f);
  EXPECT_LE((far - Vector3(-5, 0, 0)).magnitude(), 8.1f);
  EXPECT_EQ(NavMesh::FarthestPointInRandomDirection({-5, 0, 0}, 4, 0), Vector3(-5, 0, 0));
}

TEST(NavMesh, RebuildReplacesAndCarvesObstacles) {
  NavScene s;
  ASSERT_TRUE(s.surface->BuildNavMesh());
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({-5, 0, 0}, hit, 0.2f));
  GameObject* barrel = s.tw.Create("Barrel");
  barrel->transform()->SetPosition({-5, 0.5f, 0});
  barrel->AddComponent<NavMeshObstacle>();
  ASSERT_TRUE(s.surface->BuildNavMesh());
  EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 0}, hit, 0.2f));
  // Nothing walkable left: the old mesh is gone.
  s.surface->settings.layerMask = 1 << 3;
  EXPECT_FALSE(s.surface->BuildNavMesh());
  EXPECT_FALSE(NavMesh::HasData());
}

TEST(NavMesh, AsyncBuildCompletesOnTheMainThread) {
  NavScene s;
  const auto mainId = std::this_thread::get_id();
  bool done = false, ok = false, onMain = false;
  s.surface->BuildNavMeshAsync([&](bool result) {
    done = true;
    ok = result;
    onMain = std::this_thread::get_id() == mainId;
  });
  EXPECT_TRUE(s.surface->IsBuilding());
  EXPECT_FALSE(NavMesh::HasData());
  // However long the worker takes, its result waits for the next frame's main-thread drain.
  JobSystem::Of(s.tw.world()).pool().WaitIdle();
  EXPECT_FALSE(done);
  EXPECT_FALSE(NavMesh::HasData());
  s.tw.Step();
  ASSERT_TRUE(done);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(onMain);
  EXPECT_FALSE(s.surface->IsBuilding());
  NavMeshPath path;
  EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, -2}, {5, 0, -2}, NavMesh::AllAreas, path));

  // A surface destroyed while its build runs never hears back.
  bool late = false;
  s.surface->BuildNavMeshAsync([&](bool) { late = true; });
  s.tw->Destroy(s.surface->gameObject());
  JobSystem::Of(s.tw.world()).pool().WaitIdle();
  s.tw.Step(2);
  EXPECT_FALSE(late);
}

TEST(NavMesh, BuildsFromMeshFloors) {
  TestWorld tw;
  GameObject* ground = tw.Create("Ground");
  ground->SetLayer(kFloorLayer);
  auto* mesh = ground->AddComponent<MeshCollider>();
  // Clockwise seen from above: still a floor.
  mesh->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3});
  auto* surface = tw.Create("Nav")->AddComponent<NavMeshSurface>();
  surface->settings.layerMask = 1 << kFloorLayer;
  ASSERT_TRUE(surface->BuildNavMesh());
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({2, 0.5f, 2}, hit, 1));
}
