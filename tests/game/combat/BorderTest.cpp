// Arena borders on real fighters: what a knocked-back unit does at the edge, by the knock-back's
// bounds interaction; leaving a border; one pending reaction per unit; the daze delay.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/time/Time.h"
#include "game/character/HitStateServices.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/FeedbackModules.h"
#include "game/combat/MotionModules.h"
#include "game/stage/CameraMovement.h"
#include "tests/game/combat/ArenaFixtures.h"

using namespace CombatTesting;
using Core::BoundsInteraction;

namespace {

std::shared_ptr<Core::AttackConfig> KnockBack(BoundsInteraction b) {
  auto tb = Module<Core::Throwback>();
  tb->throwbackVelocity = {9, 2, 0};
  tb->throwbackGravityMultipler = 1;
  tb->throwbackDuration = 2;
  tb->boundsInteraction = b;
  auto cfg = Arena::Attack(2, tb);
  cfg->CoreModule()->getHitTrigger = {{Core::HitTrigger::HitSelect::FallHit, Core::HitTrigger::HitVariant::Variant1}};
  cfg->CoreModule()->minHitDuration = 0.6f;
  return cfg;
}

struct Trace {
  bool sawRecord = false;  // a record of the border's attack, for the attacker, by the border
  int hitStarts = 0;       // hit reactions begun
};
Trace Follow(Arena& a, UnitCombat* unit, const std::shared_ptr<Core::AttackConfig>& config,
             Core::AttackDealer* attacker, Core::AttackDealer* proxy, int frames) {
  Trace t;
  bool wasHit = false;
  for (int i = 0; i < frames; ++i) {
    a.w.tw.Step(1);
    auto rec = unit->enemyAttackInstance;
    t.sawRecord = t.sawRecord ||
                  (rec && rec->AttackConfig() == config && rec->Attacker() == attacker && rec->ProxyAttackDealer() == proxy);
    if (unit->ShowsHit() && !wasHit) ++t.hitStarts;
    wasHit = unit->ShowsHit();
  }
  return t;
}

TEST(BorderTest, KnockedIntoTheRightBorderByBoundsInteraction) {
  // Flying right from x 0.8, the zombie's body reaches the border at 2.6 near x 2.05.
  struct Case {
    BoundsInteraction interaction;
    bool struckByBorder;  // frozen, shaken and struck by the border's attack
    float minX, maxX;     // where it ends
  };
  for (const Case& c : {Case{BoundsInteraction::hitByBounds, true, 1.95f, 2.12f},
                        Case{BoundsInteraction::stop, false, 1.95f, 2.1f},
                        Case{BoundsInteraction::keepSpeed, false, 1.5f, 1.95f},
                        Case{BoundsInteraction::none, false, 2.3f, 2.6f}}) {
    SCOPED_TRACE(static_cast<int>(c.interaction));
    Arena a;
    auto borderAttack = Arena::Attack(7);
    Core::Border* border = a.MakeBorder(2.6f, false, borderAttack);
    const float hp0 = a.enemy->MyStats()->hp;
    a.heroCombat->MyAttackDealer()->SetAttackConfig(KnockBack(c.interaction));
    a.heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
    Trace t = Follow(a, a.enemyCombat, borderAttack, a.heroCombat->MyAttackDealer(), border, 60);
    EXPECT_TRUE(t.sawRecord) << "the knock-back's attacker stays the attacker of record, the border its proxy";
    EXPECT_EQ(t.hitStarts, c.struckByBorder ? 2 : 1);
    EXPECT_GE(a.EnemyX(), c.minX);
    EXPECT_LE(a.EnemyX(), c.maxX);
    EXPECT_NEAR(hp0 - a.enemy->MyStats()->hp, 2, 1.01f) << "the border's blow is a reaction, not damage";
    EXPECT_EQ(border->PendingReactions(), 0u);
  }
}

TEST(BorderTest, TheSlideStepsCallSkipsTheApproachWait) {
  // Knocked right, the zombie comes to rest against a wall at 2 with its fall over a moment later.
  // A border it touches, reaching from 1.9 with its middle at 3.9 (more than 1.2 away), waits
  // 0.4 s for the unit to come closer, and by then the hit is over. A border out of its reach
  // that the slide-hit step tells of the stop strikes at once.
  struct Case {
    bool slideStep;
    float borderX, borderWidth;
  };
  for (const Case& c : {Case{false, 3.9f, 4}, Case{true, 4, 1}}) {
    SCOPED_TRACE(c.slideStep);
    Arena a;
    Engine::Testing::MakeBlock(a.w.tw.world(), "Wall", {2.4f, 1, 2}, {0.4f, 2, 4});
    auto shake = Module<Core::Attacks::ShakeOnHit>();
    shake->power = 1;
    // The slide step asks for the edge riding on the camera.
    Engine::GameObject* camera = a.w.tw.Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Engine::Camera>();
    Core::Border* border =
        a.MakeBorder(c.borderX, false, Arena::Attack(7, shake), c.borderWidth, camera->transform());
    a.Swing(a.heroCombat, KnockBack(BoundsInteraction::hitByBounds), 1);
    float told = -1, struck = -1, x = a.EnemyX();
    for (int i = 0; i < 120 && struck < 0; ++i) {
      a.w.tw.Step(1);
      const bool resting = a.EnemyX() == x && a.enemyCombat->ShowsHit();
      x = a.EnemyX();
      if (c.slideStep && told < 0 && resting) Core::Character::HitStateServices::HitArenaBorder(*a.enemy, true);
      auto rec = a.enemyCombat->enemyAttackInstance;
      if (told < 0 && rec && rec->ProxyAttackDealer() == border) told = Engine::Time::time();
      if (!a.services.shakes.empty()) struck = Engine::Time::time();
    }
    ASSERT_GE(told, 0) << "the border took the unit up";
    EXPECT_LT(a.EnemyX(), 2);
    EXPECT_EQ(struck >= 0, c.slideStep);
    if (c.slideStep) {
      EXPECT_LE(struck - told, 0.05f) << "no approach wait";
    }
  }
}

TEST(BorderTest, KeepSpeedTurnsOnlyTheKnockBacksXSpeed) {
  Arena a;
  a.MakeBorder(2.6f, false, Arena::Attack(7));
  auto knock = KnockBack(BoundsInteraction::keepSpeed);
  Core::Throwback* tb = nullptr;
  ASSERT_TRUE(knock->TryGetModule(tb));
  tb->throwbackVelocity = {9, 6, 2};
  a.heroCombat->MyAttackDealer()->SetAttackConfig(knock);
  a.heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
  Engine::Vector3 prev{}, before{}, after{};
  bool turned = false;
  for (int i = 0; i < 60 && !turned; ++i) {
    prev = before;
    before = a.enemyCombat->MovementVelocity();
    a.w.tw.Step(1);
    after = a.enemyCombat->MovementVelocity();
    turned = before.x > 0.5f && after.x < -0.5f;
  }
  ASSERT_TRUE(turned) << "it rebounded";
  ASSERT_GT(before.z, 0.1f);
  // The slide slows each frame by the same share; the rebound turns x and leaves the rest be.
  const float share = before.z / prev.z;
  EXPECT_NEAR(after.z / before.z, share, 0.02f) << "the depth speed goes on";
  EXPECT_NEAR(after.x / -before.x, share, 0.02f);
  EXPECT_NEAR(after.y - before.y, before.y - prev.y, 0.05f) << "the height speed goes on";
}

TEST(BorderTest, PushOutStopsAfterNinePushesWhileStillOverlapping) {
  // The zombie left of the hero knocks it fast into a border four across, which the hero's hit
  // box still reaches into after nine pushes of 0.1.
  Arena a(-0.8f);
  Core::Border* border = a.MakeBorder(3.f, false, Arena::Attack(7), 4);
  a.enemy->MyCharacterMovement()->ForceFlipToRight();
  auto knock = KnockBack(BoundsInteraction::stop);
  Core::Throwback* tb = nullptr;
  ASSERT_TRUE(knock->TryGetModule(tb));
  tb->throwbackVelocity = {60, 0, 0};
  a.enemyCombat->MyAttackDealer()->SetAttackConfig(knock);
  a.enemyCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
  auto heroX = [&] { return a.hero->transform()->position().x; };
  int pushes = 0;
  float x = heroX();
  for (int i = 0; i < 120; ++i) {
    a.w.tw.Step(1);
    pushes += std::fabs(heroX() - x + 0.1f) < 0.01f;
    x = heroX();
  }
  // Nine in all: the first goes with the frame that stops the flight, eight come on their own.
  EXPECT_EQ(pushes, 8);
  Engine::Bounds hit;
  ASSERT_TRUE(a.heroCombat->HitBoxBounds(hit));
  EXPECT_TRUE(border->AttackCollider->bounds().Intersects(hit)) << "still inside";
}

TEST(BorderTest, AUnitMovingAwayFromABorderKeepsItsRecord) {
  Arena a;
  // A left edge ahead of the flight: the unit moves away from the side it guards.
  Core::Border* border = a.MakeBorder(1.8f, true, Arena::Attack(7));
  auto knock = KnockBack(BoundsInteraction::hitByBounds);
  a.heroCombat->MyAttackDealer()->SetAttackConfig(knock);
  a.heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
  // Past the border's reaction (a frame after the touch), the knock-back's own record is back.
  a.w.tw.Step(20);
  ASSERT_TRUE(a.enemyCombat->enemyAttackInstance);
  EXPECT_EQ(a.enemyCombat->enemyAttackInstance->AttackConfig(), knock) << "previous record restored";
  EXPECT_EQ(a.enemyCombat->enemyAttackInstance->ProxyAttackDealer(), nullptr);
  a.w.tw.Step(30);
  EXPECT_GT(a.EnemyX(), 2.2f) << "it flew on";
  EXPECT_EQ(border->PendingReactions(), 0u);
}

TEST(BorderTest, AReplacedReactionStillRestoresTheRecordFromBeforeTheBorder) {
  Arena a;
  Core::Border* border = a.MakeBorder(1.8f, true, Arena::Attack(7));
  auto knock = KnockBack(BoundsInteraction::hitByBounds);
  a.heroCombat->MyAttackDealer()->SetAttackConfig(knock);
  a.heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
  a.w.tw.Step(2);
  ASSERT_TRUE(a.enemyCombat->enemyAttackInstance);
  ASSERT_EQ(a.enemyCombat->enemyAttackInstance->AttackConfig(), knock);
  // Touches within one frame: each new one replaces the pending one.
  for (int i = 0; i < 3; ++i) border->HandleCollision(a.enemyCombat, false);
  a.w.tw.Step(20);
  ASSERT_TRUE(a.enemyCombat->enemyAttackInstance);
  EXPECT_EQ(a.enemyCombat->enemyAttackInstance->AttackConfig(), knock) << "the knock-back's record, not the border's";
  EXPECT_EQ(a.enemyCombat->enemyAttackInstance->ProxyAttackDealer(), nullptr);
  EXPECT_EQ(border->PendingReactions(), 0u);
}

TEST(BorderTest, OnePendingReactionPerUnitAndBorder) {
  Arena a(0.8f);
  Core::Border* border = a.MakeBorder(6, false, Arena::Attack(7));
  // Touches while held off by a disabled external force wait; every new one replaces the last.
  a.enemyCombat->SetCanUseExternalForce(false);
  for (int i = 0; i < 5; ++i) {
    border->HandleCollision(a.enemyCombat, false);
    a.w.tw.Step(1);
  }
  EXPECT_TRUE(border->HasPendingReaction(a.enemyCombat));
  EXPECT_EQ(border->PendingReactions(), 1u);
  border->HandleCollision(a.heroCombat, false);
  EXPECT_EQ(border->PendingReactions(), 2u) << "one per unit";
  a.enemyCombat->SetCanUseExternalForce(true);
  a.w.tw.Step(3);
  EXPECT_EQ(border->PendingReactions(), 0u);
}

TEST(BorderTest, DazingKnockBackDazesByCharacter) {
  Arena a(-0.8f);  // the zombie left of the hero knocks it right
  a.MakeBorder(1.6f, false, Arena::Attack(7));
  a.enemy->MyCharacterMovement()->ForceFlipToRight();
  a.Swing(a.enemyCombat, KnockBack(BoundsInteraction::dazeEffect), 30);
  EXPECT_LT(a.hero->transform()->position().x, 1.3f) << "kept on the arena side";
  EXPECT_FALSE(a.hero->Animator()->Dizzy) << "Vava's daze comes 1.1 s later";
  a.w.tw.StepSeconds(1.2);
  EXPECT_TRUE(a.hero->Animator()->Dizzy);

  EXPECT_FLOAT_EQ(Core::Border::DizzyDelay(Core::Character::CharacterName::Zeziz), 1.62f);
  EXPECT_FLOAT_EQ(Core::Border::DizzyDelay(Core::Character::CharacterName::VuzeDad), 1.62f);
  EXPECT_FLOAT_EQ(Core::Border::DizzyDelay(Core::Character::CharacterName::LiuVedade), 0.9f);
  EXPECT_LT(Core::Border::DizzyDelay(Core::Character::CharacterName::Normal), 0) << "no daze";
}

// The zombie in the hurricane hit ricochets between two walls, in and out of a wide right edge:
// its first touch starts a bounds hit that waits for it, and a touch while that one waits or
// strikes adds none.
TEST(BorderTest, AUnitInTheHurricaneHitIsStruckByTheBoundsOnceAtATime) {
  Arena a;
  Engine::Testing::MakeBlock(a.w.tw.world(), "Wall", {2.4f, 1, 2}, {0.4f, 2, 4});
  Engine::Testing::MakeBlock(a.w.tw.world(), "BackWall", {0.3f, 1, 2}, {0.2f, 2, 4});
  Core::Border* border = a.MakeBorder(3.9f, false, Arena::Attack(7), 4);
  auto tb = Module<Core::Throwback>();
  tb->throwbackVelocity = {-9, 0, 0};  // a hurricane throw turns x and y away from the attacker
  tb->throwbackDuration = 20;
  tb->throwbackType = Core::ThrowbackType::Hurricane;
  tb->boundsInteraction = BoundsInteraction::hitByBounds;
  auto spin = Arena::Attack(2, tb);
  spin->CoreModule()->getHitTrigger = {{static_cast<Core::HitTrigger::HitSelect>(800), Core::HitTrigger::HitVariant::Variant1}};
  spin->CoreModule()->minHitDuration = 3;
  a.Swing(a.heroCombat, spin, 2);
  ASSERT_TRUE(a.enemyCombat->InHurricaneHit());
  int lifts = 0;    // a bounds hit lifts the unit one up before it shakes it
  int touches = 0;  // touches of the border in the hurricane hit
  bool pending = false;
  float y = a.enemy->transform()->position().y;
  for (int i = 0; i < 120; ++i) {
    a.w.tw.Step(1);
    const float now = a.enemy->transform()->position().y;
    lifts += now - y > 0.5f;
    y = now;
    const bool p = border->HasPendingReaction(a.enemyCombat);
    touches += p && !pending && a.enemyCombat->InHurricaneHit();
    pending = p;
  }
  EXPECT_GE(touches, 2) << "the ricochet brought it back into the border before it was struck";
  EXPECT_EQ(lifts, 1) << "one bounds hit: one lift, one hold, one blow";
  EXPECT_LT(y, 0.1f) << "and it came down";
}

// The slide step of a victim stopped short goes to the edge riding on the game camera, never to
// a border placed elsewhere before it: the stage camera's when there is one, else the main one's.
TEST(BorderTest, TheSlideStepGoesToTheEdgeOnTheGameCamera) {
  for (bool stageCamera : {false, true}) {
    SCOPED_TRACE(stageCamera ? "stage camera" : "main camera");
    Arena a;
    Core::Border* stray = a.MakeBorder(4, false, Arena::Attack(7), 1);
    Engine::GameObject* main = a.w.tw.Create("Main Camera");
    main->SetTag("MainCamera");
    main->AddComponent<Engine::Camera>();
    Engine::GameObject* rig = main;
    if (stageCamera) {
      // The main camera carries a border of its own, which the stage camera's rig outranks.
      a.MakeBorder(4, false, Arena::Attack(7), 1, main->transform());
      rig = a.w.tw.Create("StageCamera");
      rig->AddComponent<Core::CameraMovement>();
    }
    a.MakeBorder(-4, true, Arena::Attack(7), 1, rig->transform());
    Core::Border* edge = a.MakeBorder(4, false, Arena::Attack(7), 1, rig->transform());
    a.Swing(a.heroCombat, Arena::Attack(1), 2);
    ASSERT_TRUE(a.enemyCombat->enemyAttackInstance);
    Core::Character::HitStateServices::HitArenaBorder(*a.enemy, true);
    auto rec = a.enemyCombat->enemyAttackInstance;
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->ProxyAttackDealer(), edge) << "the camera's right edge took it up";
    EXPECT_FALSE(stray->HasPendingReaction(a.enemyCombat));
  }
}

}  // namespace
