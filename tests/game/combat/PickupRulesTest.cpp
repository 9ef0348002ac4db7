// The rules of what a hero on the test stage stands on and holds: two pick-ups underfoot, the
// names a shooting weapon's object may carry, a pick-up met twice, the weapon holder turning with
// the hero's sprite; a weapon used twice too soon, which leaves the event to his own hitbox; and
// the stage's treasure case, opened once for points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/weapons/IPickupOnButton.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "game/combat/weapons/WeaponHolder.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/progression/PointsCounter.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/props/Actions.h"
#include "tests/game/combat/StageItemsFixture.h"

namespace {

using namespace StageItemsTesting;

Engine::Component* ComponentOf(Core::IPickupOnButton* p) { return p ? p->PickupComponent() : nullptr; }

TEST_F(StageItems, WhatTheHeroStandsOnAndHowHisHolderTurns) {
  Core::PickupManager& reach = *hero->Pickups();
  auto* holder = dynamic_cast<Core::WeaponHolder*>(hero->WeaponHolderComponent());
  ASSERT_NE(holder, nullptr);
  zombie->TeleportNow({16, 0, 5});  // out of the way: the button takes what lies underfoot
  // Stands the hero alone on `go`, or on nothing.
  auto standOn = [&](Engine::GameObject* go) {
    const Engine::Vector3 at = go ? go->transform()->position() : Engine::Vector3{10, 0, 5};
    hero->TeleportNow({at.x, 0, at.z});
    w.tw.Step(3);
  };
  auto pickupOf = [](Engine::GameObject* go) { return go->GetComponent<Core::IPickupOnButton>(); };
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"two pick-ups: the first is taken, the other stays registered",
       [&] {
         Engine::GameObject* gun = Item("Gun");
         Engine::GameObject* crate = Item("Crate");
         crate->transform()->SetPosition(gun->transform()->position());
         standOn(gun);
         ASSERT_EQ(reach.steppedOnPickups().size(), 2u);
         Core::IPickupOnButton* first = reach.GetPickup();
         ASSERT_NE(first, nullptr);
         Tap("a", 30);
         Core::Weapons::IWeapon* held = Weapons().GetWeapon(MoveType::A);
         ASSERT_NE(held, nullptr);
         EXPECT_EQ(held->WeaponComponent(), ComponentOf(first));
         const auto left = reach.steppedOnPickups();
         ASSERT_EQ(left.size(), 1u);
         EXPECT_NE(ComponentOf(left[0]), ComponentOf(first));
         EXPECT_TRUE(reach.IsOnPickup()) << "the other still lies in reach";
         Weapons().UnequipWeapon(MoveType::A);
         w.tw.Step(90);
       }},
      {"a shooting weapon's object names do not count as standing on a pick-up",
       [&] {
         Engine::GameObject* sling = Item("Slingshot");
         const std::string own = sling->name();
         standOn(sling);
         ASSERT_TRUE(reach.IsOnPickup());
         for (const char* n : {"ShootingWeapon", "MultiShootWeapon", "ShootingWeapon_1"}) {
           SCOPED_TRACE(n);
           sling->SetName(n);
           EXPECT_FALSE(reach.IsOnPickup());
           EXPECT_EQ(ComponentOf(reach.GetPickup()), ComponentOf(pickupOf(sling))) << "it is still in the set";
         }
         sling->SetName(own);
         EXPECT_TRUE(reach.IsOnPickup());
       }},
      {"a pick-up met twice keeps one entry and one hook",
       [&] {
         Engine::GameObject* boomerang = Item("Boomerang");
         Core::IPickupOnButton* item = pickupOf(boomerang);
         ASSERT_NE(item, nullptr);
         standOn(nullptr);
         const int hooks = item->ActionOnDisable().ListenerCount();
         standOn(boomerang);
         ASSERT_EQ(reach.steppedOnPickups().size(), 1u);
         EXPECT_EQ(item->ActionOnDisable().ListenerCount(), hooks + 1);
         reach.RegisterItemStatus(item, true);  // another of the hero's volumes enters it
         EXPECT_EQ(reach.steppedOnPickups().size(), 1u);
         EXPECT_EQ(item->ActionOnDisable().ListenerCount(), hooks + 1);
         reach.RegisterItemStatus(item, false);
         EXPECT_TRUE(reach.steppedOnPickups().empty());
         EXPECT_EQ(item->ActionOnDisable().ListenerCount(), hooks);
         reach.RegisterItemStatus(item, false);  // leaving again changes nothing
         EXPECT_EQ(item->ActionOnDisable().ListenerCount(), hooks);
       }},
      {"the holder turns with the sprite, exactly, and an edge-on sprite never turns it",
       [&] {
         Engine::Transform* hold = holder->transform();
         auto* sprite = holder->renderer.Get();
         ASSERT_NE(sprite, nullptr);
         for (bool right : {true, false, true}) {
           SCOPED_TRACE(right ? "right" : "left");
           Clearing(right);
           EXPECT_EQ(holder->oldDirX > 0, right);
           EXPECT_EQ(hold->localScale(), (Engine::Vector3{right ? 1.f : -1.f, 1, 1}));
           EXPECT_FLOAT_EQ(hold->localPosition().z, -0.1f);
         }
         // The depth scale of the hero rides on the holder's parent, so a held weapon shrinks
         // with him further back.
         Engine::Transform* flip = sprite->transform()->parent()->parent();
         EXPECT_NEAR(std::fabs(hold->lossyScale().x), std::fabs(flip->lossyScale().x), 1e-5f);
         EXPECT_LT(std::fabs(hold->lossyScale().x), 0.99f) << "far back on the floor";
         // A turn of a third about the diagonal shows the sprite edge-on: its right is straight up.
         sprite->transform()->SetLocalRotation({0.5f, 0.5f, 0.5f, 0.5f});
         ASSERT_EQ(sprite->transform()->right().x, 0.f);
         FaceLeft();
         EXPECT_EQ(hold->localScale(), (Engine::Vector3{1, 1, 1})) << "no facing: the holder stays";
         EXPECT_GT(holder->oldDirX, 0);
         sprite->transform()->SetLocalRotation(Engine::Quaternion::identity());
         w.tw.Step(1);
         EXPECT_EQ(hold->localScale(), (Engine::Vector3{-1, 1, 1})) << "facing again, it follows";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    if (HasFatalFailure()) return;
  }
}

TEST_F(StageItems, AWeaponUsedAgainTooSoonLeavesTheBlowToTheHerosOwnHitbox) {
  auto* gun = Item("Gun")->GetComponent<Core::Weapons::RangedWeapon>();
  TakeWith(gun->gameObject());
  ASSERT_TRUE(Weapons().HasWeapon(MoveType::A));
  Clearing();
  zombie->TeleportNow({-8, 0, 2});
  w.tw.Step(2);
  Core::AttackDealer* hands = hero->MyAttackDealer();
  ASSERT_NE(hands, nullptr);
  // The blow his hands would deal in that frame.
  hands->SetAttackConfig(Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_Combo1.json"));
  const int uses = gun->Uses();
  // The weapon state marks the slot and the clip's event asks for the hitbox: the gun fires.
  Weapons().SetUsedWeapon(MoveType::A);
  hero->SetAttackCollider();
  EXPECT_EQ(gun->Uses(), uses - 1);
  w.tw.Step(3);
  EXPECT_FALSE(hands->ColliderOn()) << "the shot took the event";
  EXPECT_EQ(InFlight("items/Bullet.json"), 1);
  // The same again 0.05 s later: the gun refuses and the hands' own blow opens.
  Weapons().SetUsedWeapon(MoveType::A);
  hero->SetAttackCollider();
  EXPECT_EQ(gun->Uses(), uses - 1) << "no second shot";
  EXPECT_EQ(Weapons().weaponInUse(), MoveType::A) << "the slot waits for a use that was not made";
  EXPECT_TRUE(w.tw.StepUntil([&] { return hands->ColliderOn(); }, 4)) << "the plain hitbox switches on";
  EXPECT_EQ(InFlight("items/Bullet.json"), 1);
  EXPECT_TRUE(Weapons().HasWeapon(MoveType::A)) << "still held";
}

TEST_F(StageItems, TheTreasureCaseGivesTheHeroItsPointsOnce) {
  Engine::GameObject* chest = Item("TreasureCase");
  ASSERT_NE(chest, nullptr);
  auto* look = chest->GetComponent<Core::ItemAnimation>();
  ASSERT_NE(look, nullptr);
  // The hero plays in the first player place, which keeps his points.
  auto slot = std::make_shared<Core::PlayerSlot>(0, std::make_shared<Core::PointsCounter>());
  slot->ReSetPlayer(hero, nullptr, false);
  zombie->TeleportNow({16, 0, 5});
  TakeWith(chest);
  EXPECT_EQ(slot->PointsAmount(), 500);
  EXPECT_FALSE(hero->Pickups()->IsOnPickup()) << "its button is spent";
  w.tw.StepSeconds(0.5);
  EXPECT_TRUE(chest->activeSelf());
  EXPECT_EQ(look->spriteRenderer->sprite(), look->animationFrames.back()) << "it stands open where it was";
  Tap("a", 30);
  EXPECT_EQ(slot->PointsAmount(), 500) << "opened once";
  slot->ClearSlot();
}

}  // namespace
