/*
 * Runs the debug view on small physics and navigation worlds and checks the shapes it emits for
 * colour, position and size. Collect pushes shapes into a recording sink, which is then filtered
 * by kind and colour; the sink's items are cleared before a second collection so that the checks
 * see that one alone. Key presses reach the view only through a world step. The last test needs no
 * world and measures the vertices of a line batch directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/debug/DebugDrawSystem.h"
#include "engine/debug/DebugLineBatch.h"
#include "engine/input/ScriptedInput.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/RecordingDebugDraw.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;
using Kind = RecordingDebugDraw::Kind;

TEST(DebugDraw, PhysicsShowsSolidsAndTriggersInTheirColours) {
  TestWorld tw;
  GameObject* crate = MakeBlock(tw.world(), "Crate", {2, 1, 0}, {2, 2, 2});
  crate->transform()->SetLocalScale({2, 1, 1});
  MakeTriggerBox(tw.world(), "Zone", {-3, 1, 0}, {1, 2, 3}, 6);
  tw.Step();

  RecordingDebugDraw out;
  DebugDrawSystem::Of(tw.world()).Collect(tw.world(), out);
  auto solids = out.Of(Kind::Box, DebugColors::Solid);
  auto triggers = out.Of(Kind::Box, DebugColors::Trigger);
  ASSERT_EQ(solids.size(), 1u);
  ASSERT_EQ(triggers.size(), 1u);
  // For a box, a is the centre and b the half extents; the 1 x 2 x 3 zone therefore reads 0.5, 1,
  // 1.5.
  EXPECT_EQ(solids[0].a, (Vector3{2, 1, 0}));
  EXPECT_EQ(solids[0].b, (Vector3{2, 1, 1}));  // half of 2 x 2 x 2, stretched along x
  EXPECT_EQ(triggers[0].a, (Vector3{-3, 1, 0}));
  EXPECT_EQ(triggers[0].b, (Vector3{0.5f, 1, 1.5f}));

  // A disabled collider takes no part, so it is not shown.
  crate->GetComponent<BoxCollider>()->SetEnabled(false);
  out.items.clear();
  DebugDrawSystem::Of(tw.world()).Collect(tw.world(), out);
  EXPECT_TRUE(out.Of(Kind::Box, DebugColors::Solid).empty());
}

TEST(DebugDraw, NavigationShowsTheMeshAndThePathsFoundWhileOn) {
  TestWorld tw;
  MakeFloor(tw.world(), {}, {20, 10});
  MakeBlock(tw.world(), "Wall", {0, 1, -1}, {1, 2, 8});
  auto* surface = tw.Create("Navigation")->AddComponent<NavMeshSurface>();
  // The mask holds one bit per layer, and the settings have to be in place before the build.
  surface->settings.layerMask = 1 << kFloorLayer;
  surface->settings.cellSize = 0.2f;
  ASSERT_TRUE(surface->BuildNavMesh());
  auto& view = DebugDrawSystem::Of(tw.world());

  NavMeshPath unseen;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 2}, {5, 0, 2}, NavMesh::AllAreas, unseen));
  RecordingDebugDraw out;
  // Collecting works with the view off and still yields the mesh; only the paths depend on the
  // switch.
  view.Collect(tw.world(), out);
  EXPECT_FALSE(out.Of(Kind::Line, DebugColors::Navigation).empty());
  EXPECT_TRUE(out.Of(Kind::Line, DebugColors::Path).empty());  // found while the view was off

  view.SetEnabled(true);
  tw.Step();
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -2}, {5, 0, -2}, NavMesh::AllAreas, path));
  out.items.clear();
  view.Collect(tw.world(), out);
  auto lines = out.Of(Kind::Line, DebugColors::Path);
  // A path of n corners gives n - 1 segments. The assertion also keeps the i + 1 index below in
  // range.
  ASSERT_EQ(lines.size(), path.corners.size() - 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].a, path.corners[i]);
    EXPECT_EQ(lines[i].b, path.corners[i + 1]);
  }
}

TEST(DebugDraw, TheToggleKeySwitchesTheView) {
  TestWorld tw;
  auto& view = DebugDrawSystem::Of(tw.world());
  auto& input = ScriptedInput::Of(tw.world());
  Keyboard* keyboard = input.AddKeyboard();
  EXPECT_FALSE(DebugDrawSystem::IsOn(tw.world()));
  input.Press(keyboard, DebugDrawSystem::kToggleKey);
  tw.Step();
  EXPECT_TRUE(DebugDrawSystem::IsOn(tw.world()));
  tw.Step(3);  // held: no second switch
  EXPECT_TRUE(view.enabled());
  input.Release(keyboard, DebugDrawSystem::kToggleKey);
  tw.Step();
  // The release has had a step of its own, so this counts as a fresh press and switches the view
  // off.
  input.Press(keyboard, DebugDrawSystem::kToggleKey);
  tw.Step();
  EXPECT_FALSE(view.enabled());
}

TEST(DebugDraw, LineBatchOutlinesShapes) {
  DebugLineBatch batch;
  batch.Box({0, 0, 0}, {1, 1, 1}, Quaternion::identity(), DebugColors::Solid);
  EXPECT_EQ(batch.vertices().size(), 24u);  // 12 edges
  // Every corner of a box with half extents 1 is at (±1, ±1, ±1), so the squared length is exactly
  // 3.
  for (auto& v : batch.vertices()) EXPECT_EQ(v.position.sqrMagnitude(), 3.f);
  batch.Clear();
  batch.Sphere({0, 2, 0}, 0.5f, DebugColors::Solid);
  // Three circles, with two end points for each segment.
  EXPECT_EQ(batch.vertices().size(), 3u * 2 * DebugLineBatch::kCircleSegments);
  for (auto& v : batch.vertices()) EXPECT_NEAR((v.position - Vector3{0, 2, 0}).magnitude(), 0.5f, 1e-4f);
  batch.Clear();
  batch.Capsule({0, 0, 0}, {0, 2, 0}, 0.5f, DebugColors::Solid);
  for (auto& v : batch.vertices()) {
    // Clamping y gives the nearest point on the capsule's axis: a vertex at y = 2.5 is measured
    // from (0, 2, 0).
    float y = std::clamp(v.position.y, 0.f, 2.f);
    EXPECT_NEAR((v.position - Vector3{0, y, 0}).magnitude(), 0.5f, 1e-4f);
  }
  batch.Text({1, 2, 3}, "hit", DebugColors::Hitbox);
  ASSERT_EQ(batch.labels().size(), 1u);
  EXPECT_EQ(batch.labels()[0].text, "hit");
}
