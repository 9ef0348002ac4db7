/*
 * Checks the rules of the character data objects in memory, without loading any asset files.
 * Objects are filled in by hand, then asked for a behaviour, a selection, an attack height or a
 * minion call, and the tests look at both the result and the fallback for bad or absent values.
 * Some cases depend on order, because a selection or a created behaviour stays in the object and
 * the next check builds on it. The log is shared between tests, so it is cleared before its lines
 * are examined.
 */
#include <gtest/gtest.h>

#include "engine/core/ClassRegistry.h"
#include "game/character/CharacterSelectSO.h"
#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;

namespace {

struct TestBehaviour : CharacterBehaviour {};
// Registered like a behaviour but not derived from one, so being found in the registry is not
// enough to be accepted.
struct NotABehaviour : Engine::Reflected {};
ENGINE_REGISTER_CLASS(TestBehaviour, "Tests.Character.TestBehaviour");
ENGINE_REGISTER_CLASS(NotABehaviour, "Tests.Character.NotABehaviour");

TEST(CharacterDataTest, BehaviourClassComesFromTheRegistryOnly) {
  CharacterSO so;
  so.SetName("Vava");
  EXPECT_EQ(so.character, "Core.Character.CharacterBehaviour");
  EXPECT_NE(so.CopyCharacterBehaviour(), nullptr) << "the base class by default";

  so.character = "Tests.Character.TestBehaviour";
  auto b = so.CopyCharacterBehaviour();
  EXPECT_NE(dynamic_cast<TestBehaviour*>(b.get()), nullptr);
  // The object keeps the behaviour made last. The next call therefore replaces it, and b stays
  // valid only through its own shared pointer.
  EXPECT_EQ(so.characterBehaviour, b);
  EXPECT_NE(so.CopyCharacterBehaviour(), b) << "a new object per call";

  // Covers a registered class of the wrong kind and names the registry does not know. Each must
  // log one line and also clear the behaviour left by the earlier successful call.
  for (const char* bad : {"Tests.Character.NotABehaviour", "/tmp/evil.so", ""}) {
    Engine::Log::Clear();
    so.character = bad;
    EXPECT_EQ(so.CopyCharacterBehaviour(), nullptr) << bad;
    EXPECT_EQ(so.characterBehaviour, nullptr);
    EXPECT_EQ(Engine::Log::Count("is not a character behaviour class"), 1u) << bad;
  }
}

TEST(CharacterDataTest, SelectionFallsBackToTheFirstVariant) {
  auto red = std::make_shared<CharacterSO>(), blue = std::make_shared<CharacterSO>();
  CharacterSelectSO entry;
  entry.character = {{"Red", red}, {"Blue", blue}};
  EXPECT_EQ(entry.GetCurrentSelection(2).characterVariant, red) << "never set";
  entry.SetCurrentSelection(2, entry.character[1]);
  EXPECT_EQ(entry.GetCurrentSelection(2).characterVariant, blue);
  // Slots are independent: choosing blue for slot 2 leaves slot 1 on the first variant.
  EXPECT_EQ(entry.GetCurrentSelection(1).characterVariant, red);
  entry.SetCurrentSelection(3, {"Gone", nullptr});
  EXPECT_EQ(entry.GetCurrentSelection(3).characterVariant, red) << "missing variant";
  Engine::Log::Clear();
  // Writing to a slot that does not exist is refused with a log line, whereas reading one, as with
  // -1 below, quietly gives the first variant.
  entry.SetCurrentSelection(7, entry.character[1]);
  EXPECT_TRUE(Engine::Log::Contains("slot 7 does not exist"));
  EXPECT_EQ(entry.GetCurrentSelection(-1).characterVariant, red);
  EXPECT_EQ(entry.MoveCount(), 30);
  EXPECT_EQ(entry.CharacterSelectionScale().x, 60);
  EXPECT_EQ(CharacterSelectSO().GetCurrentSelection(0).characterVariant, nullptr) << "no variants at all";
}

TEST(CharacterDataTest, ValidationFillsMissingAttackHeightsInOrder) {
  PlayerCharacterPlaystyleSO style;
  // Only two of the six positions are given. Validation keeps these in place with their heights
  // and appends the other four with height 0, so Head stays 1.8 and Hips reads 0.
  style.attackHeights = {{Core::AttackPos::Head, 1.8f}, {Core::AttackPos::Legs, 0.4f}};
  int validated = 0;
  style.OnValidateEvent.Add(Engine::Callback<>::Lambda(&style, [&] { ++validated; }));
  style.OnValidate();
  std::vector<Core::AttackPos> order;
  for (auto& h : style.attackHeights) order.push_back(h.attackPos);
  using P = Core::AttackPos;
  EXPECT_EQ(order, (std::vector<P>{P::Head, P::Legs, P::Chest, P::Hips, P::under, P::above}));
  EXPECT_EQ(validated, 1);
  EXPECT_FLOAT_EQ(style.GetAttackHeight(P::Head), 1.8f);
  EXPECT_EQ(style.GetAttackHeight(P::Hips), 0);
  EXPECT_EQ(PlayerCharacterPlaystyleSO().GetAttackHeight(P::Chest), 0) << "no entry at all";
}

TEST(CharacterDataTest, PlaystyleDefaultsAndStatsTemplates) {
  EnemyCharacterPlaystyleSO enemy;
  EXPECT_EQ(enemy.SetCharacter, SetCharacter::NormalEnemy);
  EXPECT_EQ(enemy.CharacterName, CharacterName::None);
  EXPECT_FLOAT_EQ(enemy.InGroundOffset().x, 0.3f);
  EXPECT_FLOAT_EQ(enemy.InGroundOffsetRight().x, -0.3f);
  EXPECT_FLOAT_EQ(enemy.InGroundOffset().y, -0.65f);
  // Comparing addresses shows that Stats returns the enemy's own field and not a copy, so a change
  // through either is seen by both.
  EXPECT_EQ(&enemy.Stats(), &enemy.myStats);
  BossCharacterPlaystyleSO boss;
  EXPECT_NE(dynamic_cast<EnemyCharacterStats*>(&boss.Stats()), nullptr) << "bosses keep enemy stats";
}

// Stands in for the spawner and records each position. The fixed camera x of 40 makes the expected
// positions easy to work out.
struct RecordingSpawner : Provides<IMinionSpawner> {
  std::vector<Engine::Vector3> spawned;
  float CameraX() const override { return 40; }
  void SpawnEnemy(const std::shared_ptr<CharacterSO>&, Engine::Vector3 p, SpawnVariants v) override {
    EXPECT_EQ(v, SpawnVariants::JumpIn);
    spawned.push_back(p);
  }
};

TEST(CharacterDataTest, BossCallsOneMinionPerPosition) {
  BossCharacterPlaystyleSO boss;
  boss.minionSpawn.minion = std::make_shared<CharacterSO>();
  boss.minionSpawn.spawnVariant = SpawnVariants::JumpIn;
  boss.minionSpawn.spawnPositions = {{-3, 0, 1}, {0, 0, 0}, {3, 0.5f, -1}};
  CharacterWorld w;
  RecordingSpawner& spawner = w.Provide<RecordingSpawner>("CharacterSpawner");
  boss.minionSpawn.Spawn();
  // Removed before the last call so that Spawn finds no spawner; the recorder itself can still be
  // read afterwards.
  w.Uninstall(spawner);
  ASSERT_EQ(spawner.spawned.size(), 3u);
  // The camera's x is added and depth is moved back by 5: {-3, 0, 1} becomes 40 - 3 = 37 and 1 - 5
  // = -4, and {3, 0.5, -1} becomes 43 and -6. Height is passed on unchanged.
  EXPECT_EQ(spawner.spawned[0], (Engine::Vector3{37, 0, -4}));
  EXPECT_EQ(spawner.spawned[2], (Engine::Vector3{43, 0.5f, -6}));
  boss.minionSpawn.Spawn();  // no spawner: nothing, no crash
}

}  // namespace
