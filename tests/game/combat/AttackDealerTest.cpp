// The hitbox: hit windows, set-collider hooks, box placement, vetoes, records and the limiter, on a
// stand-in fighter: these are the hitbox's own rules, with no behaviour of a unit in them.
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/combat/AttackCountLimiter.h"
#include "tests/game/combat/CombatFixtures.h"

using namespace Core;
using namespace CombatTesting;

namespace {

// Notes the dealer passed on each call, so a test can check how often the hook ran and for whom.
struct RecordingSetCollider : AttackConfigModule, IOnSetCollider {
  std::vector<AttackDealer*> calls;
  void OnSetCollider(AttackDealer* a) override { calls.push_back(a); }
};

struct AttackDealerTest : ::testing::Test {
  Engine::Testing::TestWorld tw;
  FakeFighter* f = nullptr;
  void SetUp() override {
    Engine::Log::Clear();
    f = MakeFighter(tw, "Hero", {});
    tw.Step(1);
  }
};

TEST_F(AttackDealerTest, HitboxStartsOffAsATriggerOnItsLayer) {
  auto* box = f->dealer->AttackCollider.Get();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_FALSE(box->IsEnabled());
  EXPECT_EQ(box->gameObject()->layer(), AttackDealer::HitboxLayer);
  EXPECT_EQ(f->dealer->unit(), static_cast<ICombatUnit*>(f));
}

// The minimum is longer than one fixed step, so even a window of zero or negative length spans a
// physics step in which the hitbox can touch something.
TEST_F(AttackDealerTest, WindowIsNeverShorterThanOneFixedStepPlusAHundredth) {
  const float minimum = Engine::Time::fixedDeltaTime() + 0.01f;
  struct Case {
    float time;
    bool disableAtOnce;  // a switch-off in the same frame waits for the minimum only
    float window;
  } cases[] = {{0, false, minimum}, {-1, true, minimum}, {0.1f, false, 0.1f}, {0.1f, true, minimum}};
  // The last case asks for 0.1 but is switched off in the same frame: the request is dropped and
  // only the minimum is waited out, with the hitbox still on right after the call.
  for (auto [time, disableAtOnce, window] : cases) {
    float on = Engine::Time::time();
    f->dealer->EnableAttackCollider(time);
    if (disableAtOnce) f->dealer->DisableAttackCollider();
    EXPECT_TRUE(f->dealer->ColliderOn());
    float off = -1;
    // If the hitbox never closes within 60 frames, off stays -1 and the lower bound below fails.
    for (int i = 0; i < 60 && off < 0; ++i) {
      tw.Step(1);
      if (!f->dealer->ColliderOn()) off = Engine::Time::time();
    }
    EXPECT_GE(off - on, window - 1e-4f) << time;
    // Closing is only noticed on a frame, so it may come up to one frame of 1/60 late; the small
    // extra term absorbs float rounding.
    EXPECT_LT(off - on, window + 1.f / 60 + 1e-4f) << time;
  }
}

TEST_F(AttackDealerTest, WindowEndsQuietlyWhenSwitchedOffByOthers) {
  f->dealer->EnableAttackCollider(1);
  // Unlike DisableAttackCollider, this does not wait for the minimum window. The steps after it
  // check that the cut-off one second window does not turn the hitbox on again.
  f->dealer->ResetExtrnalUser();  // switches off at once
  EXPECT_FALSE(f->dealer->ColliderOn());
  tw.Step(3);
  EXPECT_FALSE(f->dealer->ColliderOn());
}

// A fake miss suppresses both the hooks and the hitbox, even when the window is opened explicitly.
// Without it the hooks run one frame after the event, not inside the call.
TEST_F(AttackDealerTest, SetColliderHooksRunAFrameAfterTheEventUnlessFakeMiss) {
  auto cfg = MakeAttack();
  auto rec = std::make_shared<RecordingSetCollider>();
  cfg->Modules.push_back(rec);
  cfg->Modules.push_back(rec);

  f->dealer->SetFakeMiss(true);
  f->dealer->SetAttackConfig(cfg);
  f->dealer->OnSetCollider();
  f->dealer->EnableAttackCollider(1);
  tw.Step(3);
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_FALSE(f->dealer->ColliderOn());

  f->dealer->SetFakeMiss(false);
  // The hit flag is raised first to show that setting an attack clears it, even when it is the
  // same attack as before.
  f->dealer->SetDidLastAttackHit(true);
  f->dealer->SetAttackConfig(cfg);
  EXPECT_FALSE(f->dealer->DidLastAttackHit());
  f->dealer->OnSetCollider();
  EXPECT_TRUE(rec->calls.empty());
  tw.Step(1);
  ASSERT_EQ(rec->calls.size(), 2u) << "once per listing";
  EXPECT_EQ(rec->calls[0], f->dealer);
}

// An event without an attack keeps looking for one on the following frames. In the first half the
// attack arrives after six frames and the hook still runs on the next; in the second it arrives
// after eleven, too late.
TEST_F(AttackDealerTest, MissingAttackWaitsNineFramesWithAWarning) {
  auto cfg = MakeAttack();
  auto rec = std::make_shared<RecordingSetCollider>();
  cfg->Modules.push_back(rec);
  f->dealer->OnSetCollider();
  tw.Step(1);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Warning, "no attack config! HeroHitbox"));
  tw.Step(5);
  f->dealer->SetAttackConfig(cfg);
  tw.Step(1);
  EXPECT_EQ(rec->calls.size(), 1u);

  // The old attack has to be taken away first, or the second event would find it at once and never
  // wait.
  f->dealer->SetAttackConfig(nullptr);
  f->dealer->OnSetCollider();
  tw.Step(11);
  f->dealer->SetAttackConfig(cfg);
  tw.Step(2);
  EXPECT_EQ(rec->calls.size(), 1u) << "gave up after nine frames";
}

