// The rules of breaking and flying props on Stage1, played through the hero's real blows and
// throws: a late impact on the crate, the arena edges against obstacles and thrown props, a prop
// broken once however many hits land, rotten food, drop lists, the super against the street's
// barrels and a prop on the raised floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/loading/SceneBuilder.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/Border.h"
#include "game/combat/ObjectAttackDealer.h"
#include "game/core/pools/PoolManager.h"
#include "game/progression/PointsCounter.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/props/Activators.h"
#include "game/stage/props/CarriedProps.h"
#include "game/stage/props/InteractiveObject.h"
#include "game/stage/props/MapSpawners.h"
#include "game/stage/props/Obstacle.h"
#include "tests/game/stage/PropFixtures.h"
#include "tests/game/stage/Stage1Play.h"

using Core::Character::Unit;
using namespace StageTesting;

namespace {

struct PropRules : Stage1Play {
  Core::CameraMovement* cam = nullptr;
  void SetUp() override {
    Stage1Play::SetUp();
    // The stage-start reset left the camera at half its width; it slides to the hero.
    w.tw.StepSeconds(1.5);
    cam = w.world().FindObjectOfType<Core::CameraMovement>();
    ASSERT_TRUE(cam);
  }
  /// The test props of tests/scenes/PropRules.json, placed on the street.
  void PlaceTestProps() {
    auto& db = Engine::AssetDatabase::Of(w.world());
    const auto built = Engine::SceneBuilder::BuildScene(db, "tests/scenes/PropRules.json", w.world().GetSceneByName("Stage1"));
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.errors, 0u);
    for (Engine::GameObject* root : built.roots) w.world().WakeTree(root);
    w.tw.Step(1);
  }
  /// Every pick-up an obstacle of the street can leave.
  size_t Drops() {
    return InUse(w.world(), "items/Chicken.json") + InUse(w.world(), "items/Gun.json") +
           InUse(w.world(), "items/DynamitePack.json");
  }
  /// Puts the hero at `x`, `z`, again as the camera follows him there (its edges hold him in).
  bool GoTo(float x, float z) {
    for (int i = 0; i < 10; ++i) {
      Put(Hero(), x, z);
      w.tw.Step(20);
      if (std::abs(Hero()->transform()->position().x - x) < 0.05f) return true;
    }
    return false;
  }
  /// Standing on the prop, the hero taps the pick-up button until it is in his hand; nobody to
  /// fight near him, the button picks up.
  bool TakeInHand(Core::InteractiveObject* prop) {
    return StageTesting::TakeInHand(w, Hero(), prop, [&] {
      KillAll();
      Tap("a");
    });
  }
  /// With the prop in hand, the hero faces right (or left) and throws it.
  bool Throw(Core::InteractiveObject* prop, bool right = true) {
    if (right)
      Hero()->MyCharacterMovement()->ForceFlipToRight();
    else
      Hero()->MyCharacterMovement()->ForceFlipToLeft();
    w.tw.Step(30);
    return w.tw.StepUntil(
        [&] {
          if (prop->hasSpeed) return true;
          Tap("a");
          return false;
        },
        120);
  }
};

// A late impact on the crate, the can thrown from its left or from its right: knocked into the air,
// it takes the damage not before the delay is over and, as it must stand to take it, only once it
// is back on the floor. The push goes along the street's right whoever threw, and the dust then
// faces the way the crate moves, not where the thrower stood.
struct LateImpact : PropRules, ::testing::WithParamInterface<bool> {};

