// Items on the test stage taken and used by a hero on the keyboard: food heals, a crate is
// picked up and thrown at an enemy, a gun shoots until it is spent, dynamite blows up once; a
// weapon knocked out of the hands is picked up again.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/CombatServices.h"
#include "game/combat/weapons/HealingItem.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/combat/weapons/Projectile.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "game/combat/weapons/ThrowWeapon.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/core/pools/PoolManager.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::MoveType;
using Core::Character::UnitCombat;

namespace {

struct StageItems : ::testing::Test {
  UnitWorld w;
  Engine::Keyboard* keys = nullptr;
  TestStage stage;
  Unit* hero = nullptr;
  Unit* zombie = nullptr;
  void SetUp() override {
    Engine::Random::InitState(7);
    keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
    stage = TestStage::Build(w.tw.world());
    ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
    ASSERT_EQ(stage.items.size(), 4u) << "crate, gun, dynamite and food lie on the stage";
    hero = stage.hero;
    zombie = stage.enemies[0];
    zombie->MyController()->SetEnabled(false);
    // Its blows are scripted: its own tree stays off.
    if (auto* tree = zombie->GetComponent<Engine::BT::BehaviorTree>()) tree->SetEnabled(false);
    w.tw.Step(2);
    w.SettleSpawn(hero);
    if (auto* d = hero->GetComponent<UnitCombat>()->MyAttackDealer()) d->SetIsCriticalDamage(false);
  }
  Engine::GameObject* Item(const char* name) const {
    for (auto* go : stage.items)
      if (go->name().find(name) != std::string::npos) return go;
    return nullptr;
  }
  void Tap(const char* key, int frames) {
    Engine::ScriptedInput::Of(w.tw.world()).Press(keys, key);
    w.tw.Step(2);
    Engine::ScriptedInput::Of(w.tw.world()).Release(keys, key);
    w.tw.Step(frames);
  }
  /// Walks on the keyboard until the hero stands on a pick-up (or gives up).
  bool WalkOnto(const char* key, int maxFrames = 240) {
    Engine::ScriptedInput::Of(w.tw.world()).Press(keys, key);
    bool on = w.tw.StepUntil([&] { return hero->Pickups()->IsOnPickup(); }, maxFrames);
    Engine::ScriptedInput::Of(w.tw.world()).Release(keys, key);
    w.tw.Step(12);  // stop walking
    return on;
  }
  /// Stands the hero on `item` and takes it with the attack button.
  void TakeWith(Engine::GameObject* item) {
    Engine::Vector3 p = item->transform()->position();
    hero->TeleportNow({p.x, 0, p.z});
    w.tw.Step(3);
    ASSERT_TRUE(hero->Pickups()->IsOnPickup()) << item->name();
    Tap("a", 30);
  }
  void FaceRight() { Tap("rightArrow", 4); }
  Core::Weapons::WeaponManager& Weapons() const { return *hero->Weapons(); }
  /// Live projectiles of `key`.
  int InFlight(const char* key) {
    auto so = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::Weapons::ProjectileSO>(key);
    return static_cast<int>(Core::PoolManager::Instance()->GetAllInUse(so.get()).size());
  }
};

TEST_F(StageItems, FoodHealsUpToTheCharactersHealthAndGoes) {
  auto* chicken = Item("Chicken");
  ASSERT_NE(chicken, nullptr);
  const float full = hero->MyStats()->Template().hp;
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
  EXPECT_EQ(crate->transform()->parent(), hero->MyWeaponHolder()) << "in the hands";
  EXPECT_LT(crate->transform()->position().x, hero->transform()->position().x) << "held in front, facing left";
  EXPECT_FALSE(hero->Pickups()->IsOnPickup()) << "a held weapon is not in reach again";

  // The enemy stands behind the hero's back: the crate flies left, the way he faces.
  const Engine::Vector3 h = hero->transform()->position();
  zombie->TeleportNow({h.x - 3.5f, 0, h.z});
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  Tap("a", 60);
  EXPECT_LT(zombie->MyStats()->hp, hp) << "the thrown crate hurts the enemy";
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A));
  EXPECT_LT(crate->transform()->position().x, zombie->transform()->position().x) << "it flies on past him";
  w.tw.StepSeconds(4);
  EXPECT_FALSE(crate->activeSelf()) << "and goes back to its pool after its flight";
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
  zombie->MyController()->SetEnabled(false);
  zombie->GetComponent<Engine::BT::BehaviorTree>()->SetEnabled(false);
  zombie->TeleportNow({h.x - 12, 0, h.z});
  ASSERT_TRUE(w.tw.StepUntil([&] { return gun->transform()->position().y <= 0; }, 240)) << "it lands";
  EXPECT_TRUE(gun->activeSelf()) << "with uses left it lies on the floor";
  EXPECT_NEAR(gun->transform()->position().x, h.x, 4 * 1.3f) << "a sideways drift of at most 4 units/s";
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
  zombie->MyStats()->hp = 1000;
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
  const int blasts = Core::CombatServices::Count("SpawnEffect", "Explosion");
  Tap("a", 6);
  EXPECT_EQ(InFlight("items/Dynamite.json"), 1) << "one press, one dynamite";
  EXPECT_EQ(zombie->MyStats()->hp, hp) << "it flies harmless";
  w.tw.Step(120);
  EXPECT_EQ(Core::CombatServices::Count("SpawnEffect", "Explosion") - blasts, 1) << "one explosion";
  EXPECT_LT(zombie->MyStats()->hp, hp) << "the blast hurts the enemy in its radius";
  EXPECT_EQ(hero->MyStats()->hp, hero->MyStats()->Template().hp) << "never its thrower";
  EXPECT_EQ(InFlight("items/Dynamite.json"), 0);
}

