// Stage1 as the game plays it: the real scene, its data, pools, doors and navigation mesh, one
// hero driven through the scripted keyboard. Enemies are put down with the unit's quick start of
// dying, which runs their whole death at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/debug/DebugDrawSystem.h"
#include "engine/debug/DebugLineBatch.h"
#include "engine/input/ScriptedInput.h"
#include "engine/navigation/NavMesh.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/MoveType.h"
#include "engine/input/PlayerInput.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/ItemSO.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/core/pools/PoolManager.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerJoinStandIn.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/Stage.h"
#include "tests/game/stage/StageFixtures.h"

using Core::Stages::GroupEnableEvent;
using Core::GameBound;
using Core::GameManager;
using Core::Stages::Stage;
using Core::Stages::StageSO;
using namespace StageTesting;

namespace {

class SecretRecorder : public Provides<Core::IAchievementChecks> {
 public:
  std::vector<AchievementChecksSecrets::SecretIDs> secrets;
  void RegisterSecret(AchievementChecksSecrets::SecretIDs s) override { secrets.push_back(s); }
};

struct Stage1Run : ::testing::Test {
  StageWorld w;
  Engine::Keyboard* keys = nullptr;
  GameManager* gm = nullptr;
  Core::Stages::PlayerJoinStandIn* join = nullptr;
  Stage* stage = nullptr;
  std::vector<int> sections;
  void SetUp() override {
    keys = Engine::ScriptedInput::Of(w.world()).AddKeyboard();
    ASSERT_TRUE(w.LoadStage("Stage1"));
    gm = w.world().FindObjectOfType<GameManager>();
    join = w.world().FindObjectOfType<Core::Stages::PlayerJoinStandIn>();
    ASSERT_TRUE(gm && join);
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && Hero(); }, 120));
    stage = gm->Stage();
    ASSERT_TRUE(stage);
    stage->OnChangeCurrentSection.Add(Engine::Callback<int>::Lambda(this, [this](int s) { sections.push_back(s); }));
    w.tw.Step(40);  // the spawn clip plays out
  }
  Core::Character::Unit* Hero() const { return gm->Slots()[0]->Unit(); }
  // Switches the enemy's tree off, as set pieces do, and ends its walk, which blocks its controller while it runs.
  static bool StopThinking(Core::Character::Unit* enemy) {
    auto* mind = dynamic_cast<Core::AI::BehaviourTreeAIController*>(enemy->MyController());
    if (!mind) return false;
    mind->SetAIEnabled(false);
    mind->ResetGoTo();
    return !mind->ControllerBlocked();
  }
  // The first zombie stands in front of the hero, which has 1 hp left, and strikes until it falls.
  bool DownByBlows() {
    Core::Character::Unit* hero = Hero();
    Core::Character::Unit* zombie = gm->Spawner()->Enemies().at(0);
    const Engine::Vector3 at = hero->transform()->position();
    hero->MyStats()->SetHP(1, true, false);
    hero->MyCharacterMovement()->ForceFlipToRight();
    // The blows are scripted, so the zombie's own tree must not join in.
    if (!StopThinking(zombie)) return false;
    zombie->MyCharacterMovement()->TeleportTo({at.x + 1, at.y, at.z}, false);
    zombie->MyCharacterMovement()->ForceFlipToLeft();
    return w.tw.StepUntil(
        [&] {
          zombie->MyController()->AddMove(Core::Character::MoveType::A, true);
          return hero->MyStats()->hp <= 0;
        },
        300);
  }
  void Press(const char* key) { Engine::ScriptedInput::Of(w.world()).Press(keys, key); }
  void Release(const char* key) { Engine::ScriptedInput::Of(w.world()).Release(keys, key); }
  void KillAll() {
    for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
  }
  // Walks right, putting every enemy down, until `done`. The arrow is tapped again now and then:
  // walking into a section stops the hero, as a player would let go and press again.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
    Press("rightArrow");
    int frame = 0;
    const bool ok = w.tw.StepUntil(
        [&] {
          if (++frame % 30 == 0) Release("rightArrow");
          if (frame % 30 == 1) Press("rightArrow");
          if (done()) return true;
          if (!gm->Spawner()->Enemies().empty() && gm->Spawner()->NumberOfEnemiesAlive() ==
                                                      static_cast<int>(gm->Spawner()->Enemies().size()))
            KillAll();
          return false;
        },
        maxFrames);
    Release("rightArrow");
    return ok;
  }
};

