/*
 * Runs CharacterMovement and CharacterVisual on units spawned into a small test world, covering
 * jumps, ground checks, stage bounds, pushes, rescue, teleports, flips and scaling. Stepping the
 * world advances the frame, and UpdateMove then moves the unit at most once in that frame, so the
 * two calls go in pairs. Tests tune a unit's stats in place and install fake services for bounds,
 * navigation and statistics. Gravity and the mole mode are static, so a test that changes them
 * puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Engine::Vector3;

namespace {

// Bounds at x = -5 and x = 5; records the right bound's reports.
struct FakeBounds : Provides<IStageBounds> {
  bool rightBlocksPlayer = false;
  int reports = 0;
  // Both distances are signed: positive inside the stage, negative once past the bound. At x = 6.5
  // the right distance is -1.5.
  float LeftDistance(Vector3 p) const override { return p.x + 5; }
  float RightDistance(Vector3 p) const override { return 5 - p.x; }
  float CameraLeftX() const override { return -100; }
  float CameraRightX() const override { return 100; }
  bool RightBlocksPlayer(const IUnit&) const override { return rightBlocksPlayer; }
  void PlayerHasReachedBound(IUnit&) override { ++reports; }
};

struct MovementTest : ::testing::Test {
  UnitWorld w;
  Unit* u = nullptr;
  CharacterMovement* m = nullptr;
  void SetUp() override {
    u = w.Spawn("Vava");
    ASSERT_NE(u, nullptr);
    m = u->MyCharacterMovement();
  }
  // One frame of movement outside the logic states.
  void Step() {
    // The world must step first: a second UpdateMove within one frame does nothing.
    w.tw.Step();
    m->UpdateMove(true);
  }
};

TEST_F(MovementTest, JumpTableUsesStillOrForwardValues) {
  BaseCharacterStats& s = *u->MyStats();
  const float g = CharacterMovement::GravityY();
  // The sign of the last horizontal velocity picks the row: zero takes the standing values,
  // anything else the forward ones, with vx following its sign. h and T are the height and
  // duration the launch is computed from.
  struct Case {
    float lastVx;
    float vx, h, T;
  } cases[] = {
      {0, 0, s.jumpDistance, s.jumpDuration},
      {2, s.jumpForwardDistance.x, s.jumpForwardDistance.y, s.jumpForwardDuration},
      {-2, -s.jumpForwardDistance.x, s.jumpForwardDistance.y, s.jumpForwardDuration},
  };
  for (auto& c : cases) {
    // The previous case left the unit airborne, so it is grounded again for the check after Jump
    // to mean something.
    m->SetGrounded(true);
    m->lastVelocity = {c.lastVx, 0, 0};
    m->Jump();
    EXPECT_FLOAT_EQ(m->Velocity.x, c.vx);
    // Launch speed is h / T and the scaled gravity works out at -2h / T², which brings the unit
    // back to its starting height after exactly T.
    EXPECT_NEAR(m->currentGMultiplier, -2 * c.h / (c.T * g * c.T), 1e-4f);
    EXPECT_NEAR(m->Velocity.y, c.h / c.T, 1e-3f);
    EXPECT_FALSE(m->Grounded());
  }
  // Zero jump time or zero gravity multiplier input: no division by zero, no launch.
  s.jumpDuration = 0;
  // A zero last velocity selects the standing values, whose duration was just set to zero.
  m->lastVelocity = {};
  m->Jump();
  EXPECT_TRUE(std::isfinite(m->currentGMultiplier));
  EXPECT_FLOAT_EQ(m->Velocity.y, 0);
  // A world without gravity still gives a finite jump.
  s.jumpDuration = 0.3f;
  const Vector3 g0 = Engine::Physics::gravity();
  Engine::Physics::SetGravity({0, 0, 0});
  m->SetGrounded(true);
  m->Jump();
  EXPECT_TRUE(std::isfinite(m->currentGMultiplier));
  EXPECT_TRUE(std::isfinite(m->Velocity.y));
  EXPECT_GT(m->Velocity.y, 0);
  // The checks above are non-fatal, so this restore runs even when one fails and later tests keep
  // normal gravity.
  Engine::Physics::SetGravity(g0);
}

TEST_F(MovementTest, AJumpLeavesTheFloorAndLandsAfterItsDuration) {
  BaseCharacterStats& s = *u->MyStats();
  s.jumpDistance = 2;
  // With h = 2 and T = 0.5 the launch speed is 4 and the pull is -16. The rise is 4² / (2 * 16) =
  // 0.5, a quarter of h, and the flight lasts 2 * 4 / 16 = 0.5.
  s.jumpDuration = 0.5f;
  m->lastVelocity = {};
  m->SetJump(true);
  Step();
  float top = 0;
  bool landed = false;
  for (int i = 0; i < 60 && !landed; ++i) {
    Step();
    top = std::max(top, u->transform()->position().y);
    // The first frames are skipped because a unit that has barely left the floor could still count
    // as grounded. The 60-frame limit ends the loop if it never lands.
    landed = i > 3 && m->Grounded();
  }
  EXPECT_TRUE(landed);
  // The apex of this jump sits at a quarter of its height.
  EXPECT_NEAR(top, 0.5f, 0.12f);
  EXPECT_NEAR(u->transform()->position().y, 0, 0.05f);
}

TEST_F(MovementTest, OneMovePerFrameAndGroundedFallSpeed) {
  m->SetMovementDirection({1, 0});
  const float x0 = u->transform()->position().x;
  w.tw.Step();
  m->SetMovementDirection({1, 0});
  m->UpdateMove(false);
  m->UpdateMove(false);  // the same frame: nothing
  EXPECT_NEAR(u->transform()->position().x - x0, u->MyStats()->speed * Engine::Time::deltaTime(), 0.01f);
  // A grounded unit keeps a slight downward speed instead of zero.
  EXPECT_FLOAT_EQ(m->Velocity.y, -0.125f);
  EXPECT_FALSE(m->LooksLeft());
  m->SetMovementDirection({-1, 0});
  Step();
  EXPECT_TRUE(m->LooksLeft());
  EXPECT_TRUE(u->MyCharacterVisual()->LooksLeft());
}

TEST_F(MovementTest, GroundRayCountsOnlyCloserThanATenth) {
  // The ray starts 0.2 above the feet; with the capsule off only the ray decides.
  u->MyCharacterController()->SetEnabled(false);
  // The measured distance is y + 0.2. At -0.1 it is 0.1, which is not closer than a tenth; at
  // -0.15 it is 0.05 and counts; at 3 it is 3.2, so ground is detected but the unit is not
  // grounded.
  struct Case {
    float y;
    bool grounded, detected;
  } cases[] = {{-0.1f, false, true}, {-0.15f, true, true}, {3.f, false, true}};
  for (auto& c : cases) {
    u->transform()->SetPosition({0, c.y, 0});
    // The transform was set by hand with no world step in between, so physics has to be told
    // before the ray is cast.
    Engine::Physics::SyncTransforms();
    m->CheckGround();
    EXPECT_EQ(m->Grounded(), c.grounded) << c.y;
    EXPECT_EQ(m->GroundDetected, c.detected) << c.y;
    EXPECT_NEAR(m->DistanceToGround, c.y + 0.2f, 1e-3f) << c.y;
  }
}

TEST_F(MovementTest, BoundsKeepPlayersInAndLetEnemiesGo) {
  FakeBounds& bounds = w.Provide<FakeBounds>("StageBounds");
  u->hasPlayerSlot = true;
  m->KeepInBounds = true;
  // The left bound clamps at once: -6 becomes -5. The right one lets a player pass: 0.5 beyond is
  // ignored, 1.5 beyond is reported, and neither is moved.
  struct Case {
    float x;
    float expectX;
    int reports;
  } cases[] = {{-6, -5, 0}, {5.5f, 5.5f, 0}, {6.5f, 6.5f, 1}};
  for (auto& c : cases) {
    bounds.reports = 0;
    m->TeleportTo({c.x, 0, 0}, false);
    m->CheckBounds();
    EXPECT_NEAR(u->transform()->position().x, c.expectX, 1e-4f) << c.x;
    EXPECT_EQ(bounds.reports, c.reports) << c.x;
  }
  EXPECT_NEAR(u->Animator()->DistanceToBoundR, 5 - 6.5f, 1e-4f);
  // The unit still stands at 6.5, so the same check now pulls it back to 5.
  bounds.rightBlocksPlayer = true;
  m->CheckBounds();
  EXPECT_NEAR(u->transform()->position().x, 5, 1e-4f);

  Unit* enemy = w.Spawn("Zombie", {8, 0, 0}, 2);
  // The right bound is still set to block players, yet an enemy 3 units past it stays where it is.
  enemy->MyCharacterMovement()->CheckBounds();
  EXPECT_NEAR(enemy->transform()->position().x, 8, 1e-4f);
}

TEST_F(MovementTest, PushBackStrengthFollowsTheDamage) {
  // The numbers fit a line from 0.5 at no damage to 5 at 20, held at both ends: 10 gives 0.5 + 10
  // * 0.225 = 2.75, 40 stays at 5 and negative damage at 0.5.
  struct Case {
    float damage, strength;
  } cases[] = {{10, 2.75f}, {40, 5}, {-5, 0.5f}, {0, 0.5f}};
  for (auto& c : cases) {
    // Pushes add up, so the one from the previous case must be stopped first. The source lies one
    // unit to the left, which makes the push point right.
    m->StopConstantSpeed(false);
    m->PushBack(u->transform()->position() - Vector3{1, 0, 0}, c.damage);
    EXPECT_TRUE(m->HasActiveConstantSpeedBehaviour());
    EXPECT_NEAR(m->speedInstance.velocity.x, c.strength, 1e-4f) << c.damage;
  }
  // A running push is added to.
  m->PushBack(u->transform()->position() - Vector3{1, 0, 0}, 10);
  // The loop's last case left a push of 0.5 running, so the sum is 3.25.
  EXPECT_NEAR(m->speedInstance.velocity.x, 0.5f + 2.75f, 1e-4f);
}

TEST_F(MovementTest, AnOutOfReachUnitIsReportedOncePerEpisodeAndRescued) {
  StraightPath& path = w.Provide<StraightPath>("Navigation");
  // The log is shared, so it is emptied before lines are counted.
  Engine::Log::Clear();
  u->MyCharacterController()->SetEnabled(false);
  u->transform()->SetPosition({0, -3, 0});
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(Engine::Log::Count(" is in inaccesible position "), 1);
  // Back in reach and out again: a new episode, a new line.
  u->transform()->SetPosition({0, 1, 0});
  Step();
  // Too high counts as out of reach just as too low does. The step at y = 1 ended the first
  // episode, which is why a second line is expected.
  u->transform()->SetPosition({0, 95, 0});
  Step();
  EXPECT_EQ(Engine::Log::Count(" is in inaccesible position "), 2);
  w.Uninstall(path);

  // With a walkable point the unit is put back on it.
  struct Rescue : StraightPath {
    bool NearestWalkable(Vector3 p, float, Vector3& out) override {
      // Projects any point straight onto the floor at y = 0, so x and z are kept.
      out = {p.x, 0, p.z};
      return true;
    }
  };
  w.Provide<Rescue>("Navigation");
  u->transform()->SetPosition({2, -4, 1});
  Step();
  EXPECT_NEAR(u->transform()->position().y, 0, 0.2f);
}

TEST_F(MovementTest, TeleportKeepsAFallWhenAsked) {
  m->Velocity = {1, -3, 0};
  m->TeleportTo({2, 4, 0}, true);
  EXPECT_FLOAT_EQ(m->Velocity.y, -3);
  EXPECT_FLOAT_EQ(m->Velocity.x, 0);
  // The fall of -3 survived the first teleport, so this call is what clears it. Horizontal speed
  // is dropped even when the fall is kept.
  m->TeleportTo({2, 4, 0}, false);
  EXPECT_FLOAT_EQ(m->Velocity.y, 0);
}

TEST_F(MovementTest, VisualFlipsAndDepthScale) {
  CharacterVisual& v = *u->MyCharacterVisual();
  // Art drawn facing left: a right flip leaves the scale at -1 and the unit facing right.
  auto* ps = u->MyCharacterPlaystyle();
  const bool was = ps->invertedXAxis;
  // This changes the unit's playstyle in place. The old value is put back below and followed by
  // another right flip, so the scale checks start from the normal facing.
  ps->invertedXAxis = true;
  v.FlipRight();
  EXPECT_LT(v.Flip->localScale().x, 0);
  EXPECT_FALSE(v.LooksLeft());
  v.FilpLeft();
  EXPECT_TRUE(v.LooksLeft());
  ps->invertedXAxis = was;
  v.FlipRight();

  Engine::Transform* child = u->transform()->Find("Flip");
  // The factors fit 0.9 - 0.02 * z, so 5 gives 0.8 and -5 gives 1.0. At 500 the line would go
  // negative and the minimum takes over. Repeating z = 0 shows that the factor does not pile up
  // when nothing has moved.
  struct Case {
    float z, factor;
  } cases[] = {{0, 0.9f}, {0, 0.9f}, {5, 0.8f}, {-5, 1.0f}, {500, CharacterVisual::MinScaleMultiplier}};
  for (auto& c : cases) {
    u->transform()->SetPosition({0, 0, c.z});
    v.ScaleWithCameraDistance();
    EXPECT_NEAR(child->localScale().y, c.factor, 1e-4f) << c.z;
    EXPECT_NEAR(v._lastScaleMultipler, c.factor, 1e-6f) << c.z;
  }
  // Back from far away: no division by zero left its mark.
  u->transform()->SetPosition({0, 0, 0});
  v.ScaleWithCameraDistance();
  EXPECT_NEAR(child->localScale().y, 0.9f, 1e-4f);

  // 32 x 48 pixels at 32 per unit: 1.5 high, 1 wide.
  EXPECT_NEAR(v.heightFactor(), 1.5f, 1e-3f);
  v.Offset->SetLocalEulerAngles({0, 0, 90});
  // A quarter turn swaps the sides, so the ratio of height to width becomes 1 / 1.5.
  EXPECT_NEAR(v.heightFactor(), 1 / 1.5f, 1e-3f);
}

TEST_F(MovementTest, VisualLayersAndBlinkDuration) {
  CharacterVisual& v = *u->MyCharacterVisual();
  v.SetLayer(40);
  EXPECT_EQ(v.visual[0]->sortingOrder, 40);
  v.ResetLayers();
  EXPECT_EQ(v.visual[0]->sortingOrder, v.defaultLayers[0]);
  // The hero's playstyle file authors its blinking.
  EXPECT_FLOAT_EQ(u->MyCharacterPlaystyle()->Blinking().BlinkingDuration(), 2.f);
  EXPECT_FLOAT_EQ(v.GetDuration(), 2.f);
  CharacterMovement::SetWackAMoleMode(true);
  // This mode overrides the authored 2 seconds with zero, and has to be off again before the
  // zombie's own 1.2 is read.
  EXPECT_FLOAT_EQ(v.GetDuration(), 0);
  CharacterMovement::SetWackAMoleMode(false);
  Unit* zombie = w.Spawn("Zombie", {3, 0, 0}, 2);
  ASSERT_NE(zombie, nullptr);
  EXPECT_TRUE(zombie->MyCharacterPlaystyle()->Blinking().BlinkingAfterDeath());
  EXPECT_FLOAT_EQ(zombie->MyCharacterVisual()->GetDuration(), 1.2f);
}

}  // namespace

namespace {

// Totals ignore which playstyle reported, so anything counted for the enemy would show up in the
// same sums.
struct DistanceStatistics : RecordingStatistics {
  float distance = 0;
  int jumps = 0;
  void AddJump(const BaseCharacterPlaystyleSO*) override { ++jumps; }
  void AddDistance(const BaseCharacterPlaystyleSO*, float d) override { distance += d; }
};

TEST(MovementStatistics, PlayersCountTheirDistanceButNotTeleportsAndTheirJumps) {
  UnitWorld w;
  DistanceStatistics& stats = w.Provide<DistanceStatistics>("Statistics");
  Unit* hero = w.Spawn("Vava");
  Unit* enemy = w.Spawn("Zombie", {4, 0, 0}, 2);
  ASSERT_NE(hero->MyCharacterMovement()->odometer, nullptr);
  EXPECT_EQ(enemy->MyCharacterMovement()->odometer, nullptr);
  CharacterMovement& m = *hero->MyCharacterMovement();
  const float x0 = hero->transform()->position().x;
  for (int i = 0; i < 60; ++i) {
    w.tw.Step();
    m.SetMovementDirection({1, 0});
    m.UpdateMove(true);
  }
  // Measured before the teleport, so it holds the walked stretch alone. Counting the leap to x =
  // -20 as travel would overshoot the 0.3 tolerance by far.
  const float walked = hero->transform()->position().x - x0;
  m.TeleportTo({-20, 0, 0}, false);  // a jump across the map is not travelled
  for (int i = 0; i < 40; ++i) {
    w.tw.Step();
    m.UpdateMove(true);
  }
  EXPECT_NEAR(stats.distance, walked, 0.3f);
  m.SetGrounded(true);
  m.Jump();
  EXPECT_EQ(stats.jumps, 1);
}

}  // namespace