TEST_P(LateImpact, LandsAfterItsDelayAndOnTheFloorWithTheDustFacingTheCratesWay) {
  const bool fromLeft = GetParam();
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  ASSERT_TRUE(can);
  auto* impact = can->GetComponentInChildren<Core::ObjectAttackDealer>(true);
  auto late = Engine::AssetDatabase::Of(w.world()).Load<Core::AttackConfig>("tests/attacks/DelayedPropImpact.json");
  ASSERT_TRUE(impact && late);
  impact->SetAttackConfig(late);
  Core::Obstacle* crate = Obstacles(w.world(), "Crate").front();
  ASSERT_TRUE(crate->canBeThrown && crate->placedOnGround);
  ASSERT_TRUE(TakeInHand(can));
  // The section ends a little right of the crate: for a throw from its right, it is moved back
  // along the street, away from the arena's edge.
  if (!fromLeft) {
    const Engine::Vector3 p = crate->transform()->position();
    crate->transform()->SetPosition({p.x - 3, p.y, p.z});
    w.tw.Step(2);
  }
  const Engine::Vector3 at = crate->transform()->position();
  ASSERT_TRUE(GoTo(at.x + (fromLeft ? -2.5f : 2.5f), at.z));
  const float hp0 = crate->HP;
  float hitAt = -1, tookAt = -1, highest = 0;
  bool groundedWhenTaken = false;
  ASSERT_TRUE(Throw(can, fromLeft));
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (hitAt < 0 && crate->hasSpeed) hitAt = Engine::Time::time();
        if (hitAt >= 0) highest = std::max(highest, crate->transform()->position().y);
        if (crate->HP < hp0) {
          tookAt = Engine::Time::time();
          groundedWhenTaken = crate->IsGrounded();
          return true;
        }
        return false;
      },
      180));
  ASSERT_GE(hitAt, 0) << "knocked";
  EXPECT_GT(highest, 0.5f) << "up into the air";
  EXPECT_GT(tookAt - hitAt, late->DamageDelay()) << "the delay ran out in the air";
  EXPECT_TRUE(groundedWhenTaken) << "it took the blow back on the floor";
  EXPECT_GT(crate->speedInstance.velocity.x, 0) << "still sliding to the right";
  // The break's dust faces the way the crate moves: unmirrored, to the right.
  ASSERT_TRUE(w.tw.StepUntil([&] { return !crate->gameObject()->activeSelf(); }, 60));
  int dust = 0;
  for (auto* r : w.world().FindObjectsOfType<Engine::SpriteRenderer>())
    if (r->gameObject()->name().find("Dust") != std::string::npos) {
      ++dust;
      EXPECT_FALSE(r->flipX) << "facing right";
    }
  EXPECT_GT(dust, 0);
}

INSTANTIATE_TEST_SUITE_P(PropRules, LateImpact, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ThrownFromTheLeft" : "ThrownFromTheRight"; });

// The arena's right edge rides with the camera: as the hero walks on, it passes over the crate
// ahead. The edge is no blow: the crate keeps its hp and stays, noting where the edge touched it.
TEST_F(PropRules, TheArenaEdgePassingOverTheCrateNeverBreaksItAndMarksWhereItTouched) {
  Core::Obstacle* crate = Obstacles(w.world(), "Crate").front();
  auto* edge = Named<Core::Border>(w.world(), "RightBorder");
  ASSERT_TRUE(edge && edge->Active());
  const float hp0 = crate->HP;
  const Engine::Vector3 at = crate->transform()->position();
  ASSERT_LT(edge->transform()->position().x, at.x - 0.5f) << "the crate starts out of the picture";
  Engine::Vector3 touched{};
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (crate->collisionVector.x != 0) touched = crate->collisionVector;
        return edge->transform()->position().x > at.x + 1;
      },
      60 * 20));
  EXPECT_EQ(crate->HP, hp0);
  EXPECT_TRUE(crate->gameObject()->activeSelf());
  EXPECT_FALSE(crate->IsDestroyed());
  EXPECT_NE(touched.x, 0) << "the tagged edge was noted";
}

// The cart is two halves: one blow lands on both in the same moment, while its break effect still
// streams in. It breaks once and leaves one pick-up; brought back, it breaks again.
TEST_F(PropRules, AHitLandingWhileThePropsBreakStillStreamsInBreaksNothingMore) {
  PlaceTestProps();
  auto* cart = Named<Core::InteractiveObject>(w.world(), "FruitCart");
  ASSERT_TRUE(cart);
  auto* breakable = cart->GetComponent<Core::Destroyable>();
  auto* spawn = cart->GetComponent<Core::SpawnOn>();
  ASSERT_TRUE(breakable && spawn);
  const Engine::Vector3 at = cart->transform()->position();
  auto first = Engine::AssetDatabase::Of(w.world()).Load<Core::AttackConfig>("attacks/Vava_Combo1.json");
  ASSERT_TRUE(first);
  const float blow = first->Damage();
  for (int life = 1; life <= 2; ++life) {
    SCOPED_TRACE(life);
    Put(Hero(), at.x - 0.6f, at.z);
    Hero()->MyCharacterMovement()->ForceFlipToRight();
    w.tw.Step(2);
    const float hp0 = breakable->hp;
    float lowest = hp0;
    int frame = 0;
    ASSERT_TRUE(w.tw.StepUntil(
        [&] {
          if (!cart->gameObject()->activeSelf()) return true;
          lowest = std::min(lowest, breakable->hp);
          if (frame % 6 == 0) Press("a");
          if (frame++ % 6 == 2) Release("a");
          return false;
        },
        120));
    Release("a");
    // The first time the break effect streams in after the blow; later it is at hand.
    if (life == 1) {
      EXPECT_LT(lowest, hp0 - 1.5f * blow) << "both halves were struck while it streamed in";
    }
    EXPECT_EQ(spawn->spawnedObjects, life) << "one pick-up per break";
    // Back on the street for its next life.
    w.tw.Step(10);
    cart->transform()->SetPosition(at);
    cart->gameObject()->SetActive(true);
    w.tw.Step(2);
  }
}