TEST_F(Stage1Run, PreparationBuildsTheMeshEntersSection0AndSpawnsTheHeroAndTheFirstGroup) {
  EXPECT_TRUE(Engine::NavMesh::HasData());
  EXPECT_EQ(stage->currSectionIdx, 0);
  EXPECT_EQ(stage->currGrpIdx, 0) << "the first group waits for a clear stage: it starts at once";
  ASSERT_TRUE(Hero());
  EXPECT_EQ(gm->Slots()[0]->Lives(), 3);
  EXPECT_TRUE(gm->Slots()[1]->IsFree());
  EXPECT_TRUE(Hero()->hasPlayerSlot);
  // The player's input object joined the hero: under it, its input controller bound to the slot.
  ASSERT_EQ(join->Inputs().size(), 1u);
  ASSERT_TRUE(join->Inputs()[0].Get());
  EXPECT_EQ(join->Inputs()[0]->transform()->parent(), Hero()->transform());
  EXPECT_TRUE(gm->Slots()[0]->InputController());
  EXPECT_EQ(Hero()->gameObject()->layer(), Core::CharacterSpawner::PlayerLayer);
  // Start x counts from the camera's left edge at the stage start, where the reset put the
  // camera half its visible width in (edge at 0): 3 units in.
  EXPECT_NEAR(Hero()->transform()->position().x, 3, 0.1f);
  auto enemies = gm->Spawner()->Enemies();
  ASSERT_EQ(enemies.size(), 2u);
  // Spawned at x 6 and 8; by now their trees walk them toward the hero on the left.
  EXPECT_LE(enemies[0]->transform()->position().x, 6.05f);
  EXPECT_GT(enemies[0]->transform()->position().x, 5.f);
  // Spawned at depth 1; its walk may already have taken it part of the way to the hero's depth.
  const float heroZ = Hero()->transform()->position().z, zombieZ = enemies[0]->transform()->position().z;
  EXPECT_GE(zombieZ, std::min(1.f, heroZ) - 0.05f);
  EXPECT_LE(zombieZ, std::max(1.f, heroZ) + 0.05f);
  EXPECT_LE(enemies[1]->transform()->position().x, 8.05f);
  EXPECT_GT(enemies[1]->transform()->position().x, 7.f);
  auto zombie = enemies[0]->GetCharacterSO();
  ASSERT_TRUE(zombie);
  EXPECT_EQ(zombie->name(), "Zombie");
  // The busiest section's 7, and one for each ghoul the coffin and the crate hold.
  EXPECT_EQ(Core::PoolManager::Instance()->GetSize(zombie.get()), 7 + 3) << "the pool fits the busiest section";
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Core: change section group to 0"));
}

// The debug view shows the section's bounds and the camera's edges where the rules use them,
// and the edges follow the camera.
TEST_F(Stage1Run, AHeroWalkingIntoTheStreetsFrontOrBackStaysOnTheStreet) {
  // The street is the floor's depth, -2 to 6; past it there is nothing to stand on.
  for (const char* key : {"downArrow", "upArrow"}) {
    Engine::ScriptedInput::Of(w.world()).Press(keys, key);
    float lowest = 1e9f;
    for (int i = 0; i < 60 * 4; ++i) {
      w.tw.Step(1);
      lowest = std::min(lowest, Hero()->transform()->position().y);
    }
    Engine::ScriptedInput::Of(w.world()).Release(keys, key);
    const Engine::Vector3 at = Hero()->transform()->position();
    EXPECT_GT(lowest, -0.05f) << key << ": the hero never fell";
    EXPECT_TRUE(at.z > -2 && at.z < 6) << key << ": z " << at.z;
    EXPECT_GT(std::abs(at.z - 2), 3) << key << ": the hero walked up to the edge, z " << at.z;
  }
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("inaccesible position"));
}

