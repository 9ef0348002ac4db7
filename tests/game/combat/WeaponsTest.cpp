// Items on the test stage taken and used by a hero on the keyboard: food heals, a crate is
// picked up and thrown at an enemy, a gun shoots until it is spent, dynamite blows up once; a
// weapon knocked out of the hands is picked up again, and so is one handed out again by its
// pool; a case crashes, falls flat and blinks out; the crate and the oil drum thrown into an
// enemy hurt it once per contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/audio/AudioClipController.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/CombatServices.h"
#include "game/combat/weapons/HealingItem.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/combat/weapons/Projectile.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "game/combat/weapons/ThrowWeapon.h"
#include "game/combat/weapons/WeaponEquiper.h"
#include "game/combat/weapons/WeaponHolder.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/core/pools/PoolManager.h"
#include "game/stage/props/InteractiveObject.h"
#include "game/core/scenes/SceneEvent.h"
#include "tests/game/combat/StageItemsFixture.h"

namespace {

using namespace StageItemsTesting;

TEST_F(StageItems, FoodHealsUpToTheCharactersHealthAndGoes) {
  auto* chicken = Item("Chicken");
  ASSERT_NE(chicken, nullptr);
  const float full = hero->MyStats()->Template().hp;
  // The expected health below is a plain sum with no upper limit, so it stays at or under full
  // health only while the item heals 50 or less.
  hero->MyStats()->hp = full - 50;
  TakeWith(chicken);
  EXPECT_FLOAT_EQ(hero->MyStats()->hp, full - 50 + chicken->GetComponent<Core::HealingItem>()->hp);
  EXPECT_FALSE(chicken->activeSelf()) << "eaten";
  EXPECT_FALSE(hero->Pickups()->IsOnPickup()) << "and gone from the hero's reach";
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A));
}

TEST_F(StageItems, ACrateIsPickedUpAndThrownTheWayTheHeroFaces) {
  auto* crate = Item("Crate");
  ASSERT_TRUE(WalkOnto("leftArrow")) << "the crate lies on the hero's way left";
  Tap("a", 30);
  ASSERT_TRUE(Weapons().HasWeapon(MoveType::A));
  EXPECT_TRUE(crate->transform()->IsChildOf(hero->MyWeaponHolder())) << "in the hands";
  EXPECT_LT(crate->transform()->position().x, hero->transform()->position().x) << "held in front, facing left";
  EXPECT_FALSE(hero->Pickups()->IsOnPickup()) << "a held weapon is not in reach again";

  // The enemy stands behind the hero's back: the crate flies left, the way he faces.
  const Engine::Vector3 h = hero->transform()->position();
  zombie->TeleportNow({h.x - 3.5f, 0, h.z});
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  // The button that picked the crate up now throws it, because slot A is filled. The frames given
  // here cover both the throw and the flight to the enemy 3.5 units away.
  Tap("a", 60);
  EXPECT_LT(zombie->MyStats()->hp, hp) << "the thrown crate hurts the enemy";
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A));
  EXPECT_LT(crate->transform()->position().x, zombie->transform()->position().x) << "it flies on past him";
  w.tw.StepSeconds(4);
  EXPECT_FALSE(crate->activeSelf()) << "and goes back to its pool after its flight";
}

TEST_F(StageItems, TheStagesPropsHurtTheEnemyTheyAreThrownIntoOncePerContact) {
  // The props' attack is loaded here to get its damage and to compare it by pointer with the
  // attack that struck. That comparison relies on the database giving out one shared object for a
  // path.
  auto impact = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Prop_Impact.json");
  ASSERT_TRUE(impact);
  auto* zombieCombat = zombie->GetComponent<UnitCombat>();
  // The crate is taken into the hands, the oil drum into a grab; the attack button throws either.
  for (const char* name : {"Crate", "OilDrum"}) {
    SCOPED_TRACE(name);
    Engine::GameObject* prop = Item(name);
    ASSERT_TRUE(prop);
    const Engine::Vector3 p = prop->transform()->position();
    hero->TeleportNow({p.x, 0, p.z});
    w.tw.Step(3);
    // A prop counts as held in either slot form, so the same steps serve the crate in the hands
    // and the drum in a grab.
    auto held = [&] { return Weapons().HasWeapon(MoveType::A) || Weapons().IsGrabbingWeapon(MoveType::A); };
    Tap("a", 0);
    ASSERT_TRUE(w.tw.StepUntil(held, 30)) << "taken";
    // The prop has to stay held for a third of a second, so a pick-up that is lost again at once
    // does not pass.
    w.tw.Step(20);
    ASSERT_TRUE(held()) << "and kept";
    // The enemy stands ahead of the hero, the way the throw goes.
    const Engine::Vector3 h = hero->transform()->position();
    zombie->TeleportNow({h.x + (hero->MyCharacterMovement()->LooksLeft() ? -3.f : 3.f), 0, h.z});
    w.tw.Step(2);
    const float hp0 = zombie->MyStats()->hp;
    // The health is checked first, so no press follows the blow. Until then attack is pressed on
    // each frame in which the prop is still held, which covers a press that comes too early to
    // throw. Once the prop has left, the loop just waits for it to land.
    ASSERT_TRUE(w.tw.StepUntil(
        [&] {
          if (zombie->MyStats()->hp < hp0) return true;
          if (held()) Tap("a", 0);
          return false;
        },
        120))
        << "struck in its flight";
    const float hp1 = zombie->MyStats()->hp;
    // Half the damage is allowed either way: a blow of 10 may cost from 5 to 15 health.
    EXPECT_NEAR(hp0 - hp1, impact->Damage(), impact->Damage() * 0.5f) << "the prop's own blow";
    ASSERT_TRUE(zombieCombat->enemyAttackInstance);
    EXPECT_EQ(zombieCombat->enemyAttackInstance->AttackConfig(), impact);
    w.tw.Step(60);
    // The health must be exactly unchanged after 60 more frames, so even a small second blow from
    // the same contact shows up.
    EXPECT_EQ(zombie->MyStats()->hp, hp1) << "one blow for the one contact";
    // Back on its feet for the next prop.
    ASSERT_TRUE(w.tw.StepUntil([&] { return !zombie->IsImmune() && !zombieCombat->ShowsHit(); }, 600));
  }
}