// Rotten food takes all a hero has: at 0 hp he is knocked down as by a blow, and dies of it.
TEST_F(PropRules, RottenFoodThatTakesTheLastHpKnocksTheHeroDown) {
  PlaceTestProps();
  auto* plate = Named<Core::InteractiveObject>(w.world(), "RottenFood");
  ASSERT_TRUE(plate);
  Core::Character::BaseCharacterStats* stats = Hero()->MyStats();
  const int points = gm->Slots()[0]->Points()->points;
  const Engine::Vector3 at = plate->transform()->position();
  Put(Hero(), at.x - 1.5f, at.z);
  w.tw.Step(2);
  Press("rightArrow");
  const bool ate = w.tw.StepUntil([&] { return stats->hp <= 0; }, 180);
  Release("rightArrow");
  ASSERT_TRUE(ate);
  EXPECT_EQ(gm->Slots()[0]->Points()->points, points + 100) << "the points come all the same";
  // Forced into a hit at 0 hp, he goes down dying.
  auto state = [&] {
    auto* r = Hero()->Animator()->States().CurrentRecord(0);
    return r ? r->stateName : std::string();
  };
  EXPECT_TRUE(w.tw.StepUntil([&] { return state() == "Die"; }, 10)) << state();
}

// What a broken obstacle leaves: nothing at a chance of 0, nothing from an empty list however sure
// the chance, one pick-up otherwise.
TEST_F(PropRules, AnObstacleDropsNothingAtChanceZeroOrFromAnEmptyList) {
  const auto barrels = Obstacles(w.world(), "Barrel"), crates = Obstacles(w.world(), "Crate");
  ASSERT_EQ(barrels.size(), 2u);
  ASSERT_EQ(crates.size(), 2u);
  struct Case {
    Core::Obstacle* box;
    float chance;
    bool emptyList;
    size_t drops;
  };
  const Case cases[] = {
      {barrels[0], 0, false, 0},
      {barrels[1], 1, true, 0},
      {crates[1], 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box->gameObject()->name() + " at " + std::to_string(c.box->transform()->position().x));
    c.box->dropChance = c.chance;
    if (c.emptyList) c.box->PossibleDrops.clear();
    const size_t before = Drops();
    ASSERT_TRUE(BreakWithBlows(w, keys, Hero(), c.box));
    ASSERT_TRUE(w.tw.StepUntil([&] { return !c.box->gameObject()->activeSelf(); }, 120)) << "it goes with its effect";
    EXPECT_EQ(Drops(), before + c.drops);
  }
}

