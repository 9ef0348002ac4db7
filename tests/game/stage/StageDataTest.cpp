// The stage data as authored: Stage1's paths, sections and groups read from their files.
#include <gtest/gtest.h>

#include <set>

#include "game/character/CharacterSO.h"
#include "game/stage/GameManager.h"
#include "game/stage/Stage.h"
#include "game/stage/StageSO.h"
#include "tests/game/stage/StageFixtures.h"

using Core::Stages::GroupEnableEvent;
using Core::Stages::SectionEnableEvent;
using Core::Stages::StageSO;
using StageTesting::StageWorld;

// Reads the stage asset through the world's asset database without loading a scene. It gathers
// what the sections and groups use into sets in one pass, then compares the sets with the expected
// counts and the roster.
TEST(StageData, Stage1HasBothPathsAndUsesEveryEnableEvent) {
  StageWorld w;
  auto stage = Engine::AssetDatabase::Of(w.world()).Load<StageSO>("stages/Stage1.json");
  ASSERT_TRUE(stage);
  // Asserted, since the lines below index both paths and would read past the end with fewer.
  ASSERT_EQ(stage->Paths().size(), 2u);
  EXPECT_EQ(stage->Paths()[0].PathID(), StageSO::PathID::Main) << "the runner indexes paths by id";
  EXPECT_EQ(stage->Paths()[1].PathID(), StageSO::PathID::Secret1);
  EXPECT_GE(stage->Paths()[0].Sections().size(), 4u);
  // Sets drop repeats, so their final sizes count distinct values over both paths: ten sections
  // sharing one event still add only one.
  std::set<SectionEnableEvent> sectionEvents;
  std::set<GroupEnableEvent> groupEvents;
  std::set<std::string> enemies;
  for (const auto& path : stage->Paths())
    for (const auto& section : path.Sections()) {
      ASSERT_TRUE(section);
      sectionEvents.insert(section->SectionEnableEvent());
      EXPECT_LT(section->LeftBoundAndRot().x, section->RightBoundAndRot().x) << section->name();
      EXPECT_FALSE(section->SoundtrackC().IsEmpty()) << section->name();
      for (const auto& group : section->EnemySpawnsGroup()) {
        groupEvents.insert(group.EnemiesEnableEvent());
        EXPECT_GE(group.EnemySpawn().size(), 2u) << section->name() << ": several entries";
        for (const auto& spawn : group.EnemySpawn()) {
          ASSERT_TRUE(spawn.Enemy());
          enemies.insert(spawn.Enemy()->name());
          // Both bounds are inclusive, so an enemy may spawn exactly on a section's edge.
          EXPECT_GE(spawn.SpawnPoint().x, section->LeftBoundAndRot().x) << section->name();
          EXPECT_LE(spawn.SpawnPoint().x, section->RightBoundAndRot().x) << section->name();
        }
      }
    }
  EXPECT_EQ(sectionEvents.size(), 3u);
  EXPECT_EQ(groupEvents.size(), 4u);
  // Every enemy of the roster appears.
  auto roster = Engine::AssetDatabase::Of(w.world()).Load<Core::Character::CharacterList>("characters/Enemies.json");
  ASSERT_TRUE(roster);
  std::set<std::string> all;
  for (const auto& c : roster->objs) all.insert(c->name());
  // Equality works both ways: a roster enemy that no group spawns fails here, and so does a
  // spawned enemy missing from the roster.
  EXPECT_EQ(enemies, all);
  EXPECT_EQ(all.size(), 3u);
}

TEST(StageData, TimeBonusAndAnticipatedTimeAreTheSameForEveryStage) {
  StageWorld w;
  auto stage = Engine::AssetDatabase::Of(w.world()).Load<StageSO>("stages/Stage1.json");
  ASSERT_TRUE(stage);
  // Both fields start with values other than the expected ones, so a getter that merely returned
  // its field would fail.
  stage->levelTimeBonus = 500;
  stage->anticipatedTime = 60;
  EXPECT_EQ(stage->LevelTimeBonus(), 10000);
  // Checked after the getter call, as the field itself must now hold 10000 in place of 500.
  EXPECT_EQ(stage->levelTimeBonus, 10000);
  EXPECT_EQ(stage->AnticipatedTime(), 180.f);
  EXPECT_EQ(stage->anticipatedTime, 180.f);
  EXPECT_TRUE(stage->IntrosLoaded()) << "no streamed intros";
  EXPECT_TRUE(stage->InstantPlay());
}

TEST(StageData, TheTestStageHasItsOwnStageData) {
  StageWorld w;
  auto stage = Engine::AssetDatabase::Of(w.world()).Load<StageSO>("stages/TestStage/TestStage.json");
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->StageName(), "TestStage");
  ASSERT_EQ(stage->Paths().size(), 1u);
  EXPECT_EQ(stage->Paths()[0].Sections().size(), 1u);
}

// Every stage scene's depth band (where its enemies think they may walk) holds the players'
// start and every spawn point of its sections.
class StageDepthBand : public ::testing::TestWithParam<const char*> {};

// The band comes from the loaded scene's manager and the positions from its stage data, so the
// test catches the two drifting apart.
TEST_P(StageDepthBand, HoldsTheStartAndEverySpawnPoint) {
  StageWorld w;
  ASSERT_TRUE(w.LoadStage(GetParam()));
  auto* gm = w.world().FindObjectOfType<Core::GameManager>();
  ASSERT_TRUE(gm && gm->Stage() && gm->Stage()->stageSO);
  const float lo = gm->DepthMinZ(), hi = gm->DepthMaxZ();
  // The band's edges count as inside.
  auto inside = [&](float z) { return z >= lo && z <= hi; };
  const StageSO& data = *gm->Stage()->stageSO;
  EXPECT_TRUE(inside(data.PlayerStartPos().z)) << "start z " << data.PlayerStartPos().z << ", band " << lo << ".." << hi;
  // Counted because the loops would pass without checking anything if the data held no spawn
  // points.
  int points = 0;
  for (const auto& path : data.Paths())
    for (const auto& section : path.Sections())
      for (const auto& group : section->EnemySpawnsGroup())
        for (const auto& spawn : group.EnemySpawn()) {
          ++points;
          // Expected rather than asserted, so one run reports every misplaced spawn point.
          EXPECT_TRUE(inside(spawn.SpawnPoint().z))
              << section->name() << ": spawn z " << spawn.SpawnPoint().z << ", band " << lo << ".." << hi;
        }
  EXPECT_GT(points, 0);
}

// Each name is a scene to load, run as a separate test with its own world. A new stage scene is
// covered only once its name is added here.
INSTANTIATE_TEST_SUITE_P(Stages, StageDepthBand, ::testing::Values("Stage1", "Stage1Short", "Stage1ShortEnd"));
