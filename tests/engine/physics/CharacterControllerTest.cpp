#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Drives a controller the way the game's movement does: walking velocity in x/z, gravity
// accumulating in the air and a small downward push while grounded.
struct Walker {
  CharacterController* cc;
  float vy = 0;
  void Run(Vector3 walk, int steps, float dt = 0.02f) {
    for (int i = 0; i < steps; ++i) {
      vy = cc->isGrounded() ? -0.125f : vy - 9.81f * dt;
      cc->Move(Vector3(walk.x * dt, vy * dt, walk.z * dt));
    }
  }
};

Vector3 Feet(CharacterController* cc) { return cc->transform()->position(); }

}  // namespace

TEST(CharacterController, WalksOnFloorAndStaysGrounded) {
  TestWorld tw;
  MakeFloor(tw.world());
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  Walker w{cc};
  w.Run({5, 0, 0}, 50);  // one second at 5 m/s
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(cc).x, 5.f, 0.05f);
  EXPECT_NEAR(Feet(cc).y, 0.f, cc->skinWidth + 0.02f);
  EXPECT_EQ(cc->collisionFlags() & CollisionFlagsSides, 0);
}

TEST(CharacterController, FallsLandsAndReportsGrounded) {
  TestWorld tw;
  MakeFloor(tw.world());
  auto* cc = MakeController(tw.world(), "Hero", {0, 3, 0});
  Walker w{cc};
  w.Run({}, 1);
  EXPECT_FALSE(cc->isGrounded());
  w.Run({}, 60);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NE(cc->collisionFlags() & CollisionFlagsBelow, 0);
  EXPECT_NEAR(Feet(cc).y, 0.f, cc->skinWidth + 0.02f);

  // Jumping into a low ceiling stops below it and reports it above.
  MakeBlock(tw.world(), "Ceiling", {0, 3, 0}, {4, 1, 4});
  CollisionFlags f = cc->Move({0, 1.0f, 0});
  EXPECT_NE(f & CollisionFlagsAbove, 0);
  EXPECT_LT(Feet(cc).y + 2.f, 2.5f);
  EXPECT_GT(Feet(cc).y, 0.3f);
}

TEST(CharacterController, SlidesAlongWall) {
  TestWorld tw;
  MakeFloor(tw.world());
  MakeBlock(tw.world(), "Wall", {2, 1.5f, 0}, {1, 3, 20});  // face at x = 1.5
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  Walker w{cc};
  w.Run({4, 0, 4}, 50);  // diagonally into the wall
  EXPECT_LT(Feet(cc).x, 1.5f - cc->radius + 0.01f);
  EXPECT_GT(Feet(cc).x, 1.5f - cc->radius - cc->skinWidth - 0.1f);
  EXPECT_GT(Feet(cc).z, 3.0f);  // kept sliding along the wall
  w.Run({4, 0, 0}, 1);
  EXPECT_NE(cc->collisionFlags() & CollisionFlagsSides, 0);
  EXPECT_TRUE(cc->isGrounded());
}