// The hero's super, on the guard button, beside the street's first barrel: what the picture shows
// breaks, each leaving its one pick-up; what lies beyond it is untouched.
TEST_F(PropRules, TheHerosSuperBreaksTheObstaclesInThePictureOnceEach) {
  const auto barrels = Obstacles(w.world(), "Barrel"), crates = Obstacles(w.world(), "Crate");
  ASSERT_EQ(barrels.size(), 2u);
  ASSERT_EQ(crates.size(), 2u);
  const Engine::Vector3 at = barrels[0]->transform()->position();
  Put(Hero(), at.x - 2, at.z);
  // The camera settles on him.
  w.tw.StepSeconds(2);
  for (auto* e : Enemies()) e->QuickStartDying();
  w.tw.Step(2);
  const size_t chickens = InUse(w.world(), "items/Chicken.json");
  const size_t arms = InUse(w.world(), "items/Gun.json") + InUse(w.world(), "items/DynamitePack.json");
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (Core::Character::BasicCharacterBehaviour::SuperAttackState::IsActive) return true;
        Tap("f");
        return false;
      },
      60));
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Core::Character::BasicCharacterBehaviour::SuperAttackState::IsActive; }, 60 * 5));
  w.tw.Step(10);
  EXPECT_FALSE(barrels[0]->gameObject()->activeSelf());
  EXPECT_FALSE(crates[0]->gameObject()->activeSelf());
  EXPECT_EQ(InUse(w.world(), "items/Chicken.json"), chickens + 1) << "the barrel's one chicken";
  EXPECT_EQ(InUse(w.world(), "items/Gun.json") + InUse(w.world(), "items/DynamitePack.json"), arms + 1) << "the crate's one weapon";
  EXPECT_EQ(barrels[1]->HP, 2) << "beyond the picture";
  EXPECT_EQ(crates[1]->HP, 1) << "beyond the picture";
  EXPECT_TRUE(barrels[1]->gameObject()->activeSelf());
}

// The raised floor by the treasure case is a floor for props: a can resting on it finds its floor
// there though the street below is gone; beside it, on the bare street, it finds none.
TEST_F(PropRules, ACanRestingOnTheRaisedFloorFindsItsFloorThere) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  Engine::GameObject* ledge = w.world().Find("Ledge");
  Engine::GameObject* street = w.world().Find("Floor");
  ASSERT_TRUE(can && ledge && street);
  ASSERT_EQ(ledge->layer(), 23);
  ASSERT_EQ(street->layer(), 8);
  const Engine::Vector3 on = ledge->transform()->position();
  struct Case {
    const char* where;
    float dx;  // from the raised floor's middle
    bool grounded;
  };
  street->SetActive(false);
  w.tw.Step(1);
  for (const Case& c : {Case{"on the raised floor", 0.8f, true}, Case{"on the bare street", 2.5f, false}}) {
    SCOPED_TRACE(c.where);
    can->transform()->SetPosition({on.x + c.dx, Core::InteractiveObject::GroundY, on.z});
    w.tw.Step(1);
    Engine::Vector3 point{-1, -1, -1};
    EXPECT_EQ(can->IsGrounded(point), c.grounded);
    if (c.grounded) {
      EXPECT_NEAR(point.x, on.x + c.dx, 1e-3f);
      EXPECT_FLOAT_EQ(point.y, Core::InteractiveObject::GroundY);
      EXPECT_NEAR(point.z, on.z, 1e-3f);
    }
  }
  street->SetActive(true);
}

// A thrown trash can and the arena's right edge: the edge as authored breaks it once it is out of
// the picture; an edge that ends projectiles at once breaks it as it touches, still in the picture.
TEST_F(PropRules, AThrownCanBreaksAtTheEdgeOnceOutOfThePictureOrAtOnceWhereTheEdgeEndsProjectiles) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  auto* edge = Named<Core::Border>(w.world(), "RightBorder");
  ASSERT_TRUE(can && edge);
  const Engine::Vector3 home = can->transform()->position();
  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "ends projectiles at once" : "as authored");
    edge->destroyProjectilesImmidiate = immediate;
    std::vector<std::string> raised;
    float xWhenRaised = 0, rightWhenRaised = 0;
    can->onBorderCollision += Engine::Callback<Core::AttackDealer*>::Lambda(this, [&](Core::AttackDealer* d) {
      raised.push_back(d ? d->gameObject()->name() : "none");
      xWhenRaised = can->transform()->position().x;
      rightWhenRaised = cam->GetRightXPos();
    });
    ASSERT_TRUE(TakeInHand(can));
    ASSERT_TRUE(Throw(can));
    ASSERT_TRUE(w.tw.StepUntil([&] { return !can->gameObject()->activeSelf(); }, 300)) << "it breaks";
    EXPECT_EQ(raised, std::vector<std::string>{"RightBorder"});
    if (immediate)
      EXPECT_LT(xWhenRaised, rightWhenRaised) << "still in the picture";
    else
      EXPECT_GT(xWhenRaised, rightWhenRaised) << "once out of the picture";
    can->onBorderCollision.code.RemoveTarget(this);
    // Back on the street, as it lay at first.
    can->transform()->SetPosition(home);
    can->gameObject()->SetActive(true);
    w.tw.Step(2);
  }
  edge->destroyProjectilesImmidiate = false;
}

}  // namespace

