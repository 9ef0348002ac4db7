/*
 * Feeds NaN into physics queries, a controller move, a body's velocity and navigation queries,
 * expecting a miss, an empty result or an unchanged or finite position. Everything shares one
 * world with one floor and one built nav mesh, so the valid raycast and sample at the end would
 * expose damage left by any earlier call.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

// Game code with a broken number must get a safe answer, never a poisoned physics world.
TEST(PhysicsBadInput, NotANumberIsRefusedAndTheWorldKeepsWorking) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TestWorld tw(0.02);
  MakeFloor(tw.world());
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  auto* surface = tw.Create("Nav")->AddComponent<NavMeshSurface>();
  ASSERT_TRUE(surface->BuildNavMesh());

  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, nan, 0}, {0, -1, 0}, hit));
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {nan, -1, 0}, hit));
  EXPECT_TRUE(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, nan).empty());
  EXPECT_TRUE(Physics::OverlapSphere({nan, 0, 0}, 1).empty());
  EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, 0.5f, {0, nan, 0}, hit));

  // Cleared so that the message found below can only come from this Move.
  Log::Clear();
  Vector3 before = cc->transform()->position();
  cc->Move({nan, 0, 0});
  EXPECT_EQ(cc->transform()->position(), before);
  EXPECT_TRUE(Log::Contains("is not a number"));

  auto* rb = MakeBlock(tw.world(), "Crate", {3, 2, 0}, {1, 1, 1}, 0)->AddComponent<Rigidbody>();
  rb->SetVelocity({nan, 0, 0});
  // Velocity reaches the position only through stepping, so a check straight after SetVelocity
  // would show nothing.
  tw.Step(5);
  EXPECT_TRUE(std::isfinite(rb->transform()->position().x));

  NavMeshHit nh;
  EXPECT_FALSE(NavMesh::SamplePosition({nan, 0, 0}, nh, 3));
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {nan, 0, 0}, NavMesh::AllAreas, path));

  // Still working afterwards.
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, 1 << kFloorLayer));
  EXPECT_TRUE(NavMesh::SamplePosition({1, 0, 1}, nh, 1));
}