TEST(CharacterController, StepAndSlopeRules) {
  struct Case {
    const char* name;
    float stepHeight;  // a block to climb (0: none)
    float rampAngle;   // a ramp to climb (0: none)
    bool climbs;
  };
  const Case cases[] = {
      {"low step", 0.2f, 0, true},
      {"step above the offset", 0.6f, 0, false},
      {"gentle slope", 0, 30, true},
      {"slope just under the limit", 0, 43, true},
      {"slope just past the limit", 0, 47, false},
      {"slope past the limit", 0, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    MakeFloor(tw.world());
    if (c.stepHeight > 0) MakeBlock(tw.world(), "Step", {4, c.stepHeight * 0.5f, 0}, {4, c.stepHeight, 6});
    if (c.rampAngle > 0) MakeRamp(tw.world(), 2, c.rampAngle);
    auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
    Walker w{cc};
    w.Run({3, 0, 0}, 100);
    if (c.climbs) {
      EXPECT_GT(Feet(cc).x, 3.0f);
      EXPECT_GT(Feet(cc).y, 0.15f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(Feet(cc).x, 2.0f);
      EXPECT_LT(Feet(cc).y, 0.2f);
      EXPECT_NE(cc->collisionFlags() & CollisionFlagsSides, 0);
    }
  }
}

TEST(CharacterController, WalksOffALedgeAndFalls) {
  TestWorld tw;
  MakeBlock(tw.world(), "Platform", {0, -0.5f, 0}, {4, 1, 4});
  MakeBlock(tw.world(), "Below", {0, -3.5f, 0}, {40, 1, 40});
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  Walker w{cc};
  w.Run({3, 0, 0}, 120);
  EXPECT_GT(Feet(cc).x, 2.5f);
  EXPECT_NEAR(Feet(cc).y, -3.f, cc->skinWidth + 0.05f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST(CharacterController, HitCallbackRecoveryAndSwitches) {
  TestWorld tw;
  MakeFloor(tw.world());
  MakeBlock(tw.world(), "Wall", {2, 1.5f, 0}, {1, 3, 20});
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  auto* rec = cc->gameObject()->AddComponent<ContactRecorder>();
  Walker w{cc};
  w.Run({5, 0, 0}, 40);
  EXPECT_GT(rec->Count("hit:Wall"), 0);
  EXPECT_GT(rec->Count("hit:Floor"), 0);

  // Overlap recovery pushes a capsule placed inside the wall back out.
  cc->transform()->SetPosition({1.4f, 0.05f, 0});
  cc->Move({0, -0.01f, 0});
  EXPECT_LT(Feet(cc).x, 1.5f - cc->radius + 0.01f);

  // Without recovery it stays where it was put.
  cc->enableOverlapRecovery = false;
  cc->transform()->SetPosition({1.4f, 0.05f, 0});
  cc->Move({0, -0.01f, 0});
  EXPECT_NEAR(Feet(cc).x, 1.4f, 1e-4f);

  // Minimal move distance: shorter moves are skipped.
  cc->enableOverlapRecovery = true;
  cc->transform()->SetPosition({0, 0.05f, 0});
  cc->minMoveDistance = 0.5f;
  cc->Move({0.1f, 0, 0});
  EXPECT_NEAR(Feet(cc).x, 0.f, 1e-5f);

  // A disabled controller does not move.
  cc->minMoveDistance = 0;
  cc->SetEnabled(false);
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlagsNone);
  EXPECT_NEAR(Feet(cc).x, 0.f, 1e-5f);
}

TEST(CharacterController, MaskedLayersDoNotBlockAndControllersBlockEachOther) {
  TestWorld tw;
  MakeFloor(tw.world());
  MakeBlock(tw.world(), "Ghost wall", {2, 1.5f, 0}, {1, 3, 20}, 12);
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  auto* other = MakeController(tw.world(), "Other", {0, 0, 5});
  PhysicsSystem::Of(tw.world()).SetLayersCollide(9, 12, false);
  Walker w{cc};
  w.Run({5, 0, 0}, 40);
  EXPECT_GT(Feet(cc).x, 3.f);  // walked through the masked wall

  // Another controller is solid until it stops detecting collisions.
  cc->transform()->SetPosition({0, 0.05f, 0});
  w.Run({0, 0, 5}, 50);
  EXPECT_LT(Feet(cc).z, 4.f);
  other->detectCollisions = false;
  w.Run({0, 0, 5}, 50);
  EXPECT_GT(Feet(cc).z, 6.f);
}

TEST(CharacterController, DeterministicForSameInputs) {
  auto run = [] {
    TestWorld tw;
    MakeFloor(tw.world());
    MakeBlock(tw.world(), "Wall", {2, 1.5f, 0}, {1, 3, 20});
    MakeRamp(tw.world(), -6, 25);
    auto* cc = MakeController(tw.world(), "Hero", {0, 1, 0});
    Walker w{cc};
    w.Run({3, 0, 1}, 40);
    w.Run({-4, 0, -2}, 80);
    return Feet(cc);
  };
  Vector3 a = run(), b = run();
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

// Whatever a move cannot reach is skipped before the exact tests; what it can reach never is:
// a glancing controller, one fallen onto, and a turned wall all keep the capsule out.
TEST(CharacterController, GlancingFallingAndTurnedContactsStillBlock) {
  enum class Obstacle { GlancingController, ControllerBelow, TurnedWall };
  struct Case {
    const char* what;
    Obstacle obstacle;
    Vector3 start, walk;
  };
  const Case cases[] = {
      {"glancing controller", Obstacle::GlancingController, {0, 0, 0}, {4, 0, 0}},
      {"fallen onto", Obstacle::ControllerBelow, {0.2f, 3, 0}, {0, 0, 0}},
      {"turned wall", Obstacle::TurnedWall, {0, 0, 0}, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    MakeFloor(tw.world());
    auto* cc = MakeController(tw.world(), "Hero", c.start);
    auto axisGap = [cc](CharacterController* other) {
      Vector3 d = cc->transform()->position() - other->transform()->position();
      return std::sqrt(d.x * d.x + d.z * d.z) - cc->radius - other->radius;
    };
    // How far the capsule keeps from the obstacle (negative: inside it).
    std::function<float()> clearance;
    if (c.obstacle == Obstacle::GlancingController) {
      auto* other = MakeController(tw.world(), "Other", {2, 0, 0.9f});
      clearance = [=] { return axisGap(other); };
    } else if (c.obstacle == Obstacle::ControllerBelow) {
      auto* other = MakeController(tw.world(), "Other", {0, 0, 0});
      clearance = [=] {
        float above = cc->transform()->position().y - (other->transform()->position().y + other->height);
        return std::max(above, axisGap(other));
      };
    } else {
      GameObject* wall = MakeBlock(tw.world(), "Wall", {2, 1.5f, 0}, {1, 3, 8});
      wall->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
      clearance = [=] {
        Vector3 local = Quaternion::Inverse(wall->transform()->rotation()) *
                        (cc->transform()->position() - wall->transform()->position());
        return std::fabs(local.x) - 0.5f - cc->radius;
      };
    }
    Walker w{cc};
    float least = 1e9f;
    for (int i = 0; i < 60; ++i) {
      w.Run(c.walk, 1);
      least = std::min(least, clearance());
    }
    EXPECT_GT(least, -0.01f);
    EXPECT_LT(least, 0.1f);  // it did come into contact
  }
}

// A controller that keeps making the same move from the same place is answered from what it
// saw before; a small change around it, still within reach, is seen by the very next move,
// which ends exactly where it ends in a world that never made the earlier moves.
TEST(CharacterController, ChangesAroundARepeatedMoveAreSeenAtOnce) {
  enum class Change { WallMoved, WallResized, WallTurned, OwnRadius, NeighbourMoved };
  const std::pair<const char*, Change> cases[] = {{"wall moved", Change::WallMoved},
                                                  {"wall resized", Change::WallResized},
                                                  {"wall turned", Change::WallTurned},
                                                  {"own radius", Change::OwnRadius},
                                                  {"neighbour moved", Change::NeighbourMoved}};
  struct End {
    Vector3 feet, beforeChange;
    CollisionFlags flags;
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    auto run = [change = change](bool repeated) {
      TestWorld tw;
      MakeFloor(tw.world());
      GameObject* wall = MakeBlock(tw.world(), "Wall", {1.2f, 1.5f, 0}, {1, 3, 4});
      auto* other = MakeController(tw.world(), "Other", {0, 0, 0.8f});  // overlapping: pushed out of it
      auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
      const Vector3 start = Feet(cc);
      End end{};
      auto move = [&] {
        cc->transform()->SetPosition(start);
        end.flags = cc->Move({0.5f, -0.002f, 0});
        end.feet = Feet(cc);
      };
      for (int i = 0; i < 3; ++i) {
        tw.Step();
        if (repeated) move();
      }
      end.beforeChange = end.feet;
      switch (change) {
        case Change::WallMoved: wall->transform()->SetPosition({1.3f, 1.5f, 0}); break;
        case Change::WallResized: wall->GetComponent<BoxCollider>()->size = {0.8f, 3, 4}; break;
        case Change::WallTurned: wall->transform()->SetRotation(Quaternion::Euler(0, 10, 0)); break;
        case Change::OwnRadius: cc->radius = 0.45f; break;
        case Change::NeighbourMoved: other->transform()->SetPosition({0, 0.08f, 0.85f}); break;
      }
      tw.Step();
      move();
      return end;
    };
    const End warm = run(true), cold = run(false);
    EXPECT_TRUE(warm.feet.x != warm.beforeChange.x || warm.feet.z != warm.beforeChange.z);
    EXPECT_EQ(warm.feet.x, cold.feet.x);
    EXPECT_EQ(warm.feet.y, cold.feet.y);
    EXPECT_EQ(warm.feet.z, cold.feet.z);
    EXPECT_EQ(warm.flags, cold.flags);
  }
}

// What can block a controller is followed through every way a collider changes: after the
// change the next move is blocked or not as it would be in a world built that way, and ends
// exactly where it ends there. The long move reaches past what the index files by place.
TEST(CharacterController, WhatCanBlockFollowsEachChangeOfACollider) {
  enum class Change { TurnedSolid, TurnedTrigger, Enabled, LayerMasked, BroughtFromAfar, GivenABodyAndMoved, Destroyed };
  struct Case {
    const char* what;
    Change change;
    float reach;
    bool blockedAfter;
  };
  const Case cases[] = {{"turned solid", Change::TurnedSolid, 0.5f, true},
                        {"turned solid, long move", Change::TurnedSolid, 1500.f, true},
                        {"turned trigger", Change::TurnedTrigger, 0.5f, false},
                        {"enabled", Change::Enabled, 0.5f, true},
                        {"layer masked", Change::LayerMasked, 0.5f, false},
                        {"brought from afar", Change::BroughtFromAfar, 0.5f, true},
                        {"given a body and moved", Change::GivenABodyAndMoved, 0.5f, true},
                        {"destroyed", Change::Destroyed, 0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // `changedFirst`: the change is made before any move, so nothing was seen before it.
    auto run = [&c](bool changedFirst, Vector3* beforeChange) {
      TestWorld tw;
      MakeFloor(tw.world());
      PhysicsSystem::Of(tw.world()).SetLayersCollide(9, 12, false);
      GameObject* wall = MakeBlock(tw.world(), "Wall", {1.2f, 1.5f, 0}, {1, 3, 4});
      auto* box = wall->GetComponent<BoxCollider>();
      auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
      switch (c.change) {
        case Change::TurnedSolid: box->isTrigger = true; break;
        case Change::Enabled: box->SetEnabled(false); break;
        case Change::BroughtFromAfar: wall->transform()->SetPosition({1025.2f, 1.5f, 0}); break;
        default: break;
      }
      auto change = [&] {
        switch (c.change) {
          case Change::TurnedSolid: box->isTrigger = false; break;
          case Change::TurnedTrigger: box->isTrigger = true; break;
          case Change::Enabled: box->SetEnabled(true); break;
          case Change::LayerMasked: wall->SetLayer(12); break;
          case Change::BroughtFromAfar: wall->transform()->SetPosition({1.2f, 1.5f, 0}); break;
          case Change::GivenABodyAndMoved:
            wall->AddComponent<Rigidbody>()->isKinematic = true;
            wall->transform()->SetPosition({1.3f, 1.5f, 0});
            break;
          case Change::Destroyed: Destroy(wall); break;
        }
      };
      const Vector3 start = Feet(cc);
      auto move = [&] {
        cc->transform()->SetPosition(start);
        cc->Move({c.reach, -0.002f, 0});
        return Feet(cc);
      };
      if (changedFirst) change();
      for (int i = 0; i < 3; ++i) {
        tw.Step();
        if (!changedFirst) *beforeChange = move();
      }
      if (!changedFirst) change();
      tw.Step();
      return move();
    };
    Vector3 before;
    const Vector3 warm = run(false, &before), built = run(true, nullptr);
    EXPECT_NE(warm.x, before.x);
    EXPECT_EQ(warm.x < 0.5f, c.blockedAfter);
    EXPECT_EQ(warm.x, built.x);
    EXPECT_EQ(warm.y, built.y);
    EXPECT_EQ(warm.z, built.z);
  }
}

// Answers are remembered per pair of shapes for more pairs than a stage holds, and let go all
// at once past that: among more blocks than that, a move made again from the same place (the
// remembered answers replayed) ends exactly where it ended the first time, before the letting
// go, after it and as the table of pairs grows.
TEST(CharacterController, RepeatedMovesAmongManyBlocksEndAsTheFirstTime) {
  constexpr int kSide = 66;
  constexpr float kSpacing = 3;
  TestWorld tw;
  const float extent = kSide * kSpacing;
  MakeFloor(tw.world(), {extent / 2, 0, extent / 2}, {extent + 10, extent + 10});
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) MakeBlock(tw.world(), "Block", {i * kSpacing + 1, 0.5f, j * kSpacing}, {1, 1, 1});
  auto* cc = MakeController(tw.world(), "Hero", {0, 0, 0});
  tw.Step();
  int differ = 0, unblocked = 0;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const Vector3 start(i * kSpacing - 0.1f, 0.08f, j * kSpacing);
      Vector3 ends[2];
      for (Vector3& end : ends) {
        cc->transform()->SetPosition(start);
        cc->Move({0.6f, -0.002f, 0});
        end = Feet(cc);
      }
      differ += ends[0].x != ends[1].x || ends[0].y != ends[1].y || ends[0].z != ends[1].z;
      unblocked += ends[0].x > i * kSpacing + 0.5f - cc->radius;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(unblocked, 0);
}

// A controller's sweep past another standing controller is answered in closed form; it agrees
// with the backend's own cast of the same pair: hit or miss alike (but for passes within the
// backend's stopping distance of touching), the backend stopping no further than that short of
// the contact, the normals within a small angle, the points on the other's surface. Named
// cases, then seeded random ones.
TEST(CharacterController, CastsPastAnotherControllerAgreeWithTheBackend) {
  TestWorld tw;
  auto* mover = MakeController(tw.world(), "Hero", {0, 0, 0});
  auto* other = MakeController(tw.world(), "Other", {0, 0, 0});
  PhysicsSystem& physics = PhysicsSystem::Of(tw.world());
  constexpr double kStop = 0.001;  // the backend's cast stops this close to touching

  struct Pose {
    float radius, height;
  };
  struct Cast {
    Pose mover, other;
    Vector3 from, to;  // the mover's centre, relative to the other's
  };
  // The surfaces' distance with the mover's centre at `at`, relative to the other's centre.
  auto gap = [](const Cast& c, Vector3 at) {
    const double halves = (c.mover.height - 2 * c.mover.radius) / 2.0 + (c.other.height - 2 * c.other.radius) / 2.0;
    const double h = std::hypot(double(at.x), double(at.z));
    const double v = std::max(0.0, std::fabs(double(at.y)) - halves);
    return std::hypot(h, v) - c.mover.radius - c.other.radius;
  };
  auto along = [](const Cast& c, double t) { return c.from + (c.to - c.from) * float(t); };
  // The least distance along the move (convex in the move's fraction).
  auto least = [&](const Cast& c) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (gap(c, along(c, m1)) < gap(c, along(c, m2)))
        hi = m2;
      else
        lo = m1;
    }
    return gap(c, along(c, lo));
  };
  auto nearStop = [&](double g) { return g > -2e-4 && g < kStop + 2e-4; };

  int hits = 0, misses = 0, banded = 0, crossing = 0, unlike = 0;
  // Gives whether the closed form hits.
  auto check = [&](const char* what, const Cast& c) {
    SCOPED_TRACE(what);
    mover->radius = c.mover.radius;
    mover->height = c.mover.height;
    other->radius = c.other.radius;
    other->height = c.other.height;
    physics.SyncTransforms();
    const Vector3 centre = other->transform()->position() + other->center;
    const auto closed = physics.CastController(mover, centre + c.from, centre + c.to, other, false);
    const auto backend = physics.CastController(mover, centre + c.from, centre + c.to, other, true);
    const float reach = (c.to - c.from).magnitude();
    unlike += closed.fraction != backend.fraction;
    if (gap(c, c.from) + c.mover.radius + c.other.radius < 0.01) {
      // Cores crossing at the start are left to the backend.
      EXPECT_EQ(closed.hit, backend.hit);
      EXPECT_EQ(closed.fraction, backend.fraction);
      EXPECT_TRUE(closed.normal.x == backend.normal.x && closed.normal.y == backend.normal.y &&
                  closed.normal.z == backend.normal.z);
      ++crossing;
      return closed.hit;
    }
    if (closed.hit != backend.hit) {
      // Only a pass within the stopping distance of touching, at the start, along the way or at its end.
      const bool band = nearStop(least(c)) || nearStop(gap(c, c.from)) || nearStop(gap(c, c.to));
      if (!band) ADD_FAILURE() << "closed " << closed.hit << " backend " << backend.hit << " least " << least(c)
                               << " start " << gap(c, c.from) << " end " << gap(c, c.to);
      ++banded;
      return closed.hit;
    }
    if (!closed.hit) {
      ++misses;
      return false;
    }
    ++hits;
    if (closed.fraction == 0 || backend.fraction == 0) {
      // A start within the stopping distance is a hit at once.
      EXPECT_LT(gap(c, c.from), kStop + 1e-4);
      if (!nearStop(gap(c, c.from))) {
        EXPECT_EQ(closed.fraction, backend.fraction);
      }
    } else {
      EXPECT_NEAR(gap(c, along(c, closed.fraction)), 0, 1e-4);
      const double atBackend = gap(c, along(c, backend.fraction));
      EXPECT_GT(atBackend, -1e-4);
      EXPECT_LT(atBackend, kStop + 1e-4);
      EXPECT_LE(backend.fraction * reach, closed.fraction * reach + 1e-4f);
    }
    const float cosine = Vector3::Dot(closed.normal.normalized(), backend.normal.normalized());
    EXPECT_GT(cosine, std::cos(2.f * 3.14159265f / 180.f));
    // Both points on the other's surface.
    Cast onOther = c;
    onOther.mover = {0, 0};
    for (const Vector3& p : {closed.point, backend.point}) EXPECT_NEAR(gap(onOther, p - centre), 0, 2e-3);
    return true;
  };

  const Pose unit{0.5f, 2.f};
  const float touch = 1.f;  // the centres' distance side by side at touching
  const struct Named {
    const char* what;
    Cast cast;
    int hit;  // 1 hit, 0 miss, -1 either
  } named[] = {
      {"head-on", {unit, unit, {-2, 0, 0}, {0, 0, 0}}, 1},
      {"glancing", {unit, unit, {-2, 0.3f, 0.9f}, {2, 0.3f, 0.9f}}, 1},
      {"passing clear by less than the skin", {unit, unit, {-2, 0, touch + 0.005f}, {2, 0, touch + 0.005f}}, 0},
      {"ends meeting, stacking", {unit, unit, {0.3f, 3.5f, 0}, {0.3f, 1.5f, 0}}, 1},
      {"ends meeting from below", {unit, {0.3f, 1.f}, {0.4f, -3.f, 0.1f}, {0.4f, -1.f, 0.1f}}, 1},
      {"starting touching", {unit, unit, {-touch - 0.0005f, 0, 0}, {0, 0, 0}}, 1},
      {"starting inside", {unit, unit, {-touch + 0.05f, 0, 0}, {0, 0, 0}}, 1},
      {"moving away", {unit, unit, {-touch - 0.0005f, 0, 0}, {-2, 0, 0}}, 0},
      {"moving away from inside", {unit, unit, {-touch + 0.05f, 0.2f, 0}, {-2, 0.2f, 0}}, 0},
      {"purely vertical, onto the end", {unit, unit, {0.6f, 3, 0}, {0.6f, 0, 0}}, 1},
      {"purely vertical, clear", {unit, unit, {1.2f, 3, 0}, {1.2f, -3, 0}}, 0},
      {"zero horizontal offset, falling on", {unit, unit, {0, 3, 0}, {0, 1, 0}}, 1},
      {"zero horizontal offset, cores crossing", {unit, unit, {0, 0.5f, 0}, {0, 0, 0}}, -1},
      {"short move stopping short", {unit, unit, {-1.2f, 0, 0}, {-1.1f, 0, 0}}, 0},
  };
  for (const Named& n : named) {
    const bool hit = check(n.what, n.cast);
    if (n.hit >= 0) {
      EXPECT_EQ(hit, n.hit == 1) << n.what;
    }
  }

  Rng rng(22);
  for (int i = 0; i < 3000; ++i) {
    Cast c;
    auto pose = [&] {
      const float r = rng.Range(0.15f, 0.6f);
      return Pose{r, rng.Range(2 * r, 2 * r + 2.f)};
    };
    c.mover = pose();
    c.other = pose();
    c.from = Vector3(rng.Range(-2.5f, 2.5f), rng.Range(-3.f, 3.f), rng.Range(-2.5f, 2.5f));
    Vector3 dir = rng.OnUnitSphere();
    const int kind = rng.Range(0, 6);  // 5: any
    if (kind == 0) dir = Vector3(dir.x, 0, dir.z).normalized();  // level
    if (kind == 1) dir = Vector3(0, dir.y < 0 ? -1.f : 1.f, 0);   // vertical
    if (kind == 2) c.from.x = c.from.z = 0;                       // on the other's axis
    if (kind == 3) {
      // Aimed at the other, from near touching.
      c.from = c.from.normalized() * (c.mover.radius + c.other.radius + rng.Range(-0.01f, 0.01f));
      dir = (Vector3(0, rng.Range(-1.f, 1.f), 0) - c.from).normalized();
    }
    if (kind == 4) {
      // A level pass that comes within a few stopping distances of touching.
      const float side = c.mover.radius + c.other.radius + rng.Range(-0.004f, 0.004f);
      c.from = Vector3(-2, rng.Range(-0.5f, 0.5f), side);
      dir = Vector3(1, 0, 0);
    }
    c.to = c.from + dir * rng.Range(0.02f, 3.f);
    check("random", c);
  }
  // The random set reaches every kind of answer, the closed form answers (its fractions are not
  // the backend's to the bit) and parts ways only rarely.
  EXPECT_GT(hits, 300);
  EXPECT_GT(unlike, 100);
  EXPECT_GT(misses, 300);
  EXPECT_GT(crossing, 20);
  EXPECT_LT(banded, 60);
}
