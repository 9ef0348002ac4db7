// Hitboxes without a character: a prop that hurts on contact, once per contact; enemy-side
// objects; start hooks on enabling; rigid-body projectiles rebounding from hitboxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/ObjectAttackDealer.h"
#include "tests/game/combat/ArenaFixtures.h"

using namespace CombatTesting;

namespace {

// Serves as attack module and start hook in one. It stores each attacker as given, null included,
// so a test can check both the number of starts and who made them.
struct StartRecorder : Core::AttackConfigModule, Core::IOnAttackStart {
  std::vector<Core::ICombatUnit*> starts;
  void OnAttackStart(Core::ICombatUnit* attacker) override { starts.push_back(attacker); }
};

// Builds a crate whose trigger box reaches 0.25 to either side and from 0.25 to 0.75 above its
// position. The body is kinematic and without gravity, so the crate moves only when a test sets
// its position.
Core::ObjectAttackDealer* MakeProp(Arena& a, Engine::Vector3 at, std::shared_ptr<Core::AttackConfig> attack) {
  auto* go = a.w.tw.Create("Crate");
  go->transform()->SetPosition(at);
  go->SetLayer(Core::AttackDealer::HitboxLayer);
  auto* box = go->AddComponent<Engine::BoxCollider>();
  box->center = {0, 0.5f, 0};
  box->size = {0.5f, 0.5f, 0.5f};
  box->SetTrigger(true);
  auto* body = go->AddComponent<Engine::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  auto* d = go->AddComponent<Core::ObjectAttackDealer>();
  d->SetTeam(std::make_shared<Core::Character::Team>(0, nullptr));
  d->SetAttackConfig(std::move(attack));
  return d;
}

TEST(ObjectDealerTest, APropHurtsOnImpactOncePerContact) {
  Arena a(3);
  auto* prop = MakeProp(a, {0.5f, 0, 2}, Arena::Attack(4));
  int hits = 0;
  prop->onHit += Engine::Callback<>::Lambda(prop, [&] { ++hits; }, "count");
  const float hp0 = a.enemy->MyStats()->hp;
  // Knocked along the floor into the zombie, it rests against it.
  for (int i = 0; i < 40; ++i) {
    prop->transform()->SetPosition(prop->transform()->position() + Engine::Vector3{0.08f, 0, 0});
    // From 0.5 in steps of 0.08 the crate first passes 2.8 at 2.82, after 29 moves. The loop
    // leaves before stepping, so the two frames below are the first to see that position.
    if (prop->transform()->position().x > 2.8f) break;
    a.w.tw.Step(1);
  }
  a.w.tw.Step(2);
  ASSERT_TRUE(a.enemyCombat->enemyAttackInstance);
  EXPECT_EQ(a.enemyCombat->enemyAttackInstance->Attacker(), prop);
  a.w.tw.Step(30);
  EXPECT_EQ(hits, 1) << "resting against it hurts no more";
  // The loss may differ from the nominal 4 by about 2 either way.
  EXPECT_NEAR(hp0 - a.enemy->MyStats()->hp, 4, 2.01f);

  // Away and back in: a new contact, a new blow.
  auto slide = [&](float to) {
    for (int i = 0; i < 60 && std::abs(prop->transform()->position().x - to) > 0.01f; ++i) {
      Engine::Vector3 p = prop->transform()->position();
      // Clamping the move to 0.1 a frame makes the last one exactly the remaining distance, so the
      // crate reaches the target without overshooting or swinging around it.
      p.x += std::clamp(to - p.x, -0.1f, 0.1f);
      prop->transform()->SetPosition(p);
      a.w.tw.Step(1);
    }
  };
  // At 1.5 the box ends at 1.75, clear of the zombie at 3, which ends the contact. Returning to
  // 2.8 brings its edge to 3.05 and starts a new one.
  slide(1.5f);
  slide(2.8f);
  a.w.tw.Step(3);
  EXPECT_EQ(hits, 2);
}

TEST(ObjectDealerTest, AnswersFromItsOwnFields) {
  Arena a(3);
  auto* prop = MakeProp(a, {-3, 0, 2}, Arena::Attack(1));
  EXPECT_TRUE(prop->LookingRight());
  EXPECT_FALSE(prop->IsGrappling());
  EXPECT_EQ(prop->GrappledEnemy(), nullptr);
  EXPECT_EQ(prop->EnemyAttackInstance(), nullptr);
  EXPECT_EQ(prop->MyPlayerSlot(), nullptr);
  ASSERT_TRUE(prop->MyTeam());
  EXPECT_EQ(prop->MyTeam()->value, 0);

  auto* go = a.w.tw.Create("Trap");
  // Deliberately different from the 10 expected below, to show that the reported unit layer does
  // not come from the object.
  go->SetLayer(3);
  auto* enemySide = go->AddComponent<Core::EnemyObjectAttackDealer>();
  enemySide->lookRight = false;
  EXPECT_EQ(enemySide->MyUnitLayer(), 10) << "whatever its object's layer";
  ASSERT_TRUE(enemySide->MyTeam());
  EXPECT_EQ(enemySide->MyTeam()->value, 2);
  EXPECT_FALSE(enemySide->LookingRight());
  EXPECT_EQ(enemySide->MyPlayerSlot(), nullptr);
}

TEST(ObjectDealerTest, EnablingStartsTheAttackWithoutAUnit) {
  Arena a(3);
  auto rec = Module<StartRecorder>();
  auto* go = a.w.tw.Create("Spikes");
  // Kept inactive while the flag and the attack are set, because the start happens on enabling and
  // must find both in place.
  go->SetActive(false);
  go->AddComponent<Engine::BoxCollider>()->SetTrigger(true);
  auto* d = go->AddComponent<Core::ObjectAttackDealer>();
  d->startAttackOnEnable = true;
  d->SetAttackConfig(Arena::Attack(1, rec));
  go->SetActive(true);
  ASSERT_EQ(rec->starts.size(), 1u);
  // With no unit behind the dealer the hook receives null, so a start hook has to cope with a
  // missing attacker.
  EXPECT_EQ(rec->starts[0], nullptr);
}

TEST(ObjectDealerTest, ProjectilesReboundFromHitboxesOfTheirTeams) {
  struct Case {
    float dealerX;  // the hitbox's side of the projectile at x 0
    float vx;
    int team;
    float expectVx;
  };
  // In order: a hitbox of team 2 ahead turns the shot back; one behind leaves it alone, as it
  // already flies away; one ahead of a leftward shot sends it right; and team 1, absent from
  // affectedByTeams, has no effect.
  for (const Case& c : {Case{0.3f, 5, 2, -5}, Case{-0.3f, 5, 2, 5}, Case{-0.3f, -5, 2, 5}, Case{0.3f, 5, 1, 5}}) {
    SCOPED_TRACE(c.dealerX * 10 + c.vx);
    Arena a(30);
    auto* shot = a.w.tw.Create("Shot");
    // High above the floor and at another depth, so that the shot meets only the hitbox placed
    // beside it.
    shot->transform()->SetPosition({0, 5, 8});
    auto* body = shot->AddComponent<Engine::Rigidbody>();
    body->useGravity = false;
    auto* sphere = shot->AddComponent<Engine::SphereCollider>();
    sphere->radius = 0.2f;
    sphere->SetTrigger(true);
    auto* bounce = shot->AddComponent<Core::PhysicalProjectile>();
    bounce->affectedByTeams = {2};
    body->SetVelocity({c.vx, 0, 0});
    auto* other = a.w.tw.Create("Hitbox");
    other->transform()->SetPosition({c.dealerX, 5, 8});
    auto* d = other->AddComponent<Core::ObjectAttackDealer>();
    d->SetTeam(std::make_shared<Core::Character::Team>(c.team, nullptr));
    other->AddComponent<Engine::BoxCollider>()->SetTrigger(true);
    a.w.tw.Step(2);
    EXPECT_FLOAT_EQ(body->velocity().x, c.expectVx);
  }
}

}  // namespace