TEST_F(StageItems, RaisingTheGuardDropsTheGun) {
  TakeWith(Item("Gun"));
  ASSERT_TRUE(Weapons().HasWeapon(MoveType::A));
  Engine::ScriptedInput::Of(w.tw.world()).Press(keys, "w");
  // The guard key stays down until the end of the test, so the slot is checked while the block is
  // still on. The record can be null, so it is tested before its name is read.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    auto* r = hero->Animator()->States().CurrentRecord(0);
    return r && r->stateName == "Block";
  }, 30));
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A)) << "the guard takes both hands";
  Engine::ScriptedInput::Of(w.tw.world()).Release(keys, "w");
}

TEST_F(StageItems, AHitKnocksTheGunOutOfTheHandsAndItIsPickedUpAgain) {
  auto* gun = Item("Gun");
  TakeWith(gun);
  ASSERT_TRUE(Weapons().HasWeapon(MoveType::A));
  // The enemy's own blow, away from the other items, so the gun lands alone.
  hero->TeleportNow({6, 0, 1});
  w.tw.Step(2);
  const Engine::Vector3 h = hero->transform()->position();
  zombie->TeleportNow({h.x + 1.0f, 0, h.z});
  zombie->MyCharacterMovement()->ForceFlipToLeft();  // facing the hero
  zombie->MyController()->SetEnabled(true);
  zombie->GetComponent<Engine::BT::BehaviorTree>()->SetEnabled(true);  // its own mind joins in
  w.tw.Step(2);
  zombie->MyController()->AddMove(MoveType::A, true);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Weapons().HasWeapon(MoveType::A); }, 120)) << "dropped on the hit";
  // The enemy is stopped and sent 12 units away as soon as the gun is lost. A second blow would
  // disturb both the landing and the pick-up that follow.
  zombie->MyController()->SetEnabled(false);
  zombie->GetComponent<Engine::BT::BehaviorTree>()->SetEnabled(false);
  zombie->TeleportNow({h.x - 12, 0, h.z});
  ASSERT_TRUE(w.tw.StepUntil([&] { return gun->transform()->position().y <= 0; }, 240)) << "it lands";
  EXPECT_TRUE(gun->activeSelf()) << "with uses left it lies on the floor";
  // The allowance is 4 units/s times 1.3 s of fall, or 5.2 units, measured from where the hero
  // stood before the blow.
  EXPECT_NEAR(gun->transform()->position().x, h.x, 4 * 1.3f) << "a sideways drift of at most 4 units/s";
  // The hero has to be back in Idle before he is sent for the gun, because a character still in
  // its hit reaction is not free to take it.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    auto* r = hero->Animator()->States().CurrentRecord(0);
    return r && r->stateName == "Idle";
  }, 600)) << "the hit plays out";
  TakeWith(gun);
  EXPECT_TRUE(Weapons().HasWeapon(MoveType::A)) << "picked up again";
}

