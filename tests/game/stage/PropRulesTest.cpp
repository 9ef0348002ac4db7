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
  template <class T>
  T* Named(const std::string& name) {
    for (T* c : w.world().template FindObjectsOfType<T>(true))
      if (c->gameObject()->name() == name) return c;
    return nullptr;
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
  size_t InUse(const std::string& asset) {
    auto so = Engine::AssetDatabase::Of(w.world()).Load<Core::PoolableSO>(asset);
    return so ? Core::PoolManager::Instance()->GetAllInUse(so.get()).size() : 0;
  }
  /// The obstacles named `name`, from left to right.
  std::vector<Core::Obstacle*> Obstacles(const std::string& name) {
    std::vector<Core::Obstacle*> out;
    for (auto* o : w.world().FindObjectsOfType<Core::Obstacle>(true))
      if (o->gameObject()->name() == name) out.push_back(o);
    std::sort(out.begin(), out.end(),
              [](auto* a, auto* b) { return a->transform()->position().x < b->transform()->position().x; });
    return out;
  }
  /// Every pick-up an obstacle of the street can leave.
  size_t Drops() { return InUse("items/Chicken.json") + InUse("items/Gun.json") + InUse("items/DynamitePack.json"); }
  /// Just left of the obstacle, following it as the blows push it, the hero strikes until it breaks.
  bool BreakWithBlows(Core::Obstacle* box) {
    return w.tw.StepUntil(
        [&] {
          if (box->IsDestroyed()) return true;
          const Engine::Vector3 now = box->transform()->position();
          Put(Hero(), now.x - 0.9f, now.z);
          Hero()->MyCharacterMovement()->ForceFlipToRight();
          Tap("a");
          return false;
        },
        400);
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
  /// Standing on the prop, the hero taps the pick-up button until it is in his hand.
  bool TakeInHand(Core::InteractiveObject* prop) {
    auto* carry = prop->GetComponent<Core::PickAndThrow>();
    if (!carry) return false;
    const Engine::Vector3 at = prop->transform()->position();
    Put(Hero(), at.x, at.z);
    return w.tw.StepUntil(
        [&] {
          if (carry->used) return true;
          // Nobody to fight near him: the button picks up.
          KillAll();
          Tap("a");
          return false;
        },
        120);
  }
  /// With the prop in hand, the hero faces right and throws it.
  bool ThrowRight(Core::InteractiveObject* prop) {
    Hero()->MyCharacterMovement()->ForceFlipToRight();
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

// A late impact on the crate: knocked into the air, it takes the damage not before the delay is
// over and, as it must stand to take it, only once it is back on the floor; the dust then faces
// the way the crate moves.
TEST_F(PropRules, ALateImpactOnTheCrateLandsAfterItsDelayAndOnTheFloorWhenItMustStand) {
  auto* can = Named<Core::InteractiveObject>("TrashCan");
  ASSERT_TRUE(can);
  auto* impact = can->GetComponentInChildren<Core::ObjectAttackDealer>(true);
  auto late = Engine::AssetDatabase::Of(w.world()).Load<Core::AttackConfig>("tests/attacks/DelayedPropImpact.json");
  ASSERT_TRUE(impact && late);
  impact->SetAttackConfig(late);
  Core::Obstacle* crate = Obstacles("Crate").front();
  ASSERT_TRUE(crate->canBeThrown && crate->placedOnGround);
  ASSERT_TRUE(TakeInHand(can));
  const Engine::Vector3 at = crate->transform()->position();
  ASSERT_TRUE(GoTo(at.x - 2.5f, at.z));
  const float hp0 = crate->HP;
  float hitAt = -1, tookAt = -1, highest = 0;
  bool groundedWhenTaken = false;
  ASSERT_TRUE(ThrowRight(can));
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
  // The break's dust faces the way the crate moves.
  ASSERT_TRUE(w.tw.StepUntil([&] { return !crate->gameObject()->activeSelf(); }, 60));
  int dust = 0;
  for (auto* r : w.world().FindObjectsOfType<Engine::SpriteRenderer>())
    if (r->gameObject()->name().find("Dust") != std::string::npos) {
      ++dust;
      EXPECT_GT(r->transform()->lossyScale().x, 0) << "facing right";
    }
  EXPECT_GT(dust, 0);
}

// The arena's right edge rides with the camera: as the hero walks on, it passes over the crate
// ahead. The edge is no blow: the crate keeps its hp and stays, noting where the edge touched it.
TEST_F(PropRules, TheArenaEdgePassingOverTheCrateNeverBreaksItAndMarksWhereItTouched) {
  Core::Obstacle* crate = Obstacles("Crate").front();
  auto* edge = Named<Core::Border>("RightBorder");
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
  auto* cart = Named<Core::InteractiveObject>("FruitCart");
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
  auto* plate = Named<Core::InteractiveObject>("RottenFood");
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
  const auto barrels = Obstacles("Barrel"), crates = Obstacles("Crate");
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
    ASSERT_TRUE(BreakWithBlows(c.box));
    ASSERT_TRUE(w.tw.StepUntil([&] { return !c.box->gameObject()->activeSelf(); }, 120)) << "it goes with its effect";
    EXPECT_EQ(Drops(), before + c.drops);
  }
}

// The hero's super, on the guard button, beside the street's first barrel: what the picture shows
// breaks, each leaving its one pick-up; what lies beyond it is untouched.
TEST_F(PropRules, TheHerosSuperBreaksTheObstaclesInThePictureOnceEach) {
  const auto barrels = Obstacles("Barrel"), crates = Obstacles("Crate");
  ASSERT_EQ(barrels.size(), 2u);
  ASSERT_EQ(crates.size(), 2u);
  const Engine::Vector3 at = barrels[0]->transform()->position();
  Put(Hero(), at.x - 2, at.z);
  // The camera settles on him.
  w.tw.StepSeconds(2);
  for (auto* e : Enemies()) e->QuickStartDying();
  w.tw.Step(2);
  const size_t chickens = InUse("items/Chicken.json");
  const size_t arms = InUse("items/Gun.json") + InUse("items/DynamitePack.json");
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
  EXPECT_EQ(InUse("items/Chicken.json"), chickens + 1) << "the barrel's one chicken";
  EXPECT_EQ(InUse("items/Gun.json") + InUse("items/DynamitePack.json"), arms + 1) << "the crate's one weapon";
  EXPECT_EQ(barrels[1]->HP, 2) << "beyond the picture";
  EXPECT_EQ(crates[1]->HP, 1) << "beyond the picture";
  EXPECT_TRUE(barrels[1]->gameObject()->activeSelf());
}

// The raised floor by the treasure case is a floor for props: a can resting on it finds its floor
// there though the street below is gone; beside it, on the bare street, it finds none.
TEST_F(PropRules, ACanRestingOnTheRaisedFloorFindsItsFloorThere) {
  auto* can = Named<Core::InteractiveObject>("TrashCan");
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
  auto* can = Named<Core::InteractiveObject>("TrashCan");
  auto* edge = Named<Core::Border>("RightBorder");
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
    ASSERT_TRUE(ThrowRight(can));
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