TEST_F(Stage1Run, TheDebugViewShowsTheSectionBoundsAndTheCameraEdges) {
  auto check = [&](const char* when) {
    Engine::DebugLineBatch batch;
    Engine::DebugDrawSystem::Of(w.world()).Collect(w.world(), batch);
    std::map<std::string, float> labels;
    for (auto& l : batch.labels()) labels[l.text] = l.at.x;
    const std::map<std::string, float> expected{{"left bound", gm->Bound(GameBound::BoundType::Left)->X()},
                                                {"right bound", gm->Bound(GameBound::BoundType::Right)->X()},
                                                {"camera left", gm->CameraLeftX()},
                                                {"camera right", gm->CameraRightX()}};
    for (auto& [text, x] : expected) {
      ASSERT_TRUE(labels.count(text)) << text << " " << when;
      EXPECT_FLOAT_EQ(labels[text], x) << text << " " << when;
      const auto lines = std::count_if(batch.vertices().begin(), batch.vertices().end(),
                                       [x = x](const Engine::Vertex& v) { return v.position.x == x; });
      EXPECT_GE(lines, 8) << "a frame of four lines at the " << text << " " << when;
    }
  };
  check("at the start");
  const float cameraLeft = gm->CameraLeftX();
  Press("rightArrow");
  w.tw.Step(90);
  Release("rightArrow");
  ASSERT_GT(gm->CameraLeftX(), cameraLeft) << "the camera follows the hero";
  check("after walking");
}

TEST_F(Stage1Run, TheMainPathPlaysThroughEverySectionAndGroupInOrder) {
  ASSERT_TRUE(PlayUntil([&] { return gm->IsLevelCompleted(); }, 60 * 120));
  EXPECT_EQ(sections, (std::vector<int>{1, 2, 3}));
  // The log tells the order: each section's groups before the next section.
  // Entering a section starts its first group at once when that group waits for a clear
  // stage, so that group's line comes just before the section's own.
  // The doors open once the enemies before them are down, and their groups come out of them.
  // The brute's pool goes as the last section, which has none, is entered.
  const std::vector<std::string> order = {"Core: change section group to 0",
                                          "Core: change section group to 1",
                                          "Core: change section group to 0",
                                          "Core: change section to 1",
                                          "Core: change section group to 1",
                                          "Door 1 opens",
                                          "Door 1: its enemies are out",
                                          "Core: change section group to 2",
                                          "Core: change section to 2",
                                          "Core: change section group to 0",
                                          "Core: change section group to 1",
                                          "Automatic decommission of pool for Brute",
                                          "Core: change section to 3",
                                          "Core: change section group to 0",
                                          "Core: change section group to 1",
                                          "Door 2 opens",
                                          "Door 2: its enemies are out",
                                          "Core: change section group to 2",
                                          "Stage completed"};
  const auto& lines = Engine::Log::Entries();
  size_t at = 0;
  for (const std::string& want : order) {
    while (at < lines.size() && lines[at].text.find(want) == std::string::npos) ++at;
    ASSERT_LT(at, lines.size()) << "missing in order: " << want;
    ++at;
  }
}

TEST_F(Stage1Run, TheHerosHitsGiveItsSlotPoints) {
  Core::Character::Unit* hero = Hero();
  ASSERT_TRUE(hero);
  ASSERT_EQ(hero->MyPlayerSlot(), gm->Slots()[0].get()) << "the slot binds itself to its unit";
  Core::Character::Unit* zombie = gm->Spawner()->Enemies().at(0);
  const auto at = hero->transform()->position();
  zombie->MyCharacterMovement()->TeleportTo({at.x + 0.8f, 0, at.z}, false);
  w.tw.Step(2);
  ASSERT_EQ(gm->Slots()[0]->PointsAmount(), 0);
  for (int i = 0; i < 6 && gm->Slots()[0]->PointsAmount() == 0; ++i) {
    Press("a");
    w.tw.Step(2);
    Release("a");
    w.tw.Step(10);
  }
  EXPECT_GT(gm->Slots()[0]->PointsAmount(), 0);
  gm->Slots()[0]->ClearSlot();
  EXPECT_EQ(hero->MyPlayerSlot(), nullptr) << "a cleared slot takes its binding back";
}

TEST_F(Stage1Run, AHeroWhoDiesLosesALifeAndComesBack) {
  Core::Character::Unit* hero = Hero();
  ASSERT_TRUE(hero);
  hero->QuickKill();
  w.tw.StepSeconds(1.1);  // the after-death delay
  EXPECT_EQ(gm->Slots()[0]->Lives(), 2);
  EXPECT_FALSE(hero->gameObject()->activeSelf());
  w.tw.StepSeconds(1.2);
  EXPECT_TRUE(hero->gameObject()->activeSelf());
  EXPECT_EQ(gm->Slots()[0]->Unit(), hero);
  EXPECT_EQ(gm->Spawner()->Players().size(), 1u);
  EXPECT_GT(hero->MyStats()->hp, 0);
  EXPECT_TRUE(Engine::NavMesh::HasData());
}