TEST_F(StageItems, TheGunShootsUntilItIsSpent) {
  auto* gun = Item("Gun");
  TakeWith(gun);
  FaceRight();
  const Engine::Vector3 h = hero->transform()->position();
  zombie->TeleportNow({h.x + 4, 0, h.z});
  w.tw.Step(2);
  auto* weapon = gun->GetComponent<Core::Weapons::RangedWeapon>();
  const int uses = weapon->MaxUses;
  float hp = zombie->MyStats()->hp;
  Tap("a", 50);
  EXPECT_LT(zombie->MyStats()->hp, hp) << "the bullet hits";
  EXPECT_EQ(weapon->Uses(), uses - 1);
  EXPECT_EQ(InFlight("items/Bullet.json"), 0) << "a bullet that hits an enemy is gone at once";
  // The enemy gets 1000 health so that it outlives the remaining shots.
  zombie->MyStats()->hp = 1000;
  // The count starts at 1 because one shot has been fired already: a gun with 6 uses gets 5 more
  // presses. Each press is followed by 40 frames, since one made while the gun is cooling would
  // fire nothing and leave a use over.
  for (int i = 1; i < uses; ++i) Tap("a", 40);
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A)) << "the last shot empties the slot";
  EXPECT_FALSE(gun->activeSelf()) << "a spent gun goes back to its pool, it does not drop";
}

TEST_F(StageItems, OnePressThrowsOneDynamiteThatBlowsUpOnceAndHurtsAround) {
  auto* pack = Item("DynamitePack");
  TakeWith(pack);
  FaceRight();
  const Engine::Vector3 h = hero->transform()->position();
  zombie->TeleportNow({h.x + 3, 0, h.z});
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  // The counter adds up over the run, so the test compares it with this earlier value and not with
  // zero.
  const int blasts = Core::CombatServices::Count("SpawnEffect", "Explosion");
  // Six frames are enough to release the dynamite but too few for it to land or go off, so it can
  // be seen in flight with the enemy still unhurt.
  Tap("a", 6);
  EXPECT_EQ(InFlight("items/Dynamite.json"), 1) << "one press, one dynamite";
  EXPECT_EQ(zombie->MyStats()->hp, hp) << "it flies harmless";
  w.tw.Step(120);
  EXPECT_EQ(Core::CombatServices::Count("SpawnEffect", "Explosion") - blasts, 1) << "one explosion";
  EXPECT_LT(zombie->MyStats()->hp, hp) << "the blast hurts the enemy in its radius";
  EXPECT_EQ(hero->MyStats()->hp, hero->MyStats()->Template().hp) << "never its thrower";
  EXPECT_EQ(InFlight("items/Dynamite.json"), 0);
}

// A thrown dynamite bounces back off an enemy-side hitbox it flies into, once for the touch; its
// thrower's own live hitbox behind it never turns it.
TEST_F(StageItems, AThrownDynamiteBouncesBackOnceOffAnEnemySideHitboxItFliesInto) {
  Engine::GameObject* wire = Item("BarbedWire");
  ASSERT_TRUE(wire);
  TakeWith(Item("DynamitePack"));
  const Engine::Vector3 at = wire->transform()->position();
  // The hero stands 4.6 units to the left of the wire and faces right, so the stick flies into the
  // wire before it comes down.
  hero->TeleportNow({at.x - 4.6f, 0, at.z});
  w.tw.Step(2);
  FaceRight();
  Tap("a", 0);
  ASSERT_TRUE(w.tw.StepUntil([&] { return InFlight("items/Dynamite.json") == 1; }, 30));
  // Taking the first element is sound here because the wait above ended with exactly one dynamite
  // in flight.
  Engine::GameObject* stick = Shots("items/Dynamite.json")[0];
  auto* body = stick->GetComponent<Engine::Rigidbody>();
  ASSERT_TRUE(body);
  ASSERT_GT(body->velocity().x, 0);
  int turns = 0;
  float turnedAt = 0, lastVx = body->velocity().x;
  // The watch ends when the stick drops below the floor or after 90 frames, whichever comes first.
  for (int f = 0; f < 90 && stick->transform()->position().y >= 0; ++f) {
    w.tw.Step(1);
    const float vx = body->velocity().x;
    // The product is negative only when the sign has changed since the last moving frame. Speeds
    // of 5, 0, -5 count as one turn: 0 * 5 is not negative, and -5 * 5 is.
    if (vx * lastVx < 0) {
      ++turns;
      turnedAt = stick->transform()->position().x;
    }
    // Zero is not stored, so a stick that stands still for a frame keeps its last direction for
    // the next comparison.
    if (vx != 0) lastVx = vx;
  }
  EXPECT_EQ(turns, 1) << "one turn for the one touch, none off the thrower";
  EXPECT_LT(lastVx, 0) << "back towards the thrower";
  EXPECT_NEAR(turnedAt, at.x, 0.65f) << "at the wire";
}

