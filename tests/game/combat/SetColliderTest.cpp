// The set-collider module sizes the hitbox and opens its window at the event it is set for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/time/Time.h"
#include "game/combat/SetCollider.h"
#include "tests/game/combat/ArenaFixtures.h"
#include "tests/game/combat/CombatFixtures.h"

using namespace Core;
using namespace CombatTesting;

namespace {

// On the hero's real attack: its start, its clip's event and its end, each well after the one
// before, so a window one of them opened is closed by the next.
TEST(SetColliderTest, OpensTheWindowAtItsEventOnly) {
  using Event = Attacks::SetCollider::Event;
  struct Row {
    Event event;
    std::vector<bool> open;  // after the start, the clip's event, the end
  } rows[] = {{Event::onStart, {true, false, false}},
              {Event::onSetCollider, {false, true, false}},
              {Event::onEnd, {false, false, true}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.event));
    Arena a(6);  // the zombie out of reach
    a.hero->RandomCritical()->SetAlwaysCrit(true);  // the clip's event rolls the hero's critical
    auto module = std::make_shared<Attacks::SetCollider>();
    module->ActivationEvent = r.event;
    module->range.center = {1, 0.5f, 0};
    module->range.extents = {0.5f, 0.25f, 0.2f};
    module->colliderDuration = 0.3f;
    auto cfg = Arena::Attack(0, module);
    AttackDealer* dealer = a.heroCombat->MyAttackDealer();
    const std::function<void()> steps[] = {[&] { a.Begin(a.hero, cfg); }, [&] { a.ClipEvent(a.hero, 2); },
                                           [&] { a.End(a.hero); }};
    std::vector<bool> open;
    for (size_t step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      dealer->SetIsCriticalDamage(step != 1);  // a critical left over for the start and end to clear
      steps[step]();
      open.push_back(dealer->ColliderOn());
      if (!r.open[step]) continue;
      auto* box = dealer->AttackCollider.Get();
      const float scale = std::fabs(dealer->transform()->parent()->lossyScale().x);  // the hero's size
      EXPECT_NEAR(box->center.x * scale, 1, 1e-5f);
      EXPECT_NEAR(box->size.x * scale, 1, 1e-5f) << "twice the extents";
      EXPECT_TRUE(dealer->IsCriticalDamage() == (step == 1)) << "the start and end clear the critical";
      a.w.tw.StepSeconds(0.2);
      // After the end the idle hero's own clip closes an end window early.
      if (step < 2) {
        EXPECT_TRUE(dealer->ColliderOn());
      }
      a.w.tw.StepSeconds(0.15);
      EXPECT_FALSE(dealer->ColliderOn()) << "closes after colliderDuration";
    }
    EXPECT_EQ(open, r.open);
    a.w.tw.StepSeconds(0.4);
  }
}

// An end window opens in the attack's end hooks, just before its exit asks the hitbox to close:
// the close waits for the shortest window (a physics step and 0.01 s), not for colliderDuration.
TEST(SetColliderTest, AnEndWindowIsCutToTheShortestWindow) {
  Arena a(6);
  auto module = std::make_shared<Attacks::SetCollider>();
  module->ActivationEvent = Attacks::SetCollider::Event::onEnd;
  module->range.extents = {0.5f, 0.25f, 0.2f};
  module->colliderDuration = 0.3f;
  AttackDealer* dealer = a.heroCombat->MyAttackDealer();
  a.Begin(a.hero, Arena::Attack(0, module));
  a.w.tw.Step(10);
  ASSERT_FALSE(dealer->ColliderOn());
  const float exitAt = Engine::Time::time();
  a.End(a.hero);
  EXPECT_TRUE(dealer->ColliderOn()) << "not closed at once";
  const float minimum = dealer->MinimumColliderActiveTime;
  EXPECT_NEAR(minimum - exitAt, Engine::Time::fixedDeltaTime() + 0.01f, 1e-4f);
  float closedAt = -1;
  for (int i = 0; i < 30 && closedAt < 0; ++i) {
    a.w.tw.Step(1);
    if (!dealer->ColliderOn()) closedAt = Engine::Time::time();
  }
  ASSERT_GE(closedAt, 0) << "closed";
  EXPECT_GE(closedAt, minimum);
  EXPECT_LT(closedAt, minimum + Engine::Time::deltaTime()) << "in the first frame past the shortest window";
}

TEST(SetColliderTest, DealerTakesTheRangeOfItsAttacksModule) {
  Engine::Testing::TestWorld tw;
  auto* f = MakeFighter(tw, "Hero", {});
  tw.Step(1);
  auto* box = f->dealer->AttackCollider.Get();
  box->center = {9, 9, 9};
  f->dealer->SetAttackConfig(MakeAttack());
  f->dealer->SetCollider();
  EXPECT_EQ(box->center.x, 9) << "no module: left alone";
  auto module = std::make_shared<Attacks::SetCollider>();
  module->range.center = {0.7f, 1, 0};
  auto cfg = MakeAttack();
  cfg->Modules.push_back(module);
  f->dealer->SetAttackConfig(cfg);
  f->dealer->SetCollider();
  EXPECT_NEAR(box->center.x, 0.7f, 1e-5f);
  EXPECT_FALSE(f->dealer->ColliderOn()) << "placing does not open the window";
}

}  // namespace