TEST_F(Stage1Run, AnEnemyPutDownByTheHerosBlowsIsCountedAndTheNextGroupStarts) {
  auto allIn = [&] {
    return !gm->Spawner()->Enemies().empty() &&
           gm->Spawner()->NumberOfEnemiesAlive() == static_cast<int>(gm->Spawner()->Enemies().size());
  };
  // On to the last section, whose first group stands waiting and whose second comes when it is
  // cleared; the stage is played as PlayUntil does, stopping before that first group goes down.
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 3 && allIn(); }, 6000));
  ASSERT_EQ(stage->currGrpIdx, 0);
  w.tw.Step(40);
  auto enemies = gm->Spawner()->Enemies();
  for (size_t i = 1; i < enemies.size(); ++i) enemies[i]->QuickStartDying();
  Core::Character::Unit* victim = enemies[0];
  Core::Character::Unit* hero = Hero();
  ASSERT_EQ(gm->Spawner()->NumberOfEnemiesAlive(), 1) << enemies.size() << " spawned";
  // One blow is enough, the victim stands just in front of the hero.
  const Engine::Vector3 at = hero->transform()->position();
  hero->MyCharacterMovement()->ForceFlipToRight();
  victim->MyCharacterMovement()->TeleportTo({at.x + 1, at.y, at.z}, false);
  victim->MyCharacterMovement()->ForceFlipToLeft();
  victim->MyStats()->SetHP(1, true, false);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        Press("a");
        w.tw.Step(1);
        Release("a");
        return victim->MyStats()->hp <= 0;
      },
      200));
  EXPECT_TRUE(w.tw.StepUntil([&] { return stage->currGrpIdx == 1; }, 600)) << "the cleared group hands over";
  EXPECT_TRUE(victim->IsDead) << "the kill is credited";
  EXPECT_EQ(stage->currSectionIdx, 3);
  EXPECT_TRUE(w.tw.StepUntil(allIn, 600)) << "the next group spawns";
  EXPECT_EQ(stage->sectionEnemiesRemaining.size(), gm->Spawner()->Enemies().size());
}

TEST_F(Stage1Run, AHeroPutDownByAnEnemysBlowsLosesALifeOfItsSlot) {
  Core::Character::Unit* hero = Hero();
  ASSERT_TRUE(DownByBlows());
  EXPECT_TRUE(w.tw.StepUntil([&] { return !hero->gameObject()->activeSelf(); }, 600));
  EXPECT_EQ(gm->Slots()[0]->Lives(), 2);
  EXPECT_TRUE(w.tw.StepUntil([&] { return hero->gameObject()->activeSelf(); }, 600)) << "back after the delay";
  EXPECT_EQ(gm->Slots()[0]->Lives(), 2);
  EXPECT_GT(hero->MyStats()->hp, 0);
  w.tw.Step(40);
  ASSERT_TRUE(DownByBlows());
  EXPECT_TRUE(w.tw.StepUntil([&] { return !hero->gameObject()->activeSelf(); }, 600));
  EXPECT_EQ(gm->Slots()[0]->Lives(), 1) << "the second death costs one life too";
}

TEST_F(Stage1Run, AHeroPutDownOnItsLastLifeLeavesItsSlotAndTheGameIsOver) {
  Core::Character::Unit* hero = Hero();
  gm->Slots()[0]->SetLives(1);
  int left = 0;
  gm->Slots()[0]->OnDisconnectDecommision.Add(Engine::Callback<>::Lambda(&left, [&] { ++left; }));
  Engine::Log::Clear();
  ASSERT_TRUE(DownByBlows());
  EXPECT_TRUE(w.tw.StepUntil([&] { return !hero->gameObject()->activeSelf(); }, 600));
  EXPECT_EQ(gm->Slots()[0]->Lives(), 0);
  EXPECT_GE(left, 1) << "the death hook disconnects the slot";
  EXPECT_EQ(gm->PlayersLeft(), 0);
  EXPECT_EQ(Engine::Log::Count("GameManager: game over in stage Stage1, section 0"), 1u)
      << "the last player's death ends the game";
  EXPECT_TRUE(gm->pauseBlocked);
  w.tw.StepSeconds(3);
  EXPECT_FALSE(hero->gameObject()->activeSelf()) << "no respawn without lives";
  EXPECT_EQ(gm->Slots()[0]->Lives(), 0);
}