TEST_F(StageItems, ADynamiteBackFromItsPoolIgnoresTheOldFlightsExplosion) {
  auto* pack = Item("DynamitePack")->GetComponent<Core::Weapons::RangedWeapon>();
  TakeWith(pack->gameObject());
  FaceRight();
  // Without an interval the second shot is not held back by cooling. The two shots still fall in
  // different frames, as the flight lies between them.
  pack->UseInterval = 0;
  Engine::GameObject* first = nullptr;
  ASSERT_TRUE(pack->Shot(first) && first);
  // It reaches the ground and asks for its explosion, which streams in by the next frame;
  // before that it goes back to its pool and flies again.
  const int blasts = Core::CombatServices::Count("SpawnEffect", "Explosion");
  ASSERT_TRUE(w.tw.StepUntil([&] { return first->transform()->position().y < 0; }, 120));
  // No frame may pass between the landing and this call or before the second shot. The explosion
  // asked for at the landing would arrive in that frame, and the dynamite would not yet be on its
  // new flight.
  first->SetActive(false);
  Engine::GameObject* second = nullptr;
  ASSERT_TRUE(pack->Shot(second));
  EXPECT_EQ(second, first) << "the pool hands the same dynamite out again";
  // Three frames give the old request time to arrive. The unchanged count and the stick still
  // being active show that the new flight dropped it.
  w.tw.Step(3);
  EXPECT_EQ(Core::CombatServices::Count("SpawnEffect", "Explosion"), blasts) << "no blast in mid-air";
  EXPECT_TRUE(second->activeSelf());
  // The new flight must still be able to explode, so ignoring the old request must not silence the
  // later one.
  ASSERT_TRUE(w.tw.StepUntil([&] { return Core::CombatServices::Count("SpawnEffect", "Explosion") > blasts; }, 120));
  EXPECT_LT(second->transform()->position().y, 0) << "its own landing blows it up";
}

TEST_F(StageItems, ShotsReportWhetherTheyFiredAtMostOncePerFrame) {
  auto* gun = Item("Gun")->GetComponent<Core::Weapons::RangedWeapon>();
  TakeWith(gun->gameObject());
  // The first three calls fall in one frame. The second is refused while cooling; the third comes
  // after the interval is cleared, so only the once-a-frame rule is left to refuse it.
  EXPECT_TRUE(gun->Use());
  EXPECT_FALSE(gun->Use()) << "cooling";
  gun->UseInterval = 0;
  EXPECT_FALSE(gun->Use()) << "no interval: still once per frame";
  w.tw.Step(1);
  EXPECT_TRUE(gun->Use());
  gun->uses = 0;
  // The step lifts the once-a-frame rule, so the refusal below can come only from the empty count.
  w.tw.Step(1);
  EXPECT_FALSE(gun->Use()) << "empty";
}

TEST_F(StageItems, TheDynamiteThrowerWeaponFiresOneAPress) {
  auto* pack = Item("DynamitePack")->GetComponent<Core::Weapons::RangedWeapon>();
  pack->doctorThrowDynamite = true;
  TakeWith(pack->gameObject());
  EXPECT_EQ(InFlight("items/Dynamite.json"), 0);
  Engine::GameObject* reported = nullptr;
  // The listener writes to a local variable by reference, so it must not be called once this test
  // has returned.
  Weapons().AddProjectileEvent([&](Engine::GameObject* p) { reported = p; });
  // The slot has to be chosen first, because UseWeapon takes no argument that says which weapon to
  // fire.
  Weapons().SetUsedWeapon(MoveType::A);
  EXPECT_TRUE(Weapons().UseWeapon());
  EXPECT_EQ(InFlight("items/Dynamite.json"), 1);
  EXPECT_NE(reported, nullptr) << "the state hears of the one it threw";
}

TEST_F(StageItems, AFanAndABackShotFireWholeOnOneUseAndStopAtTheCount) {
  auto bulletSO = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::Weapons::ProjectileSO>("items/Bullet.json");
  // This weapon is built by hand and not from an item asset, so its projectile, count and
  // directions are set before it goes into the hero's slot.
  Engine::GameObject* fanGo = w.tw.Create("MultiShootWeapon");
  auto* fan = fanGo->AddComponent<Core::Weapons::MultiShotWeapon>();
  fan->projectileSO = bulletSO;
  fan->MaxUses = 2;
  fan->uses = 2;
  // One shot goes straight ahead and two go slightly up and down. All three belong to one use.
  fan->multipleShootingDir = {{1, 0, 0}, {1, 0.3f, 0}, {1, -0.3f, 0}};
  fan->Equip(hero);
  int fired = 0;
  for (int i = 0; i < 3; ++i) {
    // Use returns a bool, so the sum counts the uses that fired. Three tries on two uses must give
    // 2, with 12 frames between tries for cooling.
    fired += fan->Use();
    w.tw.Step(12);
  }
  EXPECT_EQ(fired, 2) << "a multi-shot stops at its count";
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A));

  Engine::GameObject* backGo = w.tw.Create("A111");
  auto* back = backGo->AddComponent<Core::Weapons::A_111_Weapon>();
  back->projectileSO = bulletSO;
  back->Equip(hero);
  // Bullets from the fan may still be in the air, so the backward pair is counted as a difference:
  // 3 before and 5 after would give 2.
  const int before = InFlight("items/Bullet.json");
  Engine::GameObject* forward = nullptr;
  EXPECT_TRUE(back->Shot(forward));
  EXPECT_EQ(InFlight("items/Bullet.json") - before, 2) << "the backward shot fires with the forward one";
  ASSERT_NE(forward, nullptr);
  EXPECT_GT(forward->GetComponent<Engine::Rigidbody>()->velocity().x, 0);
}

