/*
 * Checks how a Team, which pairs a number with a unit, answers questions about enemies, allies and
 * tags from the numbered rosters of the unit's world. Units join a roster by an explicit `Add`, so
 * most cases fill `Roster(n)` first and then query the team. Later cases change rosters during a
 * walk, count change events, and move a team's unit handle between two worlds.
 */
#include <gtest/gtest.h>

#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;

namespace {

struct TeamTest : ::testing::Test {
  CharacterWorld w;
  FakeUnit* Make(const std::string& name) { return w.MakeCharacter(name).first; }
};

TEST_F(TeamTest, EnemiesAreTheOtherRoster) {
  auto* hero = Make("Hero");
  auto* zombie = Make("Zombie");
  auto* crate = Make("Crate");
  w.game.Roster(1).Add(hero);
  w.game.Roster(2).Add(zombie);
  // The number alone picks the list: 1 and 3 get roster 2, while 2 and 0 get roster 1. The crate
  // is added to no roster, so it turns up in nobody's list.
  Team players(1, hero), enemies(2, zombie), hostile(0, crate);
  EXPECT_EQ(players.GetEnemies(), UnitList{zombie});
  EXPECT_EQ(enemies.GetEnemies(), UnitList{hero});
  EXPECT_EQ(hostile.GetEnemies(), UnitList{hero});
  EXPECT_FALSE(players.IsEnemy());
  EXPECT_TRUE(hostile.IsEnemy());
  EXPECT_EQ(Team(3, crate).GetEnemies(), UnitList{zombie}) << "odd teams fight team 2";
}

TEST_F(TeamTest, MissingRosterGivesAnEmptyListAndFalse) {
  auto* hero = Make("Hero");
  Team players(1, hero);
  EXPECT_TRUE(players.GetEnemies().empty());
  UnitList tagged;
  EXPECT_FALSE(players.TryGetEnemiesTagged("boss", tagged));
  EXPECT_TRUE(players.GetTeamAllies().empty());
  EXPECT_EQ(players.GetAlly("Any"), nullptr);
  EXPECT_FALSE(players.IsTagged("x"));
  players.SetTag("x");  // nothing to do, nothing breaks
}

TEST_F(TeamTest, AlliesFollowTheRosterAndNeverHoldTheUnitItself) {
  auto* vava = Make("Vava(Clone)");
  auto* zeziz = Make("Zeziz(Clone)");
  auto& roster = w.game.Roster(1);
  roster.Add(vava);
  roster.Add(zeziz);
  roster.Add(zeziz);  // once only
  Team team(1, vava);
  EXPECT_EQ(team.GetTeamAllies(), UnitList{zeziz});
  // The lookup takes the name without the "(Clone)" ending that the object itself carries.
  EXPECT_EQ(team.GetAlly("Zeziz"), zeziz);
  EXPECT_EQ(team.GetAlly("Vava"), nullptr) << "not itself";

  auto* dad = Make("VuzeDad(Clone)");
  roster.Add(dad);
  EXPECT_EQ(team.GetTeamAllies(), (UnitList{zeziz, dad}));
  roster.Remove(zeziz);
  EXPECT_EQ(team.GetTeamAllies(), UnitList{dad});

  w.tw->Destroy(dad->gameObject());
  w.tw.Step();
  roster.Remove(nullptr);  // any change refreshes; the destroyed member is left out
  EXPECT_TRUE(team.GetTeamAllies().empty());
}

TEST_F(TeamTest, ListsAreSafeToWalkWhileUnitsJoinAndLeave) {
  auto& enemies = w.game.Roster(2);
  std::vector<FakeUnit*> units;
  for (int i = 0; i < 4; ++i) enemies.Add(units.emplace_back(Make("Zombie" + std::to_string(i))));
  Team hero(1, Make("Hero"));
  int visited = 0;
  // The loop asks for the list once and must walk it as it stood then: four zombies, though each
  // pass removes one and adds one. Were reinforcements to show up in the walked list, `visited`
  // would pass 4.
  for (IUnit* u : hero.GetEnemies()) {
    enemies.Remove(u);                 // a kill while walking the list
    enemies.Add(Make("Reinforcement"));  // and a spawn
    ++visited;
  }
  EXPECT_EQ(visited, 4);
  EXPECT_EQ(enemies.Count(), 4u);
}

TEST_F(TeamTest, TagsAndRemoval) {
  auto* boss = Make("Boss");
  auto& roster = w.game.Roster(2);
  roster.Add(boss);
  Team team(2, boss);
  team.SetTag("boss");
  // Tagging twice must leave one entry, as the list below is compared with exactly one boss.
  team.SetTag("boss");
  roster.SetTag(boss, "flying");
  EXPECT_TRUE(team.IsTagged("boss"));
  UnitList list;
  ASSERT_TRUE(Team(1, Make("Hero")).TryGetEnemiesTagged("boss", list));
  EXPECT_EQ(list, UnitList{boss});

  int changes = 0;
  roster.OnTeamChange.Add(Engine::Callback<>::Lambda(this, [&] { ++changes; }));
  roster.Remove(boss);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(roster.IsTagged(boss, "boss"));
  EXPECT_FALSE(roster.IsTagged(boss, "flying"));
  // The result tells whether the tag is known, not whether a unit wears it. `list` still held the
  // boss from the earlier query, so its emptiness also shows that the call replaces old contents.
  ASSERT_TRUE(roster.TryGetTagged("flying", list)) << "tags stay, empty";
  EXPECT_TRUE(list.empty());
  roster.Remove(boss);
  EXPECT_EQ(changes, 2) << "raised even for a non-member";
  // Resetting a tag that was never set must not create it, or the next lookup would return true.
  roster.ResetTag(boss, "nothing");
  EXPECT_FALSE(roster.TryGetTagged("nothing", list));
}

TEST_F(TeamTest, ChangeTeamRaisesWithTheOldNumberAfterStoring) {
  auto* unit = Make("Traitor");
  std::vector<std::pair<int, int>> seen;  // (old, stored at event time)
  // The callback is made before the team is complete, so it reaches the team through `self`.
  // ChangeTeam may run only once `self` is set, or the callback would dereference null.
  Team* self = nullptr;
  Team team(1, unit, Engine::Callback<IUnit*, int>::Lambda(this, [&](IUnit* u, int old) {
              EXPECT_EQ(u, unit);
              seen.push_back({old, self->value});
            }));
  self = &team;
  team.ChangeTeam(0);
  // One event, carrying old number 1 while the team already stores 0: a handler that reads the
  // team sees its new side.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_TRUE(team.Equals(0));
  EXPECT_TRUE(team.IsOneOf(std::vector<int>{2, 0}));
  EXPECT_FALSE(team.Allied(1));
  EXPECT_EQ(static_cast<int>(team), 0);
}

// The team finds the rosters of its unit's world; when its handle names another unit, or the
// unit is gone, it looks again (the current world's rosters once there is no unit).
TEST(TeamWorlds, EnemiesComeFromTheWorldOfTheUnitItNames) {
  CharacterWorld a, b;
  auto* heroA = a.MakeCharacter("HeroA").first;
  auto* zombieA = a.MakeCharacter("ZombieA").first;
  auto* heroB = b.MakeCharacter("HeroB").first;
  auto* zombieB = b.MakeCharacter("ZombieB").first;
  a.game.Roster(2).Add(zombieA);
  b.game.Roster(2).Add(zombieB);
  Team players(1, heroA);
  b.tw->MakeCurrent();
  EXPECT_EQ(players.GetEnemies(), UnitList{zombieA}) << "the unit's world, not the current one";
  // Reassigning the handle is enough; the next query must not reuse the rosters found for heroA.
  players.unit = heroB;
  a.tw->MakeCurrent();
  EXPECT_EQ(players.GetEnemies(), UnitList{zombieB});
  b.tw->Destroy(heroB->gameObject());
  b.tw.Step();
  // The last answer came from b, so getting zombieA now shows that b's rosters are not kept once
  // heroB is gone.
  a.tw->MakeCurrent();
  EXPECT_EQ(players.GetEnemies(), UnitList{zombieA}) << "no unit: the current world's";
}

}  // namespace