TEST_F(Stage1Run, TheSecretPathIsEnteredByTeleportAndLeadsBackToTheMainPath) {
  auto& secrets = *w.tw.Create("Achievements")->AddComponent<SecretRecorder>();
  // The transition screen's part: it runs the teleport's steps in their order.
  int teleports = 0;
  gm->OnBeforeBossFight.Add(
      Engine::Callback<std::function<void()>, std::function<void()>, std::function<void()>, float>::Lambda(
          this, [&](std::function<void()> walk, std::function<void()> teleport, std::function<void()> finish, float) {
            ++teleports;
            walk();
            teleport();
            walk();
            finish();
          }));
  // Section 0 cleared, before its bound is reached.
  ASSERT_TRUE(PlayUntil([&] { return !stage->NextSectionGroup() && gm->Spawner()->NumberOfEnemiesAlive() == 0; },
                        60 * 30));
  ASSERT_EQ(stage->currSectionIdx, 0);
  // The clear's own transition walks the hero up to the next section; a second one asked
  // meanwhile is ignored, so the path change waits for it to be over.
  ASSERT_TRUE(gm->doActionBeforeBossCoroutine.IsRunning());
  gm->DoActionBeforeBossSection(Core::Stages::SectionMode::CharacterTeleportToSection);
  w.tw.Step(2);
  EXPECT_EQ(teleports, 0) << "one transition at a time";
  Release("rightArrow");
  ASSERT_TRUE(w.tw.StepUntil([&] { return !gm->doActionBeforeBossCoroutine.IsRunning(); }, 60 * 5));
  ASSERT_EQ(stage->currSectionIdx, 0);
  // The hero stands on a chicken when it goes down the sewers: it stays behind.
  auto chicken = Engine::AssetDatabase::Of(w.world()).Load<Core::ItemSO>("items/Chicken.json");
  ASSERT_TRUE(chicken);
  const Engine::Vector3 at = Hero()->transform()->position();
  ASSERT_TRUE(gm->Spawn(chicken.get(), {at.x, 0, at.z}, Engine::Quaternion::identity()));
  ASSERT_TRUE(w.tw.StepUntil([&] { return Hero()->Pickups()->IsOnPickup(); }, 10));
  size_t inReachOnArrival = 99;
  stage->OnChangeCurrentSection.Add(Engine::Callback<int>::Lambda(
      this, [&](int) { inReachOnArrival = Hero()->Pickups()->steppedOnPickups().size(); }));
  ASSERT_TRUE(stage->ChangeStoryPath(StageSO::PathID::Secret1, -1, Core::Stages::SectionMode::CharacterTeleportToSection));
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Secret1);
  // The transition waits for the hero to stand or walk, then teleports.
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 0; }, 60));
  EXPECT_EQ(teleports, 1);
  EXPECT_EQ(inReachOnArrival, 0u) << "the teleport empties the set of stepped-on pick-ups";
  EXPECT_EQ(stage->mainPathSectionIdx, 0);
  EXPECT_NEAR(Hero()->transform()->position().x, 86 + 1.5f, 0.5f) << "teleported into the sewers";
  w.tw.Step(2);
  EXPECT_EQ(gm->Spawner()->Enemies().size(), 2u) << "one player: the entry for two is skipped";
  KillAll();
  w.tw.Step(2);
  EXPECT_EQ(secrets.secrets, (std::vector<AchievementChecksSecrets::SecretIDs>{AchievementChecksSecrets::SecretIDs::Sewers}));
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
  EXPECT_EQ(stage->currSectionIdx, 1) << "play resumes in the main-path section after the one it left";
  EXPECT_EQ(sections, (std::vector<int>{0, 1}));
  w.tw.Step(3);
  EXPECT_LE(Hero()->transform()->position().x, 34.1f) << "the main path's bounds hold the hero again";
}

TEST_F(Stage1Run, ChangingPathWithEnemiesAliveIsRefused) {
  ASSERT_FALSE(gm->Spawner()->Enemies().empty());
  EXPECT_FALSE(stage->ChangeStoryPath(StageSO::PathID::Secret1, -1, Core::Stages::SectionMode::CharacterTeleportToSection));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("ChangeStoryPath: false"));
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
}

}  // namespace

namespace {

struct BlockCase {
  const char* name;
  void (Core::CharacterSpawner::*block)(const void*, bool);
  bool players, enemies;
};

}  // namespace

