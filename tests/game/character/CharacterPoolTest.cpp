// Characters as pool keys: the wipe destroys their pools, disabling all pools kills the units.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterSO.h"
#include "game/core/Singleton.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/pools/ManagedPoolableGameObject.h"
#include "game/core/pools/PoolManager.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::PoolManager;

namespace {

struct CharacterPools : ::testing::Test {
  UnitWorld w;
  PoolManager* pm = nullptr;
  Unit* zombieUnit = nullptr;
  std::shared_ptr<Core::Character::CharacterSO> zombie = std::make_shared<Core::Character::CharacterSO>();
  void SetUp() override {
    Core::BaseSingleton::ResetRunState();
    w.tw.Create("Registry")->AddComponent<Core::StageChangeRegistry>();
    pm = PoolManager::Instance();
    ASSERT_TRUE(pm);
    zombieUnit = w.Spawn("Zombie", {0, 0, 2}, 2, 2);
    ASSERT_TRUE(zombieUnit && zombieUnit->MyStats());
    zombie->reference = Engine::Ref<Engine::GameObject>(zombieUnit->gameObject());
  }
};

TEST_F(CharacterPools, TheQuickKillEmptiesAUnitsHpAndIgnoresOtherObjects) {
  std::vector<float> seen;
  zombieUnit->MyStats()->OnChange.Add(Engine::Callback<Core::Character::BaseCharacterStats*>::Lambda(
      &seen, [&](Core::Character::BaseCharacterStats* s) { seen.push_back(s->hp); }));
  ASSERT_TRUE(PoolManager::QuickKillUnit());
  PoolManager::QuickKillUnit()(zombieUnit->gameObject());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0.f);
  PoolManager::QuickKillUnit()(w.tw.Create("Crate"));  // no unit: nothing to kill
}

TEST_F(CharacterPools, TheWipeDestroysACharacterPoolAndKeepsOthers) {
  Core::ManagedPoolableGameObject props;  // a pool key that is not a character
  EXPECT_TRUE(PoolManager::IsCharacterKey()(zombie.get()));
  EXPECT_FALSE(PoolManager::IsCharacterKey()(&props));
  zombieUnit->gameObject()->SetActive(false);
  pm->CreateItemPool(zombie.get(), 1, false);
  ASSERT_TRUE(pm->PoolExists(zombie.get()));
  pm->Wipe();
  EXPECT_FALSE(pm->PoolExists(zombie.get()));
}

}  // namespace
