#pragma once
// The test stage with its items, a hero on the keyboard and a still enemy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/input/ScriptedInput.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/core/pools/PoolManager.h"
#include "tests/game/character/UnitFixtures.h"

namespace StageItemsTesting {

using namespace CharacterTesting;
using Core::Character::MoveType;
using Core::Character::UnitCombat;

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
    ASSERT_EQ(stage.items.size(), 9u) << "crate, gun, dynamite, food, boomerang, slingshot, a treasure case, an oil "
                                         "drum and a barbed wire lie on the stage";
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
  void FaceLeft() { Tap("leftArrow", 4); }
  /// Live projectiles of `key`.
  int InFlight(const char* key) { return static_cast<int>(Shots(key).size()); }
  std::vector<Engine::GameObject*> Shots(const char* key) {
    auto so = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::Weapons::ProjectileSO>(key);
    return Core::PoolManager::Instance()->GetAllInUse(so.get());
  }
  /// An item handed out by the pool of `key` and laid at `at`, as the stage lays its own.
  Engine::GameObject* FromPool(const char* key, Engine::Vector3 at) {
    auto so = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::PoolableSO>(key);
    return Core::PoolManager::Instance()->GetItem(so.get(), at, Engine::Quaternion::identity(), true, true);
  }
  /// Stands the hero in open floor, away from the other items, with the enemy `ahead` units in
  /// front of him (right), after turning him to face `right`.
  Engine::Vector3 Clearing(bool right = true) {
    hero->TeleportNow({8, 0, 4});
    w.tw.Step(2);
    if (right)
      FaceRight();
    else
      FaceLeft();
    return hero->transform()->position();
  }
};

}  // namespace StageItemsTesting