TEST_F(StageItems, NothingInReachIsNoneAndAPickupSwitchedOffLeavesEveryone) {
  Core::PickupManager& mine = *hero->Pickups();
  EXPECT_EQ(mine.GetPickup(), nullptr);
  mine.EquipSteppedOnItem(hero);  // nothing to take: nothing happens
  auto* chicken = Item("Chicken");
  const Engine::Vector3 at = chicken->transform()->position();
  hero->TeleportNow({at.x, 0, at.z});
  zombie->TeleportNow({at.x, 0, at.z});
  // The two characters are placed on the item by teleport, and the frames let its trigger find
  // them both.
  w.tw.Step(3);
  ASSERT_TRUE(hero->Pickups()->IsOnPickup());
  ASSERT_TRUE(zombie->Pickups()->IsOnPickup());
  // No frame is stepped after this, so both characters must lose the item within the call itself
  // and not at the next physics update.
  chicken->SetActive(false);
  EXPECT_FALSE(hero->Pickups()->IsOnPickup());
  EXPECT_FALSE(zombie->Pickups()->IsOnPickup());
}

}  // namespace

namespace {

using namespace StageItemsTesting;

// The drop listener is a plain function with nowhere to keep state, so it counts here. The value
// outlives a round and has to be reset before each use.
int drops = 0;
void CountDrop(Core::IItem*) { ++drops; }

TEST_F(StageItems, TheTwinBoomerangsLastUseSendsBothShotsWithTheirShooter) {
  auto* twin = FromPool("items/TwinBoomerang.json", {8, 0.08f, 4});
  ASSERT_NE(twin, nullptr);
  auto* weapon = twin->GetComponent<Core::Weapons::A_111_Weapon>();
  ASSERT_NE(weapon, nullptr);
  TakeWith(twin);
  ASSERT_TRUE(Weapons().HasWeapon(MoveType::A));
  FaceRight();
  for (int use = weapon->MaxUses; use > 0; --use) {
    // The earlier pair must be gone before the next press, or its boomerangs would be counted
    // among the two expected below.
    ASSERT_TRUE(w.tw.StepUntil([&] { return InFlight("items/ShortBoomerang.json") == 0; }, 600));
    Tap("a", 2);
    ASSERT_TRUE(w.tw.StepUntil([&] { return InFlight("items/ShortBoomerang.json") > 0; }, 60));
    auto shots = Shots("items/ShortBoomerang.json");
    ASSERT_EQ(shots.size(), 2u) << "one each way, use " << use;
    int backwards = 0;
    for (auto* s : shots) {
      // The cast turns the hero's combat part into the interface type that the dealer reports, so
      // both sides compare as the same kind of pointer. On the last use this also shows that the
      // shots keep their shooter although the weapon is spent.
      EXPECT_EQ(s->GetComponent<Core::AttackDealer>()->DealerUnit(), static_cast<Core::Character::IUnit*>(hero->MyCombat()))
          << "use " << use;
      // The comparison adds 1 for a shot flying left. One of the two must do so, which leaves the
      // other for the way ahead.
      backwards += s->GetComponent<Engine::Rigidbody>()->velocity().x < 0;
    }
    EXPECT_EQ(backwards, 1);
    w.tw.Step(30);
  }
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A)) << "spent after both shots";
  EXPECT_FALSE(twin->activeSelf());
}

TEST_F(StageItems, ASpentOrThrownWeaponBackFromItsPoolIsPickedUpAgain) {
  struct Case {
    const char* item;
    const char* pool;
  };
  for (Case c : {Case{"Crate", "items/Crate.json"}, Case{"Gun", "items/Gun.json"}}) {
    SCOPED_TRACE(c.item);
    Engine::GameObject* go = Item(c.item);
    auto* weapon = go->GetComponent<Core::Weapons::Weapon>();
    drops = 0;
    weapon->onDrop().AddListener(Engine::Callback<Core::IItem*>(&CountDrop, "CountDrop"));
    TakeWith(go);
    ASSERT_TRUE(Weapons().HasWeapon(MoveType::A));
    Clearing();
    // Thrown once, or shot until spent: either way it goes back to its pool.
    for (int i = 0; i < weapon->MaxUses && go->activeSelf(); ++i) Tap("a", 40);
    ASSERT_TRUE(w.tw.StepUntil([&] { return !go->activeSelf(); }, 600));
    EXPECT_FALSE(Weapons().HasWeapon(MoveType::A));
    if (std::string(c.item) == "Gun") {
      EXPECT_EQ(drops, 1) << "a spent weapon is still dropped";
      EXPECT_TRUE(go->GetComponent<Engine::Collider>()->IsEnabled()) << "with its trigger on";
    }
    Engine::GameObject* again = FromPool(c.pool, {10, 0.08f, 1});
    // The same object has to come back, because the weapon pointer taken before the first use is
    // read again below.
    ASSERT_EQ(again, go) << "the pool hands the same one out again";
    TakeWith(again);
    EXPECT_TRUE(Weapons().HasWeapon(MoveType::A)) << "and it is picked up";
    EXPECT_EQ(weapon->Uses(), weapon->MaxUses) << "full again";
    // Slot A is emptied and two seconds pass, so the next item starts with free hands and this one
    // has had time to fall.
    Weapons().UnequipWeapon(MoveType::A);
    w.tw.Step(120);
  }
}