TEST_F(StageItems, ADynamiteBackFromItsPoolIgnoresTheOldFlightsExplosion) {
  auto* pack = Item("DynamitePack")->GetComponent<Core::Weapons::RangedWeapon>();
  TakeWith(pack->gameObject());
  FaceRight();
  pack->UseInterval = 0;
  Engine::GameObject* first = nullptr;
  ASSERT_TRUE(pack->Shot(first) && first);
  // It reaches the ground and asks for its explosion, which streams in by the next frame;
  // before that it goes back to its pool and flies again.
  const int blasts = Core::CombatServices::Count("SpawnEffect", "Explosion");
  ASSERT_TRUE(w.tw.StepUntil([&] { return first->transform()->position().y < 0; }, 120));
  first->SetActive(false);
  Engine::GameObject* second = nullptr;
  ASSERT_TRUE(pack->Shot(second));
  EXPECT_EQ(second, first) << "the pool hands the same dynamite out again";
  w.tw.Step(3);
  EXPECT_EQ(Core::CombatServices::Count("SpawnEffect", "Explosion"), blasts) << "no blast in mid-air";
  EXPECT_TRUE(second->activeSelf());
  ASSERT_TRUE(w.tw.StepUntil([&] { return Core::CombatServices::Count("SpawnEffect", "Explosion") > blasts; }, 120));
  EXPECT_LT(second->transform()->position().y, 0) << "its own landing blows it up";
}

TEST_F(StageItems, ShotsReportWhetherTheyFiredAtMostOncePerFrame) {
  auto* gun = Item("Gun")->GetComponent<Core::Weapons::RangedWeapon>();
  TakeWith(gun->gameObject());
  EXPECT_TRUE(gun->Use());
  EXPECT_FALSE(gun->Use()) << "cooling";
  gun->UseInterval = 0;
  EXPECT_FALSE(gun->Use()) << "no interval: still once per frame";
  w.tw.Step(1);
  EXPECT_TRUE(gun->Use());
  gun->uses = 0;
  w.tw.Step(1);
  EXPECT_FALSE(gun->Use()) << "empty";
}

TEST_F(StageItems, TheDynamiteThrowerWeaponFiresOneAPress) {
  auto* pack = Item("DynamitePack")->GetComponent<Core::Weapons::RangedWeapon>();
  pack->doctorThrowDynamite = true;
  TakeWith(pack->gameObject());
  EXPECT_EQ(InFlight("items/Dynamite.json"), 0);
  Engine::GameObject* reported = nullptr;
  Weapons().AddProjectileEvent([&](Engine::GameObject* p) { reported = p; });
  Weapons().SetUsedWeapon(MoveType::A);
  EXPECT_TRUE(Weapons().UseWeapon());
  EXPECT_EQ(InFlight("items/Dynamite.json"), 1);
  EXPECT_NE(reported, nullptr) << "the state hears of the one it threw";
}

TEST_F(StageItems, AFanAndABackShotFireWholeOnOneUseAndStopAtTheCount) {
  auto bulletSO = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::Weapons::ProjectileSO>("items/Bullet.json");
  Engine::GameObject* fanGo = w.tw.Create("MultiShootWeapon");
  auto* fan = fanGo->AddComponent<Core::Weapons::MultiShotWeapon>();
  fan->projectileSO = bulletSO;
  fan->MaxUses = 2;
  fan->uses = 2;
  fan->multipleShootingDir = {{1, 0, 0}, {1, 0.3f, 0}, {1, -0.3f, 0}};
  fan->Equip(hero);
  int fired = 0;
  for (int i = 0; i < 3; ++i) {
    fired += fan->Use();
    w.tw.Step(12);
  }
  EXPECT_EQ(fired, 2) << "a multi-shot stops at its count";
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A));

  Engine::GameObject* backGo = w.tw.Create("A111");
  auto* back = backGo->AddComponent<Core::Weapons::A_111_Weapon>();
  back->projectileSO = bulletSO;
  back->Equip(hero);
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
  w.tw.Step(3);
  ASSERT_TRUE(hero->Pickups()->IsOnPickup());
  ASSERT_TRUE(zombie->Pickups()->IsOnPickup());
  chicken->SetActive(false);
  EXPECT_FALSE(hero->Pickups()->IsOnPickup());
  EXPECT_FALSE(zombie->Pickups()->IsOnPickup());
}

}  // namespace