TEST_F(AttackDealerTest, BoxFollowsTheUnitsScaleAndMultiplier) {
  // The x scale is negative, as for a mirrored unit. The centre's 2 still comes out as +1, and y
  // is halved too although its own scale is 1.
  f->transform()->SetLocalScale({-2, 1, 1});
  auto* box = f->dealer->AttackCollider.Get();
  f->dealer->SetCollider(Engine::Bounds({2, 2, 0}, {2, 2, 2}));
  EXPECT_FLOAT_EQ(box->center.x, 1);
  EXPECT_FLOAT_EQ(box->center.y, 1);
  EXPECT_FLOAT_EQ(box->size.x, 1);
  EXPECT_FLOAT_EQ(box->size.z, 1);

  f->dealer->SetAttackColliderMultiplier(3);
  // Bounds of size 2 gave a box of 1 above; the multiplier makes it 3.
  f->dealer->SetCollider(Engine::Bounds({0, 0, 0}, {2, 2, 2}));
  EXPECT_FLOAT_EQ(box->size.x, 3);

  // With scaling off only the centre is still converted, 4 to 2. The size of 3 is left over from
  // the previous call, so these blocks depend on their order.
  f->dealer->shouldScaleAttackCollider = false;
  f->dealer->SetCollider(Engine::Bounds({4, 0, 0}, {8, 8, 8}));
  EXPECT_FLOAT_EQ(box->center.x, 2);
  EXPECT_FLOAT_EQ(box->size.x, 3) << "size kept";

  // The raw form skips the unit's scale and the multiplier of 3 still in force: the centre stays
  // 4, and the size becomes the extents, half of 8.
  f->dealer->SetColliderRaw(Engine::Bounds({4, 0, 0}, {8, 8, 8}));
  EXPECT_FLOAT_EQ(box->center.x, 4);
  EXPECT_FLOAT_EQ(box->size.x, 4) << "raw takes the extents as they are";
}

// With no callbacks the answer is yes. Each callback is asked even after one has refused, so
// callbacks that keep a tally do not miss a call.
TEST_F(AttackDealerTest, AnyVetoRefuses) {
  auto* other = MakeFighter(tw, "Enemy", {1, 0, 0});
  EXPECT_TRUE(f->dealer->CanAttack(other));
  int asked = 0;
  // The handle from Add is kept because removal needs it to take out just this callback.
  auto no = f->dealer->CanAttackFunc().Add([&](Character::IUnit*) { ++asked; return false; });
  f->dealer->CanAttackFunc().Add([&](Character::IUnit*) { ++asked; return true; });
  EXPECT_FALSE(f->dealer->CanAttack(other)) << "a later yes does not outvote an earlier no";
  EXPECT_EQ(asked, 2);
  f->dealer->CanAttackFunc().Remove(no);
  EXPECT_TRUE(f->dealer->CanAttack(other));
}

// A record made without an attack is still returned, but it is invalid and an error is logged.
TEST_F(AttackDealerTest, RecordsNeedAnAttack) {
  auto rec = AttackInstance::AttackFromDealer(f->dealer);
  EXPECT_FALSE(rec->IsValid());
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "No config!"));

  auto cfg = MakeAttack();
  f->dealer->SetAttackConfig(cfg);
  auto good = AttackInstance::AttackFromDealer(f->dealer);
  EXPECT_TRUE(good->IsValid());
  EXPECT_EQ(good->AttackConfig(), cfg);
  EXPECT_EQ(good->Attacker(), f->dealer);
  EXPECT_EQ(good->ProxyAttackDealer(), nullptr);
  // This comes last because the fighter's dealer is gone afterwards. The record outlives it and
  // must give null, not a dangling pointer.
  tw->DestroyImmediate(f->dealer->gameObject());
  EXPECT_EQ(good->Attacker(), nullptr) << "a gone dealer reads as none";
}

// Asking CanAttack is itself what spends the count, so each touch must be asked exactly once and
// in order. Counted individually, a limit of 2 refuses the third touch of A but still lets B
// through; counted together, A and B use it up and the next touch of A is refused.
TEST_F(AttackDealerTest, CountLimiterKeepsTheDesignersCount) {
  auto* a = MakeFighter(tw, "A", {1, 0, 0});
  auto* b = MakeFighter(tw, "B", {2, 0, 0});
  struct Case {
    int count;
    bool individually;
    std::vector<Character::IUnit*> touches;
    std::vector<bool> expected;
  } cases[] = {
      {1, true, {a, a, b, b}, {true, false, true, false}},
      {2, true, {a, a, a, b}, {true, true, false, true}},
      {2, false, {a, b, a}, {true, true, false}},
  };
  for (auto& c : cases) {
    auto* go = tw.Create("Limiter");
    auto* lim = go->AddComponent<AttackCountLimiter>();
    lim->attackDealer = f->dealer;
    lim->count = c.count;
    lim->countCharactersIndividually = c.individually;
    tw.Step(1);
    // The tally is kept apart from the configured count, which must read the same once the limiter
    // has been running.
    EXPECT_EQ(lim->count, c.count);
    for (size_t i = 0; i < c.touches.size(); ++i)
      EXPECT_EQ(f->dealer->CanAttack(c.touches[i]), c.expected[i]) << c.count << c.individually << i;
    // Re-enabling starts the tally again.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(f->dealer->CanAttack(a));
    // The cases share one dealer, so a destroyed limiter must take its callback with it, or it
    // would go on refusing touches in the next case.
    tw->DestroyImmediate(go);
    EXPECT_EQ(f->dealer->CanAttackFunc().Count(), 0u);
  }
}

}  // namespace
