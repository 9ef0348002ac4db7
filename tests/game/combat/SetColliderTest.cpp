// The set-collider module sizes the hitbox and opens its window at the event it is set for.
#include <gtest/gtest.h>

#include "game/combat/SetCollider.h"
#include "tests/game/combat/CombatFixtures.h"

using namespace Core;
using namespace CombatTesting;

namespace {

TEST(SetColliderTest, OpensTheWindowAtItsEventOnly) {
  using Event = Attacks::SetCollider::Event;
  struct Row {
    Event event;
    const char* hook;  // the hook fired
    bool opens;
  } rows[] = {{Event::onSetCollider, "set", true}, {Event::onSetCollider, "start", false},
              {Event::onStart, "set", false},      {Event::onStart, "start", true},
              {Event::onEnd, "start", false},      {Event::onEnd, "end", true}};
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.event) << " " << r.hook);
    Engine::Testing::TestWorld tw;
    auto* f = MakeFighter(tw, "Hero", {});
    tw.Step(1);
    auto module = std::make_shared<Attacks::SetCollider>();
    module->ActivationEvent = r.event;
    module->range.center = {1, 0.5f, 0};
    module->range.extents = {0.5f, 0.25f, 0.2f};
    module->colliderDuration = 0.3f;
    auto cfg = MakeAttack();
    cfg->Modules.push_back(module);
    f->dealer->SetAttackConfig(cfg);
    f->dealer->SetIsCriticalDamage(true);
    std::string hook = r.hook;
    if (hook == "set") module->OnSetCollider(f->dealer);
    if (hook == "start") module->OnAttackStart(f);
    if (hook == "end") module->OnAttackEnd(f);
    EXPECT_EQ(f->dealer->ColliderOn(), r.opens);
    auto* box = f->dealer->AttackCollider.Get();
    if (r.opens) {
      EXPECT_NEAR(box->center.x, 1, 1e-5f);
      EXPECT_NEAR(box->size.x, 1, 1e-5f) << "twice the extents";
      EXPECT_EQ(f->dealer->IsCriticalDamage(), hook == "set") << "the attack's start and end clear the critical";
      tw.StepSeconds(0.25);
      EXPECT_TRUE(f->dealer->ColliderOn());
      tw.StepSeconds(0.1);
      EXPECT_FALSE(f->dealer->ColliderOn()) << "closes after colliderDuration";
    }
  }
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