// Each block reaches the right side, a blocked hero ignores its keys, and the same owner lifts it.
TEST_F(Stage1Run, BlocksStopThePlayersTheEnemiesOrEveryone) {
  using Core::CharacterSpawner;
  const BlockCase cases[] = {{"players", &CharacterSpawner::SetBlockedPlayers, true, false},
                             {"enemies", &CharacterSpawner::SetBlockedEnemies, false, true},
                             {"everyone", &CharacterSpawner::SetBlockedAllCharacters, true, true}};
  CharacterSpawner* spawner = gm->Spawner();
  ASSERT_FALSE(spawner->Enemies().empty());
  // The enemies' trees walk them toward the hero, and a walk is a block of its own: only the spawner's are looked at.
  for (auto* e : spawner->Enemies()) ASSERT_TRUE(StopThinking(e));
  auto heroBlocked = [&] { return Hero()->MyController()->ControllerBlocked(); };
  auto enemiesBlocked = [&] {
    const auto enemies = spawner->Enemies();
    return std::all_of(enemies.begin(), enemies.end(), [](auto* e) { return e->MyController()->ControllerBlocked(); });
  };
  auto anyEnemyBlocked = [&] {
    const auto enemies = spawner->Enemies();
    return std::any_of(enemies.begin(), enemies.end(), [](auto* e) { return e->MyController()->ControllerBlocked(); });
  };
  const int owner = 0;
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    (spawner->*c.block)(&owner, true);
    EXPECT_EQ(heroBlocked(), c.players);
    EXPECT_EQ(c.enemies ? enemiesBlocked() : anyEnemyBlocked(), c.enemies);
    if (c.players) {
      const float x = Hero()->transform()->position().x;
      Press("rightArrow");
      w.tw.Step(20);
      Release("rightArrow");
      EXPECT_NEAR(Hero()->transform()->position().x, x, 0.01f) << "a blocked hero stands";
    }
    (spawner->*c.block)(&owner, false);
    EXPECT_FALSE(heroBlocked());
    EXPECT_FALSE(anyEnemyBlocked());
  }
  // Lifting every player block leaves the enemies' blocks alone.
  const int other = 1;
  spawner->SetBlockedAllCharacters(&owner, true);
  spawner->SetBlockedPlayers(&other, true);
  spawner->RemovePlayersAllBlocks();
  EXPECT_FALSE(heroBlocked());
  EXPECT_TRUE(enemiesBlocked());
  spawner->SetBlockedEnemies(&owner, false);
  EXPECT_FALSE(anyEnemyBlocked());
}

// A unit changing team moves between the spawner's rosters; a cleared table fills again.
TEST_F(Stage1Run, TeamChangesMoveTheUnitBetweenRosters) {
  Core::CharacterSpawner* spawner = gm->Spawner();
  Core::Character::Unit* hero = Hero();
  Core::Character::Unit* enemy = spawner->Enemies().at(0);
  auto in = [&](int team, Core::Character::Unit* u) {
    auto it = spawner->Teams().find(team);
    return it != spawner->Teams().end() && it->second && it->second->Contains(u);
  };
  ASSERT_TRUE(in(1, hero));
  ASSERT_TRUE(in(2, enemy));
  const struct {
    bool clearFirst;
    bool hero;
    int to;
  } steps[] = {{false, true, 2}, {false, false, 3}, {false, true, 1}, {true, false, 2}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.hero ? "hero" : "enemy") << " to " << s.to << (s.clearFirst ? " after a clear" : ""));
    if (s.clearFirst) {
      spawner->ClearTeams();
      EXPECT_TRUE(spawner->Teams().empty());
    }
    Core::Character::Unit* u = s.hero ? hero : enemy;
    const int from = u->MyTeam()->value;
    u->MyTeam()->ChangeTeam(s.to);
    EXPECT_TRUE(in(s.to, u));
    EXPECT_FALSE(in(from, u));
  }
  EXPECT_FALSE(in(1, hero)) << "the cleared table forgot the hero";
}

// The stage enters its first section while it starts, before any camera move asks for it.
TEST(Stage1Start, TheFirstSectionIsEnteredAtStartUp) {
  StageWorld w;
  ASSERT_TRUE(w.LoadStage("Stage1"));
  Stage* stage = w.world().FindObjectOfType<Stage>();
  ASSERT_TRUE(stage);
  std::vector<int> sections;
  stage->OnChangeCurrentSection.Add(Engine::Callback<int>::Lambda(&sections, [&](int s) { sections.push_back(s); }));
  auto* gm = w.world().FindObjectOfType<GameManager>();
  ASSERT_TRUE(gm);
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->IsPrepared(); }, 120));
  w.tw.Step(10);
  EXPECT_EQ(sections, std::vector<int>{0});
  EXPECT_EQ(stage->currSectionIdx, 0);
}
