/*
 * Drops balls and boxes under gravity and checks where they end up, how fast they move and which
 * contacts their recorders hear. Most worlds use a fixed step of 0.02 seconds, so a step count
 * stands for a time, and the expected heights follow from that and the shapes' sizes. In between,
 * one test reads PhysicsSettings from good, faulty and shipped JSON without any world.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Returns the body; the ball's object is reached through it. With a radius of 0.25, a ball at rest
// on the floor has its centre at y = 0.25.
Rigidbody* MakeBall(World& w, Vector3 at, float bounciness = 0) {
  GameObject* go = w.CreateGameObject("Ball");
  go->transform()->SetPosition(at);
  auto* s = go->AddComponent<SphereCollider>();
  s->radius = 0.25f;
  s->bounciness = bounciness;
  return go->AddComponent<Rigidbody>();
}

}  // namespace

TEST(Rigidbody, FallsUnderGravityInFixedSteps) {
  TestWorld tw(0.02);
  auto* rb = MakeBall(tw.world(), {0, 100, 0});
  tw.Step(50);  // one second
  float y = rb->transform()->position().y;
  // Free fall for one second covers 4.9 units. Moving in slices of 0.02 seconds can shift that by
  // about 9.81 * 0.02 / 2 = 0.1, which the tolerance leaves room for.
  EXPECT_NEAR(y, 100 - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.05f);

  // Gravity off, kinematic: it stays.
  auto* still = MakeBall(tw.world(), {5, 100, 0});
  still->useGravity = false;
  auto* kin = MakeBall(tw.world(), {10, 100, 0});
  kin->isKinematic = true;
  tw.Step(25);
  EXPECT_NEAR(still->transform()->position().y, 100.f, 1e-4f);
  EXPECT_NEAR(kin->transform()->position().y, 100.f, 1e-4f);

  // The project gravity applies to bodies already falling.
  Physics::SetGravity({0, 0, 0});
  // Without gravity the ball keeps falling at this speed. Had the old gravity stayed, ten steps
  // would add about 1.96, far beyond the tolerance.
  Vector3 v = rb->velocity();
  tw.Step(10);
  EXPECT_NEAR(rb->velocity().y, v.y, 1e-3f);
}

TEST(Rigidbody, LandsWithCollisionCallbacksAndBounces) {
  TestWorld tw(0.02);
  MakeFloor(tw.world());
  auto* plain = MakeBall(tw.world(), {0, 2, 0});
  auto* rec = plain->gameObject()->AddComponent<ContactRecorder>();
  auto* bouncy = MakeBall(tw.world(), {3, 2, 0}, 0.9f);
  // The bouncy ball goes back up after its first landing (the floor's material is plain).
  float maxAfterLanding = 0;
  bool landed = false;
  // The fall of 1.75 to the floor takes about 0.6 seconds, or 30 steps, which leaves as many for
  // the bounce.
  for (int i = 0; i < 60; ++i) {
    tw.Step(1);
    float y = bouncy->transform()->position().y;
    // Heights count only from here on, otherwise the starting height of 2 would pass for a bounce.
    // The limit sits just above the resting height of 0.25.
    if (y < 0.3f) landed = true;
    if (landed) maxAfterLanding = std::max(maxAfterLanding, y);
  }
  EXPECT_GT(maxAfterLanding, 0.5f);
  EXPECT_NEAR(plain->transform()->position().y, 0.25f, 0.05f);
  ASSERT_GE(rec->Count("center:Floor"), 1);
  // The count above is asserted first because front() on an empty vector is undefined. The
  // reference is used only before the next step, which may add to the list.
  const Collision& c = rec->collisions.front();
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_NEAR(c.contacts[0].normal.y, 1.f, 0.05f);  // from the floor towards the ball
  EXPECT_LT(c.relativeVelocity.y, -1.f);
  EXPECT_GT(rec->Count("cstay:Floor"), 0);

  // Lifted away: the collision ends.
  plain->isKinematic = true;
  plain->transform()->SetPosition({0, 5, 0});
  tw.Step(2);
  // The recorder is not cleared before this, so exactly one exit also means the ball kept its
  // contact while it lay on the floor.
  EXPECT_EQ(rec->Count("cexit:Floor"), 1);
}

TEST(Rigidbody, DeterministicForSameInputs) {
  auto run = [] {
    TestWorld tw(0.02);
    MakeFloor(tw.world());
    MakeRamp(tw.world(), -2, 20);
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 8; ++i) balls.push_back(MakeBall(tw.world(), {-1.f + i * 0.3f, 3.f + i * 0.5f, 0.1f * i}, 0.4f));
    tw.Step(120);
    std::vector<float> out;
    for (auto* b : balls) {
      Vector3 p = b->transform()->position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  // Each run builds its own world, and the floats are compared exactly, with no tolerance: the
  // smallest difference in any of the eight positions fails.
  EXPECT_EQ(run(), run());
}

TEST(PhysicsSettings, ReadsMatrixGravityAndNamesAndToleratesBadData) {
  auto s = PhysicsSettings::FromJson(R"({"gravity":[0,-20,0],"gravity2D":[0,-5],
      "layers":{"6":"AttackHitbox","10":"Enemy"},"ignoreLayerCollisions":[[6,10]]})");
  EXPECT_EQ(s.gravity, Vector3(0, -20, 0));
  EXPECT_EQ(s.gravity2D.y, -5.f);
  EXPECT_EQ(s.NameToLayer("Enemy"), 10);
  EXPECT_EQ(s.NameToLayer("Nope"), -1);
  // The file lists the pair once, as 6 then 10, and it must hold in both orders.
  EXPECT_FALSE(s.LayersCollide(6, 10));
  EXPECT_FALSE(s.LayersCollide(10, 6));
  EXPECT_TRUE(s.LayersCollide(6, 6));

  Log::Clear();
  // A text for gravity, a layer 40 beyond the last one, 31, and a layer key that is no number:
  // each is passed over by itself. The log is cleared first so that the messages found below come
  // from this call.
  auto bad = PhysicsSettings::FromJson(R"({"gravity":"down","ignoreLayerCollisions":[[6,40]],"layers":{"x":"y"}})", "p.json");
  EXPECT_EQ(bad.gravity, PhysicsSettings{}.gravity);
  EXPECT_TRUE(Log::Contains("p.json: /gravity: expected"));
  EXPECT_TRUE(Log::Contains("p.json: /layers/x: expected a layer number"));
  EXPECT_TRUE(bad.LayersCollide(6, 6));
  auto broken = PhysicsSettings::FromJson("{nope", "p.json");
  EXPECT_TRUE(broken.LayersCollide(0, 31));

  // This reads the game's own settings file, so renumbering one of these layers there fails here.
  auto shipped = PhysicsSettings::Load(std::string(BRAWLER_SOURCE_DIR) + "/assets/physics.json");
  EXPECT_EQ(shipped.NameToLayer("AttackHitbox"), 6);
  EXPECT_EQ(shipped.NameToLayer("Enemy"), 10);
  EXPECT_EQ(shipped.NameToLayer("Floor"), 8);
}

TEST(Rigidbody, ChildColliderShapesItsParentsBody) {
  // A projectile whose body sits on the parent and whose collider sits on a child.
  TestWorld tw(0.02);
  MakeFloor(tw.world());
  GameObject* shot = tw.Create("Shot");
  shot->transform()->SetPosition({0, 3, 0});
  auto* rb = shot->AddComponent<Rigidbody>();
  GameObject* ball = tw.Create("Ball", shot->transform());
  ball->transform()->SetLocalPosition({0, -0.5f, 0});
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  // The recorder sits with the body, not with the collider, so the contact of the child's sphere
  // has to be reported to the parent.
  auto* rec = shot->AddComponent<ContactRecorder>();
  tw.Step(100);
  // It rests on the floor by its child's sphere: the body is 0.5 above the ball's centre.
  EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.05f);
  EXPECT_NEAR(rb->transform()->position().y, 0.75f, 0.05f);
  EXPECT_GE(rec->Count("center:Floor"), 1);
}

TEST(Rigidbody, KeepsSimulatingWhenItsColliderIsSwitchedOffAndOn) {
  // The body is made before its collider; the box became its shape, so switching the box off
  // must not leave the body holding the freed shape.
  struct Case {
    bool trigger, offset;
  };
  for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    // The traces read 0, 1, 10 and 11: the tens stand for the trigger, the units for the offset.
    SCOPED_TRACE(c.trigger * 10 + c.offset);
    TestWorld tw;
    GameObject* go = tw.Create("Crate");
    go->transform()->SetPosition({0, 5, 0});
    auto* body = go->AddComponent<Rigidbody>();
    auto* box = go->AddComponent<BoxCollider>();
    if (c.offset) box->center = {0, 0.5f, 0};
    box->SetTrigger(c.trigger);
    tw.Step(2);
    box->SetEnabled(false);
    tw.Step(2);
    box->SetEnabled(true);
    // Taken after the box is back on, so the drop is measured over the ten steps that follow.
    // There is no floor here to stop the fall.
    const float y0 = go->transform()->position().y;
    tw.Step(10);
    EXPECT_LT(go->transform()->position().y, y0) << "still falling";
    EXPECT_TRUE(body->IsActiveAndEnabled());
  }
}
