// Enemy pools planned from stage data: sized for each path's busiest section, released after
// the last section that uses them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/testing/TestWorld.h"
#include "game/character/CharacterSO.h"
#include "game/character/Unit.h"
#include "game/core/pools/PoolManager.h"
#include "game/combat/weapons/ItemSO.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/stage/PoolCreator.h"
#include "game/stage/StageSO.h"
#include "tests/game/stage/StageFixtures.h"

using Core::PoolManager;
using Core::Stages::StageSectionSO;
using Core::Stages::StageSO;
using namespace StageTesting;

namespace {

// Checks how PoolCreator turns stage data into enemy pools and into the actions that release them.
// A test builds a small stage from strings of letters, or loads Stage1, and hands it to
// GenerateEnemyPool, which creates the pools and fills a grid indexed by path and then by section.
// The tests read the sizes from PoolManager and call the grid's actions by hand, as if the section
// had been entered. Plain pools, made without a stage, are covered by a test outside the fixture.
struct PoolPlan : ::testing::Test {
  StageWorld w;
  std::shared_ptr<Core::Character::CharacterSO> zombie, brute;
  void SetUp() override {
    auto& db = Engine::AssetDatabase::Of(w.world());
    zombie = db.Load<Core::Character::CharacterSO>("characters/enemies/Zombie/Zombie.json");
    brute = db.Load<Core::Character::CharacterSO>("characters/enemies/Brute/Brute.json");
    ASSERT_TRUE(zombie && brute);
  }
  // One section per string, one group per section, one entry per letter (Z or B).
  StageSO::StoryPath Path(std::vector<std::string> sections, StageSO::PathID id = StageSO::PathID::Main) {
    // "ZZB" becomes one section holding one group of three entries: two zombies and a brute.
    StageSO::StoryPath path;
    path.pathID = id;
    for (const std::string& letters : sections) {
      auto s = std::make_shared<StageSectionSO>();
      Core::Stages::EnemySpawnGroup group;
      for (char c : letters) {
        Core::Stages::EnemySpawn entry;
        // Any letter other than Z counts as a brute.
        entry.enemy = c == 'Z' ? zombie : brute;
        group.enemySpawn.push_back(entry);
      }
      s->enemySpawnsGroup.push_back(group);
      path.sections.push_back(s);
    }
    return path;
  }
  // Pools are looked up by a pointer to the character asset, so the stage's entries and this
  // lookup have to mean the same loaded object.
  int Size(const std::shared_ptr<Core::Character::CharacterSO>& c) { return PoolManager::Instance()->GetSize(c.get()); }
};

TEST_F(PoolPlan, PoolsFitTheBusiestSectionAndGoAfterTheirLastSection) {
  StageSO stage;
  // Per section the zombies number 2, 1, 0 and the brutes 1, 0, 3. The pool takes the highest
  // count, not the sum: 2 and 3.
  stage.paths = {Path({"ZZB", "Z", "BBB"})};
  Core::SectionActionGrid grid;
  Core::PoolCreator::GenerateEnemyPool(stage, grid);
  EXPECT_EQ(Size(zombie), 2);
  EXPECT_EQ(Size(brute), 3);
  ASSERT_EQ(grid.size(), 1u);
  ASSERT_EQ(grid[0].size(), 3u);
  EXPECT_FALSE(grid[0][0]);
  EXPECT_FALSE(grid[0][1]) << "B is used again later: it stays through the gap";
  // The release sits one section after the last use, so the zombies of section 1 still have their
  // pool. The brutes fight in the final section, which has no later slot to hold a release.
  ASSERT_TRUE(grid[0][2]) << "Z's last section is 1";
  grid[0][2]();
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Automatic decommission of pool for Zombie"));
  EXPECT_FALSE(PoolManager::Instance()->PoolExists(zombie.get()));
  EXPECT_TRUE(PoolManager::Instance()->PoolExists(brute.get()));
  // Running the same action again is allowed: the pool is already gone, and the action just logs
  // that it was not needed.
  grid[0][2]();
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Automatic decommission of pool for Zombie- NOT NEEDED"));
}

TEST_F(PoolPlan, ASecondPathExpandsThePoolOfTheFirst) {
  StageSO stage;
  // Within one path the busiest section decides, but the needs of separate paths are added: 2 + 3.
  stage.paths = {Path({"ZZ"}), Path({"ZZZ"}, StageSO::PathID::Secret1)};
  Core::SectionActionGrid grid;
  Core::PoolCreator::GenerateEnemyPool(stage, grid);
  EXPECT_EQ(Size(zombie), 5) << "2 for the main path, grown by the secret path's 3";
  EXPECT_EQ(grid.size(), 2u);
}

TEST_F(PoolPlan, Stage1sPoolsAreMadeFromTheCharactersTemplates) {
  auto stage = Engine::AssetDatabase::Of(w.world()).Load<StageSO>("stages/Stage1.json");
  ASSERT_TRUE(stage);
  Core::SectionActionGrid grid;
  Core::PoolCreator::GenerateEnemyPool(*stage, grid);
  // Groups of one section add up, since they can share the pool.
  EXPECT_EQ(Size(zombie), 7) << "the last section's three groups";
  EXPECT_EQ(Size(brute), 1);
  // The brute fights in the first three sections only: its pool goes when the last is entered.
  ASSERT_EQ(grid.at(0).size(), 4u);
  EXPECT_FALSE(grid[0][1] || grid[0][2]);
  // The brute's last section has index 2, so his release is at index 3.
  ASSERT_TRUE(grid[0][3]);
  grid[0][3]();
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Automatic decommission of pool for Brute"));
  EXPECT_FALSE(PoolManager::Instance()->PoolExists(brute.get()));
  EXPECT_TRUE(PoolManager::Instance()->PoolExists(zombie.get()));
  auto all = PoolManager::Instance()->GetAllInUse(zombie.get());
  EXPECT_TRUE(all.empty()) << "pooled instances wait inactive";
  // Taken after the check for instances in use, which had to see the pool untouched.
  Engine::GameObject* one = PoolManager::Instance()->GetItem(zombie.get(), false);
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->GetComponent<Core::Character::Unit>()) << "a pooled zombie is a unit";
}

}  // namespace

// Plain pools of one key or several: an existing pool is topped up to the amount asked, never
// grown past it.
TEST(PlainPools, APoolIsMadeOrToppedUpToTheAmountForOneKeyOrSeveral) {
  StageWorld w;
  auto& db = Engine::AssetDatabase::Of(w.world());
  auto chicken = db.Load<Core::ItemSO>("items/Chicken.json");
  auto gun = db.Load<Core::Weapons::WeaponSO>("items/Gun.json");
  ASSERT_TRUE(chicken && gun);
  PoolManager* pools = PoolManager::Instance();
  ASSERT_TRUE(pools);
  Core::PoolCreator::GeneratePool(3, chicken.get());
  EXPECT_EQ(pools->GetSize(chicken.get()), 3);
  // The amount is a target size: with 3 present, 2 more are added.
  Core::PoolCreator::GeneratePool(5, chicken.get());
  EXPECT_EQ(pools->GetSize(chicken.get()), 5) << "topped up to 5, not grown by 5";
  // The amount holds for each key separately. The chicken pool already has 5 and is not cut down
  // to 2, while the gun pool is made with 2.
  Core::PoolCreator::GeneratePool(2, std::vector<Core::IPoolable*>{chicken.get(), gun.get()});
  EXPECT_EQ(pools->GetSize(chicken.get()), 5) << "already larger";
  EXPECT_EQ(pools->GetSize(gun.get()), 2);
}
