// The oil drum of the test stage, a prop a hero takes in a grab rather than in his hand: it fills
// his grabbed-item slot, a blow on him makes him let go, and the attack from the grab throws it
// and empties the slot.
#include <gtest/gtest.h>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/input/ScriptedInput.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/stage/props/CarriedProps.h"
#include "game/stage/props/InteractiveObject.h"
#include "tests/game/combat/StageItemsFixture.h"

namespace {

using namespace StageItemsTesting;
using Core::GrappleHandler;

TEST_F(StageItems, AnOilDrumIsHeldInAGrabLetGoOnAHitAndThrownFromTheGrab) {
  Engine::GameObject* drum = Item("OilDrum");
  ASSERT_NE(drum, nullptr);
  auto* carry = drum->GetComponent<Core::GrabAndThrow>();
  auto* prop = drum->GetComponent<Core::InteractiveObject>();
  auto* handle = drum->GetComponentInChildren<GrappleHandler>(true);
  auto* hands = hero->GetComponentInChildren<GrappleHandler>(true);
  ASSERT_TRUE(carry && prop && handle && hands);
  zombie->TeleportNow({16, 0, 5});
  auto grab = [&] {
    const Engine::Vector3 at = drum->transform()->position();
    hero->TeleportNow({at.x, 0, at.z});
    w.tw.Step(3);
    ASSERT_TRUE(hero->Pickups()->IsOnPickup());
    Tap("a", 2);
    ASSERT_TRUE(w.tw.StepUntil([&] { return hands->GrappledEnemy() == handle; }, 90)) << "taken in a grab";
    w.tw.Step(10);
  };

  grab();
  EXPECT_TRUE(Weapons().IsGrabbingWeapon(MoveType::A));
  EXPECT_FALSE(Weapons().HasWeapon(MoveType::A)) << "not a weapon in the hand";
  EXPECT_TRUE(Weapons().CanThrowWeapon(MoveType::A));
  EXPECT_TRUE(hero->Animator()->GrabbingItem);
  EXPECT_EQ(StateOf(hero), "Grab");

  // The enemy's blow makes him let go of it.
  const Engine::Vector3 h = hero->transform()->position();
  zombie->TeleportNow({h.x + 1.0f, 0, h.z});
  zombie->MyCharacterMovement()->ForceFlipToLeft();
  zombie->MyController()->SetEnabled(true);
  zombie->GetComponent<Engine::BT::BehaviorTree>()->SetEnabled(true);
  w.tw.Step(2);
  zombie->MyController()->AddMove(MoveType::A, true);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Weapons().IsGrabbingWeapon(MoveType::A); }, 120)) << "let go on the hit";
  zombie->MyController()->SetEnabled(false);
  zombie->GetComponent<Engine::BT::BehaviorTree>()->SetEnabled(false);
  zombie->TeleportNow({16, 0, 5});
  EXPECT_FALSE(hero->Animator()->GrabbingItem);
  EXPECT_EQ(hands->GrappledEnemy(), nullptr);
  EXPECT_FALSE(carry->used) << "dropped, not thrown";
  ASSERT_TRUE(w.tw.StepUntil([&] { return StateOf(hero) == "Idle"; }, 600)) << "the hit plays out";

  // Taken again, and thrown ahead from the grab by the attack towards the enemy.
  grab();
  ASSERT_TRUE(Weapons().IsGrabbingWeapon(MoveType::A));
  const Engine::Vector3 at = hero->transform()->position();
  zombie->TeleportNow({at.x + 3.5f, 0, at.z});
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  const float x0 = drum->transform()->position().x;
  FaceRight();
  ASSERT_TRUE(hands->GrappledEnemy() == handle) << "turning keeps it held";
  Tap("a", 0);
  ASSERT_TRUE(w.tw.StepUntil([&] { return carry->used; }, 60)) << "thrown on the attack";
  EXPECT_FALSE(Weapons().IsGrabbingWeapon(MoveType::A)) << "the throw empties the grabbed slot";
  EXPECT_FALSE(hero->Animator()->GrabbingItem);
  EXPECT_EQ(hands->GrappledEnemy(), nullptr);
  ASSERT_TRUE(w.tw.StepUntil([&] { return zombie->MyStats()->hp < hp; }, 60)) << "it hurts the enemy in its way";
  EXPECT_GT(drum->transform()->position().x, x0 + 1) << "it flies the way Vava faces";
}

}  // namespace