TEST_F(StageItems, ACaseIsHeldUprightCrashesOnTheEnemyFallsFlatAndBlinksOut) {
  auto* go = FromPool("items/Briefcase.json", {8, 0.08f, 4});
  ASSERT_NE(go, nullptr);
  auto* briefcase = go->GetComponent<Core::Weapons::Case>();
  auto* sprite = briefcase->renderer.Get();
  TakeWith(go);
  ASSERT_TRUE(Weapons().HasWeapon(MoveType::A));
  EXPECT_EQ(sprite->sprite(), briefcase->inHandSprite);
  const Engine::Vector3 h = Clearing();
  zombie->TeleportNow({h.x + 3, 0, h.z});
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  Tap("a", 2);
  // The crash is caught on its own before the sprite is checked, because the case changes its
  // picture later, once it is on the ground.
  ASSERT_TRUE(w.tw.StepUntil([&] { return briefcase->crashed; }, 120)) << "it crashes on what it meets";
  EXPECT_LT(go->transform()->position().x, zombie->transform()->position().x + 0.5f) << "it stops at the enemy";
  ASSERT_TRUE(w.tw.StepUntil([&] { return sprite->sprite() == briefcase->ontheGroundSprite; }, 240));
  EXPECT_LE(go->transform()->position().y, 0) << "lying on the floor";
  EXPECT_LT(zombie->MyStats()->hp, hp) << "it hurts the enemy it crashes on";
  bool blinked = false;
  // The predicate also records what it sees: one frame with the sprite switched off sets the flag,
  // and it stays set until the case goes inactive.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    blinked = blinked || !sprite->IsEnabled();
    return !go->activeSelf();
  }, 240));
  EXPECT_TRUE(blinked);
  // Back from its pool it lies as authored, ready to be taken.
  ASSERT_EQ(FromPool("items/Briefcase.json", {8, 0.08f, 4}), go);
  // The case may have gone back to its pool in the dark half of a blink, so it has to come out
  // with its sprite switched on again.
  EXPECT_TRUE(sprite->IsEnabled());
  EXPECT_EQ(sprite->sprite(), briefcase->ontheGroundSprite);
  TakeWith(go);
  EXPECT_TRUE(Weapons().HasWeapon(MoveType::A));
}

TEST_F(StageItems, AThrownWeaponCrashesAsItsDestroyModeSays) {
  using Mode = Core::Weapons::ThrowWeapon::DestroyMode;
  // The order matters: these values index crashesOn. The row {false, true, false} therefore means
  // that only the wall makes the weapon crash.
  enum Target { Enemy, Wall, BodyBox };
  struct Case {
    Mode mode;
    bool crashesOn[3];
  };
  auto* crateGo = Item("Crate");
  auto* crate = crateGo->GetComponent<Core::Weapons::ThrowWeapon>();
  // A wall of the scenery, and a lone box on the body-hitbox layer.
  Engine::GameObject* wall = w.tw.Create("Wall");
  // The box is 4 units high and deep but only 0.4 thick along the throw, so the crate cannot miss
  // it and the place where it stops is well defined.
  wall->AddComponent<Engine::BoxCollider>()->size = {0.4f, 4, 4};
  Engine::GameObject* body = w.tw.Create("Body");
  // The layer is what sets this box apart from the wall, as their colliders have the same size.
  body->SetLayer(Core::Character::CharacterTemplate::BodyHitboxLayer);
  body->AddComponent<Engine::BoxCollider>()->size = {0.4f, 4, 4};
  for (Case c : {Case{Mode::OnAnythingHit, {true, true, true}}, Case{Mode::OnBackgroundHit, {false, true, false}},
                 Case{Mode::DoNotDestoy, {false, false, false}}}) {
    for (Target t : {Enemy, Wall, BodyBox}) {
      SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " target " << int(t));
      // The first round uses the crate already on the stage, and later ones take it back from the
      // pool. It must be the same object, since the crate component was looked up once, before the
      // loops.
      Engine::GameObject* go = crateGo->activeSelf() ? crateGo : FromPool("items/Crate.json", {8, 0.08f, 4});
      ASSERT_EQ(go, crateGo);
      // The mode is set again in each round, after the crate comes from its pool, so it does not
      // depend on what the pool leaves in the field.
      crate->destroyOnHit = c.mode;
      TakeWith(go);
      const Engine::Vector3 h = Clearing();
      const Engine::Vector3 ahead{h.x + 3, 0, h.z}, away{h.x - 30, 0, h.z};
      // Just one target stands 3 units ahead. The others wait behind the hero, the enemy at 6
      // units and the boxes at 30, where a throw to the right cannot meet them.
      zombie->TeleportNow(t == Enemy ? ahead : Engine::Vector3{h.x - 6, 0, h.z});
      wall->transform()->SetPosition(t == Wall ? ahead : away);
      body->transform()->SetPosition(t == BodyBox ? ahead : away);
      w.tw.Step(2);
      Tap("a", 2);
      // Watched until it crashes or is past the target (the screen's edge stops it later).
      ASSERT_TRUE(w.tw.StepUntil([&] { return crate->crashed || go->transform()->position().x > ahead.x + 1; }, 120));
      EXPECT_EQ(crate->crashed, c.crashesOn[t]);
      if (crate->crashed) {
        w.tw.Step(10);
        EXPECT_LT(go->transform()->position().x, ahead.x + 0.5f) << "stopped where it crashed";
      }
      // The crate has to be back in its pool before the next round can ask for it.
      ASSERT_TRUE(w.tw.StepUntil([&] { return !go->activeSelf(); }, 600));
      // Nine rounds are played against one enemy, so its health is restored to keep it alive for
      // the last of them.
      zombie->MyStats()->hp = 1000;
      // Both must be idle again: the hero to take the crate, the enemy to stand where the next
      // round puts it.
      ASSERT_TRUE(w.tw.StepUntil([&] { return StateOf(hero) == "Idle" && StateOf(zombie) == "Idle"; }, 600));
    }
  }
}

