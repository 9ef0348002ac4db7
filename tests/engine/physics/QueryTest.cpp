/*
 * Places boxes, triggers and controllers at known spots, casts rays and shapes at them and
 * compares the hits with distances worked out by hand. The Physics calls take no world, so a test
 * sets up its TestWorld before it asks anything. Where an object has moved, SyncTransforms runs
 * between the move and the query. The last two tests move one trigger through a table of changes
 * and check that the backend follows, both at once and after further steps.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// A floor on layer 8, a crate on layer 23 above it, a trigger on layer 6 above that.
struct QueryScene {
  // Holds the objects the pointers below refer to, so they are good only while this scene lives.
  TestWorld tw;
  GameObject* floor;
  GameObject* crate;
  BoxCollider* zone;
  QueryScene() {
    floor = MakeFloor(tw.world());
    crate = MakeBlock(tw.world(), "Crate", {0, 2, 0}, {1, 1, 1}, 23);
    zone = MakeTriggerBox(tw.world(), "Zone", {0, 4, 0}, {1, 1, 1}, 6);
  }
};

}  // namespace

TEST(Queries, RaycastHonoursMasksAndTriggers) {
  QueryScene s;
  struct Case {
    const char* name;
    int mask;
    QueryTriggerInteraction q;
    const char* first;  // nullptr: no hit
    float distance;
  };
  // Rays start at y = 10 and go down, so a distance is 10 minus the top of what is hit: the zone
  // ends at 4.5 (5.5), the crate at 2.5 (7.5), the floor at 0 (10).
  const Case cases[] = {
      {"everything", AllLayers, QueryTriggerInteraction::UseGlobal, "Zone", 5.5f},
      {"triggers ignored", AllLayers, QueryTriggerInteraction::Ignore, "Crate", 7.5f},
      {"floor only", 1 << 8, QueryTriggerInteraction::Collide, "Floor", 10.f},
      {"two floor layers", (1 << 8) | (1 << 23), QueryTriggerInteraction::Collide, "Crate", 7.5f},
      {"nothing there", 1 << 3, QueryTriggerInteraction::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool got = Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 50, c.mask, c.q);
    ASSERT_EQ(got, c.first != nullptr);
    // A miss leaves no collider to look at, so the checks below must be skipped.
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject()->name(), c.first);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 10 - c.distance, 1e-3f);
  }
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 3.f));  // too short to reach
  // A ray that names no trigger mode follows this global switch: the zone, though nearer, is now
  // passed over and the crate is hit.
  Physics::SetQueriesHitTriggers(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Crate");
}

TEST(Queries, AllHitsCastsAndOverlaps) {
  QueryScene s;
  // The hits are expected nearest first, and the zone counts although no trigger mode is given.
  auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, 50);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->gameObject()->name(), "Zone");
  EXPECT_EQ(all[1].collider->gameObject()->name(), "Crate");
  EXPECT_EQ(all[2].collider->gameObject()->name(), "Floor");

  RaycastHit hit;
  // The distance is how far the sphere's centre travels: it stops 0.5 above the crate's top, at y
  // = 3, so 10 - 3 = 7.
  ASSERT_TRUE(Physics::SphereCast({0, 10, 0}, 0.5f, {0, -1, 0}, hit, 50, AllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Crate");
  EXPECT_NEAR(hit.distance, 7.f, 0.05f);
  // The second argument holds half sizes: the box's underside starts at 9.5 and has that far to go
  // to the floor. At x = 3 it also passes clear of the crate.
  ASSERT_TRUE(Physics::BoxCast({3, 10, 0}, {0.5f, 0.5f, 0.5f}, {0, -1, 0}, hit, Quaternion::identity(), 50, 1 << 8));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Floor");
  EXPECT_NEAR(hit.distance, 9.5f, 0.05f);

  // The sphere spans y 2.3 to 3.3, which reaches the crate's top at 2.5 but not the zone's
  // underside at 3.5.
  auto near = Physics::OverlapSphere({0, 2.8f, 0}, 0.5f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->gameObject()->name(), "Crate");
  EXPECT_TRUE(Physics::OverlapBox({0, 4, 0}, {0.2f, 0.2f, 0.2f}, Quaternion::identity(), AllLayers,
                                  QueryTriggerInteraction::Ignore)
                  .empty());
  EXPECT_EQ(Physics::OverlapBox({0, 4, 0}, {0.2f, 0.2f, 0.2f}).size(), 1u);

  // Moved this frame: queries see it once transforms are pushed.
  s.crate->transform()->SetPosition({10, 2, 0});
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 50, AllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Floor");
}

TEST(Queries, ControllersAreSeenUnlessTheyOptOut) {
  TestWorld tw;
  MakeFloor(tw.world());
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit, 20));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
  // No step or sync follows, so the flag must count from the very next query. The ray runs level
  // at y = 1 and has nothing else to hit.
  cc->detectCollisions = false;
  EXPECT_FALSE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit, 20));
}

TEST(Queries, ColliderBoundsAndClosestPoint) {
  TestWorld tw;
  GameObject* box = MakeBlock(tw.world(), "Box", {1, 2, 3}, {2, 2, 2}, 0);
  auto* col = box->GetComponent<BoxCollider>();
  EXPECT_EQ(col->bounds().min(), Vector3(0, 1, 2));
  // A point outside is pulled to the surface, here from x = 5 to the face at x = 2; the next line
  // shows that a point inside comes back unchanged.
  EXPECT_EQ(col->ClosestPoint({5, 2, 3}), Vector3(2, 2, 3));
  EXPECT_EQ(col->ClosestPoint({1, 2, 3}), Vector3(1, 2, 3));
  box->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  // The bounds follow the turn without a sync: half sizes of 1 in x and z, turned 45 degrees,
  // reach cos 45 + sin 45 = 1.414 along x.
  EXPECT_NEAR(col->bounds().extents.x, std::sqrt(2.f), 1e-4f);
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 10});
  Vector3 p = cc->ClosestPoint({0, 5, 10});
  EXPECT_NEAR(p.y, 2.08f, 1e-4f);  // top of the capsule
  EXPECT_EQ(col->layer(), 0);
}

TEST(Queries, AStillTriggerIsFoundWhereItWasLastMovedOrResized) {
  TestWorld tw;
  MakeFloor(tw.world());
  BoxCollider* zone = MakeTriggerBox(tw.world(), "Zone", {0, 4, 0}, {1, 1, 1}, 6);
  tw.Step(3);  // long still: its bounds are old news to the broadphase
  struct Case {
    const char* name;
    Vector3 position;
    float scale;
    float hitX, distance;  // a ray down from y = 20 at hitX meets its top
    float missX;           // one at missX meets nothing
  };
  // The rows share one zone, so each starts from the pose the last one left and their order
  // matters. The top is at 4 + scale / 2: scale 3 gives 5.5 and a distance of 14.5. There hitX 4.2
  // lies inside the new span 1.5 to 4.5 but outside the old 2.5 to 3.5, so stale bounds would miss
  // it.
  const Case cases[] = {
      {"moved", {3, 4, 0}, 1, 3, 15.5f, 0},
      {"grown in place", {3, 4, 0}, 3, 4.2f, 14.5f, 0},
      {"back where it was", {0, 4, 0}, 1, 0, 15.5f, 3},
      {"moved the other way", {-3, 4, 0}, 1, -3, 15.5f, 0},
  };
  // The mask holds layer 6 alone, so the floor cannot answer a ray that should miss the zone.
  auto down = [](float x, RaycastHit& hit) {
    return Physics::Raycast({x, 20, 0}, {0, -1, 0}, hit, 50, 1 << 6, QueryTriggerInteraction::Collide);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zone->transform()->SetPosition(c.position);
    zone->transform()->SetLocalScale({c.scale, c.scale, c.scale});
    Physics::SyncTransforms();
    // The steps add up: the casts come after 0, 1 and 3 frames in all.
    for (int frames : {0, 1, 2}) {  // at once, and kept by the steps after it
      SCOPED_TRACE(frames);
      tw.Step(frames);
      RaycastHit hit;
      ASSERT_TRUE(down(c.hitX, hit));
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
      EXPECT_FALSE(down(c.missX, hit));
    }
  }
}

// The physics keeps a collider's pose while its transform's change count stays: every change
// above it, and a change of its own shape, must still reach the backend.
TEST(Queries, ATriggerBelowOthersIsFoundAfterEveryChangeAboveIt) {
  TestWorld tw;
  Transform* top = tw.Create("Top")->transform();
  Transform* mid = tw.Create("Mid", top)->transform();
  Transform* other = tw.Create("Other")->transform();
  BoxCollider* zone = MakeTriggerBox(tw.world(), "Zone", {}, {1, 1, 1}, 6);
  zone->transform()->SetParent(mid, false);
  zone->transform()->SetLocalPosition({1, 4, 0});
  tw.Step(2);
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The changes pile up in table order. Once mid hangs under other, top has nothing below it, so
  // "top moved again" must leave the zone where it is.
  const Case cases[] = {
      {"top moved", [&] { top->SetPosition({3, 0, 0}); }},
      {"mid scaled", [&] { mid->SetLocalScale({2, 1.5f, 2}); }},
      {"top turned", [&] { top->SetRotation(Quaternion::Euler(0, 90, 0)); }},
      {"nothing", [] {}},
      {"mid under other, local kept", [&] { mid->SetParent(other, false); }},
      {"other moved", [&] { other->SetPosition({-5, 1, 2}); }},
      {"top moved again", [&] { top->SetPosition({0, 0, 0}); }},
      {"the box's centre moved", [&] { zone->center = {0, 1, 0}; }},
      {"the box grown", [&] { zone->size = {2, 2, 2}; }},
      {"other scaled", [&] { other->SetLocalScale({1, 2, 1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    Physics::SyncTransforms();
    // The target comes from the collider itself and is read once, before the steps, so a step that
    // shifted the box would show. The ray starts at y = 20, and the last row lifts the top to 1 +
    // 2 * 1.5 * 6 = 19; a new row must keep it below 20.
    const Bounds b = zone->bounds();
    for (int frames : {0, 1}) {
      SCOPED_TRACE(frames);
      tw.Step(frames);
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({b.center.x, 20, b.center.z}, {0, -1, 0}, hit, 50, 1 << 6,
                                   QueryTriggerInteraction::Collide));
      EXPECT_EQ(hit.collider, zone);
      EXPECT_NEAR(hit.distance, 20 - b.max().y, 1e-3f);
    }
  }
}
