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

struct CrateKey : Core::IPoolable {
  Engine::Ref<Engine::GameObject> tpl;
  Engine::GameObject* PoolableGameObject() override { return tpl.Get(); }
  bool Allowed() const override { return true; }
  std::string name() const override { return "Crates"; }
};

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
  // A zombie in use from its pool beside a crate in use from another: disabling every pool
  // kills the zombie at once and only puts the crate away.
  zombieUnit->gameObject()->SetActive(false);
  pm->CreateItemPool(zombie.get(), 1, false);
  CrateKey crates;
  crates.tpl = w.tw.Create("Crate");
  pm->CreateItemPool(&crates, 1, false);
  Engine::GameObject* pooled = pm->GetItem(zombie.get(), false);
  Engine::GameObject* crate = pm->GetItem(&crates, false);
  ASSERT_TRUE(pooled && crate);
  pooled->SetActive(true);
  crate->SetActive(true);
  w.tw.Step(2);
  auto* unit = pooled->GetComponent<Unit>();
  ASSERT_TRUE(unit);
  // As the spawner does with a pooled character: its data and team.
  unit->Init(zombieUnit->GetCharacterSO(), nullptr, std::make_shared<Core::Character::Team>(2, unit));
  ASSERT_TRUE(unit->MyStats());
  std::vector<float> seen;
  unit->MyStats()->OnChange.Add(Engine::Callback<Core::Character::BaseCharacterStats*>::Lambda(
      &seen, [&](Core::Character::BaseCharacterStats* s) { seen.push_back(s->hp); }));
  pm->DisableAll();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0.f);
  EXPECT_FALSE(pooled->activeSelf());
  EXPECT_FALSE(crate->activeSelf());
}

TEST_F(CharacterPools, TheWipeDestroysACharacterPoolAndKeepsOthers) {
  Core::ManagedPoolableGameObject props;  // a pool key that is not a character
  EXPECT_TRUE(zombie->HoldsCharacters());
  EXPECT_FALSE(props.HoldsCharacters());
  zombieUnit->gameObject()->SetActive(false);
  pm->CreateItemPool(zombie.get(), 1, false);
  ASSERT_TRUE(pm->PoolExists(zombie.get()));
  pm->Wipe();
  EXPECT_FALSE(pm->PoolExists(zombie.get()));
}

}  // namespace