namespace {

// The right edge touching a thrown can: flying into it, the edge starts its wait for the can to
// leave the picture; flying away from it, the edge does nothing.
TEST_F(PropRules, AThrownCanTouchingTheEdgeItFliesAwayFromIsLeftAlone) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  auto* edge = Named<Core::Border>(w.world(), "RightBorder");
  ASSERT_TRUE(can && edge && !edge->destroyProjectilesImmidiate);
  const Engine::Vector3 home = can->transform()->position();
  int raised = 0;
  can->onBorderCollision += Engine::Callback<Core::AttackDealer*>::Lambda(this, [&](Core::AttackDealer*) { ++raised; });
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "flying into the edge" : "flying away from it");
    raised = 0;
    ASSERT_TRUE(TakeInHand(can));
    ASSERT_TRUE(Throw(can, right));
    // Still flying, it is put just inside the edge.
    const Engine::Vector3 p = can->transform()->position();
    can->transform()->SetPosition({edge->transform()->position().x - 0.3f, p.y, p.z});
    w.tw.Step(2);
    EXPECT_EQ(can->BorderRoutineRunning(), right) << "the edge touched it either way";
    EXPECT_EQ(raised, 0);
    if (!right) {
      w.tw.StepSeconds(1);
      EXPECT_EQ(raised, 0);
      EXPECT_FALSE(can->BorderRoutineRunning());
    }
    // Back on the street, as it lay at first.
    w.tw.StepUntil([&] { return !can->gameObject()->activeSelf(); }, 300);
    can->gameObject()->SetActive(false);
    can->transform()->SetPosition(home);
    can->gameObject()->SetActive(true);
    w.tw.Step(2);
  }
  can->onBorderCollision.code.RemoveTarget(this);
}

// A late hit on the trash can from the tyre's armed hitbox: the can keeps its hp until the delay is
// over. Struck twice in quick succession, the first late hit breaks it and the one still pending
// never lands.
TEST_F(PropRules, ALateHitOnTheCanLandsAfterItsDelayAndOneStillPendingWhenItBreaksNever) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  auto* tire = Named<Core::InteractiveObject>(w.world(), "Tire");
  ASSERT_TRUE(can && tire);
  auto* breakable = can->GetComponent<Core::Destroyable>();
  Core::ObjectAttackDealer* hitbox = tire->GetComponent<Core::GrabAndThrow>()->dealer.Get();
  auto late = Engine::AssetDatabase::Of(w.world()).Load<Core::AttackConfig>("tests/attacks/DelayedPropImpact.json");
  ASSERT_TRUE(breakable && hitbox && late);
  hitbox->SetAttackConfig(late);
  hitbox->AttackCollider->SetEnabled(true);
  const Engine::Vector3 at = can->transform()->position();
  KillAll();
  Put(Hero(), at.x - 4, at.z);
  auto strike = [&] {
    tire->transform()->SetPosition({at.x + 3, Core::InteractiveObject::GroundY, at.z});
    w.tw.Step(1);
    tire->transform()->SetPosition({at.x, Core::InteractiveObject::GroundY, at.z});
    w.tw.Step(1);
  };
  struct Case {
    const char* what;
    float hp;
    int strikes;
    bool breaks;
  };
  for (const Case& c : {Case{"sturdy, struck once", 100, 1, false}, Case{"frail, struck twice", 3, 2, true}}) {
    SCOPED_TRACE(c.what);
    breakable->hp = c.hp;
    const float struckAt = Engine::Time::time();
    for (int i = 0; i < c.strikes; ++i) strike();
    EXPECT_EQ(breakable->hp, c.hp) << "not before the delay";
    ASSERT_TRUE(w.tw.StepUntil([&] { return breakable->hp != c.hp; }, 30));
    EXPECT_GE(Engine::Time::time() - struckAt, late->DamageDelay());
    // A broken can is mended as it goes: the lowest hp tells how many hits landed.
    float lowest = breakable->hp;
    w.tw.StepUntil(
        [&] {
          lowest = std::min(lowest, breakable->hp);
          return false;
        },
        30);
    EXPECT_FLOAT_EQ(lowest, c.hp - late->Damage()) << "one late hit landed";
    EXPECT_EQ(can->gameObject()->activeSelf(), !c.breaks);
    tire->transform()->SetPosition({at.x + 3, Core::InteractiveObject::GroundY, at.z});
    w.tw.Step(2);
  }
}