TEST_F(StageItems, WithoutItemsThePoolsHandOutNoWeaponButFoodMarkedForIt) {
  auto* mods = w.tw.Create("Mutators")->AddComponent<CharacterTesting::FakeModifiers>();
  // The switch is set before anything is asked of the pools, because it is consulted when an item
  // is handed out.
  mods->values.NoItems = true;
  auto crate = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::Weapons::WeaponSO>("items/Crate.json");
  EXPECT_FALSE(crate->Allowed());
  EXPECT_EQ(FromPool("items/Crate.json", {8, 0.08f, 4}), nullptr);
  EXPECT_NE(FromPool("items/Chicken.json", {8, 0.08f, 4}), nullptr) << "food allowed without items";
  // The same loaded crate is asked again after the switch is lifted, so a refusal must not be
  // remembered from the first time.
  mods->values.NoItems = false;
  EXPECT_TRUE(crate->Allowed());
  EXPECT_NE(FromPool("items/Crate.json", {8, 0.08f, 4}), nullptr);
}

TEST_F(StageItems, AWeaponHangsOnTheAttachPointTheHerosDataNames) {
  auto data = w.Template("Vava");
  ASSERT_EQ(data->weaponTransforms.size(), 1u);
  auto* holder = dynamic_cast<Core::WeaponHolder*>(hero->WeaponHolderComponent());
  ASSERT_NE(holder, nullptr);
  // The gun is expected on the point listed for None, while Knife has no entry and gives null, so
  // a missing type does not fall back to this point.
  Engine::Transform* point = holder->GetTransform(Core::Weapons::WeaponType::None);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(holder->GetTransform(Core::Weapons::WeaponType::Knife), nullptr) << "no point for knives";
  auto* gun = Item("Gun");
  auto* weapon = gun->GetComponent<Core::Weapons::Weapon>();
  TakeWith(gun);
  ASSERT_EQ(gun->transform()->parent(), point);
  EXPECT_EQ(Weapons().pickupManager, hero->Pickups());
  // The check runs for both facings, because the weapon has to change sides with the hero and not
  // stay on his right.
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "left");
    Clearing(right);
    w.tw.Step(2);
    // The authored point and the weapon's own offset are added and then scaled: (0.5 + 0.1) * 2
    // would give 1.2 ahead, or -1.2 when he faces left. The absolute value is needed because a
    // mirrored character can have a negative x scale.
    const float reach = (data->weaponTransforms[0].position.x + weapon->offset.x) *
                        std::fabs(holder->transform()->lossyScale().x);
    EXPECT_NEAR(gun->transform()->position().x - hero->transform()->position().x, right ? reach : -reach, 0.02f)
        << "held in front at the authored point";
  }
}