// The cart a blow pushes: struck by the hero from either side, turned to face it, it goes the way
// he faces.
struct PushedCart : PropRules, ::testing::WithParamInterface<bool> {};

TEST_P(PushedCart, GoesTheWayTheStrikerFaces) {
  const bool faceRight = GetParam();
  PlaceTestProps();
  auto* cart = Named<Core::InteractiveObject>(w.world(), "PushCart");
  ASSERT_TRUE(cart && cart->canBeThrown && !cart->hasSpeed);
  KillAll();
  const Engine::Vector3 at = cart->transform()->position();
  Put(Hero(), at.x + (faceRight ? -0.6f : 0.6f), at.z);
  if (faceRight)
    Hero()->MyCharacterMovement()->ForceFlipToRight();
  else
    Hero()->MyCharacterMovement()->ForceFlipToLeft();
  w.tw.Step(2);
  ASSERT_EQ(Hero()->MyCharacterMovement()->LooksLeft(), !faceRight);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (cart->hasSpeed) return true;
        Tap("a");
        return false;
      },
      60));
  EXPECT_EQ(cart->speedInstance.velocity.x > 0, faceRight);
  w.tw.StepSeconds(1);
  EXPECT_EQ(cart->transform()->position().x > at.x, faceRight);
}

INSTANTIATE_TEST_SUITE_P(PropRules, PushedCart, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "FacingRight" : "FacingLeft"; });

// The tyre against the right edge: lying free, the edge notes where it touched; held in the
// hero's grab, the edge leaves it alone and the hero keeps his hold.
TEST_F(PropRules, TheTyreHeldInTheHerosGrabAgainstTheEdgeIsLeftAlone) {
  auto* tire = Named<Core::InteractiveObject>(w.world(), "Tire");
  auto* edge = Named<Core::Border>(w.world(), "RightBorder");
  ASSERT_TRUE(tire && edge);
  auto* grab = tire->GetComponent<Core::GrabAndThrow>();
  auto* breakable = tire->GetComponent<Core::Destroyable>();
  ASSERT_TRUE(grab && breakable);
  int raised = 0;
  tire->onBorderCollision += Engine::Callback<Core::AttackDealer*>::Lambda(this, [&](Core::AttackDealer*) { ++raised; });
  auto holds = [&] { return grab->tempUnit.Get() == Hero() && tire->IsGrabbed(); };
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held in the grab" : "lying free");
    tire->collisionVector = {};
    if (held) {
      const Engine::Vector3 at = tire->transform()->position();
      Put(Hero(), at.x, at.z);
      Hero()->MyCharacterMovement()->ForceFlipToRight();
      ASSERT_TRUE(w.tw.StepUntil(
          [&] {
            if (holds()) return true;
            KillAll();
            Tap("a");
            return false;
          },
          120));
      // Put at the edge, he holds it into it.
      const float hp0 = breakable->hp;
      const Engine::Vector3 h = Hero()->transform()->position();
      Put(Hero(), edge->transform()->position().x - 0.2f, h.z);
      w.tw.Step(3);
      EXPECT_GT(tire->transform()->position().x, edge->transform()->position().x - 0.5f) << "against the edge";
      w.tw.Step(5);
      EXPECT_TRUE(holds()) << "he keeps hold of it";
      EXPECT_EQ(breakable->hp, hp0);
      EXPECT_EQ(tire->collisionVector.x, 0) << "the edge left it alone";
    } else {
      const Engine::Vector3 p = tire->transform()->position();
      tire->transform()->SetPosition({edge->transform()->position().x - 0.3f, p.y, p.z});
      w.tw.Step(3);
      EXPECT_GT(tire->collisionVector.x, 0) << "the edge noted where it touched";
    }
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(tire->BorderRoutineRunning());
    EXPECT_TRUE(tire->gameObject()->activeSelf());
  }
  tire->onBorderCollision.code.RemoveTarget(this);
}

}  // namespace