// Taken with the button, a pick-up whose action heals sounds as food (the basket's heal is that
// action, the chicken's its own); one that only scores does not.
TEST_F(StageItems, APickupThatHealsSoundsAsFoodAndOneThatOnlyScoresDoesNot) {
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(hero);
  ASSERT_NE(sound, nullptr);
  zombie->TeleportNow({-8, 0, 2});  // no enemy near: the button takes what lies underfoot
  struct Case {
    const char* prop;
    bool food;
  };
  // The chicken and the treasure case come from their item pools, as a broken barrel or the
  // stage lays them.
  for (const Case& c : {Case{"items/Chicken.json", true}, Case{"props/FoodBasket.template.json", true},
                        Case{"items/TreasureCase.json", false}}) {
    SCOPED_TRACE(c.prop);
    const Engine::Vector3 at = Clearing();
    Engine::GameObject* prop = nullptr;
    // The basket is a prop template and is instantiated directly, then moved into place. The other
    // two are handed out by their item pools at the given spot.
    if (std::string(c.prop).ends_with(".template.json")) {
      Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate(c.prop);
      ASSERT_NE(t, nullptr);
      prop = w.tw->Instantiate(*t);
      prop->transform()->SetPosition(at);
    } else {
      prop = FromPool(c.prop, at);
    }
    ASSERT_NE(prop, nullptr);
    w.tw.Step(3);
    ASSERT_TRUE(hero->Pickups()->IsOnPickup());
    EXPECT_EQ(hero->Pickups()->IsFoodUnder(*hero), c.food);
    // The hero is brought 50 below full and the same value is kept for the comparison, so a rise
    // can come only from this pick-up and is not hidden by full health.
    const float hp = hero->MyStats()->hp = hero->MyStats()->Template().hp - 50;
    std::set<std::string> heard;
    Engine::ScriptedInput::Of(w.tw.world()).Press(keys, "a");
    for (int f = 0; f < 40; ++f) {
      // The key is down for frames 0 and 1 and is released before the third step, which makes one
      // short press.
      if (f == 2) Engine::ScriptedInput::Of(w.tw.world()).Release(keys, "a");
      w.tw.Step(1);
      // The playing clips are gathered after each frame, because a short sound could start and end
      // between two distant looks. The set keeps a clip once however many frames it lasts.
      for (Core::Audio::AudioClipController* clip : sound->PlayingClips())
        heard.insert(Core::Audio::AudioClips::PathOf(w.tw.world(), clip->Clip().get()));
    }
    EXPECT_EQ(heard.count("stage/FoodPickUp") > 0, c.food);
    // The two sounds exclude each other: a healing pick-up must play the food sound and not the
    // other, and a scoring one the reverse.
    EXPECT_EQ(heard.count("stage/OtherPickUp") > 0, !c.food);
    EXPECT_EQ(hero->MyStats()->hp > hp, c.food) << "food heals";
    EXPECT_FALSE(hero->Pickups()->IsOnPickup()) << "taken";
    // The prop is switched off so that it is not still in reach when the next one is laid down.
    prop->SetActive(false);
  }
}

// A puppet's carried slingshot goes on through its weapon equiper, copied from the template; a
// scene event list that calls the equiper arms it again once it lost the weapon.
TEST_F(StageItems, TheEquiperArmsAUnitWithCopiesOfItsListedWeaponsWhenTheSceneCallsIt) {
  Unit* puppet = w.Spawn("Puppet", {-6, 0, 2}, 2, 2);
  ASSERT_NE(puppet, nullptr);
  auto* equiper = puppet->GetComponent<Core::Weapons::WeaponEquiper>();
  ASSERT_NE(equiper, nullptr);
  ASSERT_EQ(equiper->weapons.size(), 1u);
  // The listed weapon is the template the copies are made from, so it is kept to show that the
  // puppet holds a different object.
  Core::Weapons::Weapon* listed = equiper->weapons[0].Get();
  ASSERT_NE(listed, nullptr);
  auto* held = dynamic_cast<Core::Weapons::Weapon*>(puppet->Weapons()->GetWeapon(MoveType::A));
  ASSERT_NE(held, nullptr) << "armed from its spawn";
  EXPECT_NE(held, listed) << "a copy, not the template";
  // The copy has to live in a loaded scene, as a real object of the stage.
  EXPECT_TRUE(held->gameObject()->scene() && held->gameObject()->scene()->isLoaded());
  EXPECT_EQ(held->user(), puppet);

  puppet->Weapons()->UnequipWeapon(MoveType::A);
  ASSERT_FALSE(puppet->Weapons()->HasWeapon(MoveType::A));
  Core::SceneEvent rearm;
  // The scene's call finds the method by its name as a string, so renaming it on the equiper would
  // break this without a compile error.
  rearm.calls.push_back({Engine::Ref<Engine::GameObject>(puppet->gameObject()), "EquipWeapons"});
  rearm.Invoke();
  auto* again = dynamic_cast<Core::Weapons::Weapon*>(puppet->Weapons()->GetWeapon(MoveType::A));
  ASSERT_NE(again, nullptr) << "armed again by the scene's call";
  // The first weapon may be gone by now, so its pointer is only compared and not followed. A
  // different address shows that a new copy was made.
  EXPECT_NE(again, held);
  EXPECT_EQ(again->user(), puppet);
}

}  // namespace
