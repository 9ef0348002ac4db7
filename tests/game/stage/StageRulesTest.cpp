// The runner's and the spawner's rules on small stages made from the real characters: one
// floor, its navigation mesh, the stage runner with the small game manager, and no hero unless
// a case asks for one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/input/ScriptedInput.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/testing/PhysicsScenes.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Unit.h"
#include "game/core/pools/PoolManager.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/stage/CharacterReference.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/GameBound.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerJoinStandIn.h"
#include "game/stage/Pathfinding.h"
#include "game/stage/Stage.h"
#include "tests/game/stage/StageFixtures.h"

using Core::Stages::EnemySpawn;
using Core::Stages::EnemySpawnGroup;
using Core::Stages::GroupEnableEvent;
using Core::GameBound;
using Core::GameManager;
using Core::Stages::SectionEnableEvent;
using Core::Stages::Stage;
using Core::Stages::StageSectionSO;
using Core::Stages::StageSO;
using namespace StageTesting;

namespace {

struct SmallStage : ::testing::Test {
  StageWorld w;
  std::shared_ptr<Core::Character::CharacterSO> zombie, brute, vava;
  std::shared_ptr<StageSO> data = std::make_shared<StageSO>();
  Stage* stage = nullptr;
  GameManager* gm = nullptr;

  void SetUp() override {
    auto& db = Engine::AssetDatabase::Of(w.world());
    zombie = db.Load<Core::Character::CharacterSO>("characters/enemies/Zombie/Zombie.json");
    brute = db.Load<Core::Character::CharacterSO>("characters/enemies/Brute/Brute.json");
    vava = db.Load<Core::Character::CharacterSO>("characters/heroes/Vava/Vava.json");
    ASSERT_TRUE(zombie && brute && vava);
    w.world().SetActiveScene(w.world().CreateScene("Rules", 5));
    Engine::Testing::MakeFloor(w.world(), {30, 0, 2}, {80, 8});
    Engine::GameObject* nav = w.tw.Create("Navigation");
    nav->AddComponent<Engine::NavMeshSurface>()->settings.layerMask = 1 << 8;
    nav->AddComponent<Core::Pathfinding>();
  }
  static EnemySpawn Entry(std::shared_ptr<Core::Character::CharacterSO> c, Engine::Vector3 at, int minPlayers = 1) {
    EnemySpawn e;
    e.enemy = std::move(c);
    e.spawnPoint = at;
    e.minNumberOfPlayers = minPlayers;
    return e;
  }
  static EnemySpawnGroup Group(GroupEnableEvent ev, std::vector<EnemySpawn> entries, float xPos = 0, float delay = 0) {
    EnemySpawnGroup g;
    g.enemiesEnableEvent = ev;
    g.enemySpawn = std::move(entries);
    g.xPos = xPos;
    g.delay = delay;
    return g;
  }
  std::shared_ptr<StageSectionSO> Section(float left, float right, std::vector<EnemySpawnGroup> groups,
                                          SectionEnableEvent ev = SectionEnableEvent::ReachedBoundAndEnemiesKilled) {
    auto s = std::make_shared<StageSectionSO>();
    s->leftBoundAndRot = {left, 0, 0};
    s->rightBoundAndRot = {right, 0};
    s->sectionEnableEvent = ev;
    s->enemySpawnsGroup = std::move(groups);
    return s;
  }
  /// The stage object with `heroes`, awake and prepared.
  void Play(std::vector<std::shared_ptr<StageSectionSO>> sections, int heroes = 0,
            std::vector<std::shared_ptr<StageSectionSO>> secretPath = {}) {
    data->paths = {StageSO::StoryPath{std::move(sections), StageSO::PathID::Main}};
    if (!secretPath.empty()) data->paths.push_back(StageSO::StoryPath{std::move(secretPath), StageSO::PathID::Secret1});
    data->stageBoundary = {0, 14};
    data->playerStartPos = {3, 0, 2};
    Engine::GameObject* go = w.tw.Create("Stage");
    go->SetActive(false);
    stage = go->AddComponent<Stage>();
    stage->stageSO = data;
    gm = go->AddComponent<GameManager>();
    gm->stage = stage;
    for (auto type : {GameBound::BoundType::Left, GameBound::BoundType::Right}) {
      auto* bound = w.tw.Create(type == GameBound::BoundType::Left ? "LeftBound" : "RightBound")->AddComponent<GameBound>();
      bound->typeOfBound = type;
      gm->bounds.emplace_back(bound);
    }
    w.tw.Create("Camera")->AddComponent<Core::CameraMovement>();
    auto* join = go->AddComponent<Core::Stages::PlayerJoinStandIn>();
    for (int i = 0; i < heroes; ++i) join->heroes.push_back(vava);
    if (heroes > 0) Engine::ScriptedInput::Of(w.world()).AddKeyboard();  // the hero's player
    go->SetActive(true);
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay; }, 60));
    w.tw.Step(1);  // the first frame of play
  }
  int Alive() const { return gm->Spawner()->NumberOfEnemiesAlive(); }
  bool RightBoundOpen() const { return !gm->Bound(GameBound::BoundType::Right)->BlocksPlayers(); }
};

TEST_F(SmallStage, PlayersSpawnInTheirSpawnOrderOffsets) {
  Play({Section(0, 20, {})});
  auto* spawner = gm->Spawner();
  Core::Stages::CharacterReference::Ensure(*vava)->SetLayer(Core::CharacterSpawner::EnemyLayer);
  const std::vector<Engine::Vector3> offsets = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1.5f}, {-2, 0, 1.5f}};
  for (const auto& expected : offsets) {
    ASSERT_TRUE(spawner->SpawnPlayer(vava, {10, 0, 1}, nullptr, Core::Character::SpawnVariants::Default, false));
    const Engine::Vector3 at = spawner->Players().back()->transform()->position();
    EXPECT_NEAR(at.x, 10 + expected.x, 0.2f);
    EXPECT_NEAR(at.z, 1 + expected.z, 0.2f);
  }
  EXPECT_EQ(spawner->Players().size(), 4u);
  EXPECT_EQ(spawner->Players().front()->gameObject()->layer(), Core::CharacterSpawner::PlayerLayer);
  EXPECT_EQ(spawner->Teams().at(1)->Count(), 4u);
  EXPECT_NE(spawner->ToString().find("1  Vava"), std::string::npos);
}

TEST_F(SmallStage, APlayersCopyOfAThinkingCharacterHasItsTreeOff) {
  Play({Section(0, 20, {})});
  // The zombie built from the template that thinks with a tree and its controller.
  auto& db = Engine::AssetDatabase::Of(w.world());
  auto tpl = db.Load<Core::Character::CharacterTemplate>("tests/ai/LookoutZombie.template.json");
  ASSERT_TRUE(tpl && tpl->character == zombie);
  Core::Character::Unit* ref = tpl->Instantiate(w.world(), {}, 0, zombie->name());
  ASSERT_TRUE(ref);
  ref->gameObject()->SetActive(false);
  w.world().MoveGameObjectToScene(ref->gameObject(), db.TemplateStore());
  zombie->reference = ref->gameObject();
  auto* spawner = gm->Spawner();
  ASSERT_TRUE(spawner->SpawnPlayer(zombie, {10, 0, 1}, nullptr, Core::Character::SpawnVariants::Default, false));
  Engine::GameObject* copy = spawner->Players().back()->gameObject();
  EXPECT_FALSE(copy->GetComponent<Core::AI::BehaviourTreeAIController>()) << "a player's copy has no AI controller";
  auto* tree = copy->GetComponent<Engine::BT::BehaviorTree>();
  ASSERT_TRUE(tree) << "the template carries one";
  EXPECT_FALSE(tree->IsEnabled());
  w.tw.Step(2);
  Engine::BT::BehaviorManager::Of(w.world()).Tick();
  EXPECT_FALSE(tree->IsLoaded()) << "never ticked";
}

TEST_F(SmallStage, AnOffMeshRespawnKeepsTheAskedPointInsteadOfTheOrigin) {
  Play({Section(0, 20, {})}, 1);
  Core::Character::Unit* hero = gm->Slots()[0]->Unit();
  ASSERT_TRUE(hero);
  gm->Spawner()->RespawnPlayer(hero, {40, 0, 40});  // far off the floor
  const Engine::Vector3 at = hero->transform()->position();
  EXPECT_NEAR(at.x, 40, 0.2f) << "not the zero vector";
  EXPECT_NEAR(at.z, 40, 0.2f);
}

TEST_F(SmallStage, ADelayedGroupCountsAsAliveFromItsStart) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled,
                              {Entry(zombie, {5, 0, 1}), Entry(zombie, {6, 0, 2}), Entry(brute, {7, 0, 3}),
                               Entry(zombie, {8, 0, 1})},
                              0, 2)})},
       1);
  EXPECT_EQ(stage->currGrpIdx, 0);
  EXPECT_EQ(Alive(), 4) << "waiting out its delay, the group already counts";
  EXPECT_TRUE(gm->Spawner()->Enemies().empty());
  w.tw.StepSeconds(2.1);
  EXPECT_EQ(gm->Spawner()->Enemies().size(), 4u);
  EXPECT_EQ(Alive(), 4);
  EXPECT_EQ(Core::PoolManager::Instance()->GetSize(zombie.get()), 3);
}

TEST_F(SmallStage, AGroupNeedingMorePlayersSkipsTheRestOfItsSection) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1})}),
                        Group(GroupEnableEvent::EnemiesKilled, {Entry(brute, {6, 0, 1}, 2), Entry(zombie, {7, 0, 1}, 2)}),
                        Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {8, 0, 1})})}),
        Section(18, 40, {})},
       1);
  ASSERT_EQ(gm->Spawner()->Enemies().size(), 1u);
  gm->Spawner()->Enemies().front()->QuickStartDying();
  EXPECT_FALSE(stage->NextSectionGroup()) << "one player: the two-player group reads as none";
  EXPECT_EQ(stage->currGrpIdx, 0) << "and the group after it never starts";
  EXPECT_TRUE(RightBoundOpen()) << "the section is done";
}

TEST_F(SmallStage, AnEnemiesKilledGroupIgnoresTheCamerasX) {
  Play({Section(0, 20, {Group(GroupEnableEvent::ReachedXPos, {Entry(zombie, {5, 0, 1})}, -100),
                        Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {6, 0, 1})})})},
       1);
  EXPECT_EQ(stage->currGrpIdx, 0) << "the x group starts as the camera is past its x";
  stage->TryToChangeGroup(nullptr, GroupEnableEvent::ReachedXPos, 0);
  EXPECT_EQ(stage->currGrpIdx, 0) << "the next group waits for kills, not for x";
}

TEST_F(SmallStage, ASectionWithoutGroupsIsDoneAtTheFirstTryAndOpensOnlyByItsOwnEvent) {
  Play({Section(0, 20, {}), Section(18, 40, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {25, 0, 1})})})}, 1);
  EXPECT_EQ(stage->currSectionIdx, 0);
  EXPECT_TRUE(RightBoundOpen()) << "no groups: done at the first try with nobody alive";
  EXPECT_FALSE(stage->TryToChangeSection(nullptr, SectionEnableEvent::EnemiesKilled, 0));
  EXPECT_EQ(stage->currSectionIdx, 0) << "the next section opens by reaching the bound, not by kills";
  EXPECT_TRUE(stage->TryToChangeSection([&](float t) { gm->ChangeSection(t); },
                                        SectionEnableEvent::ReachedBoundAndEnemiesKilled, 0));
  EXPECT_EQ(stage->currSectionIdx, 1);
  EXPECT_EQ(gm->Bound(GameBound::BoundType::Left)->X(), 18);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Core: change section to 1"));
}

TEST_F(SmallStage, AnEnemiesKilledSectionIsEnteredOnTheLastKill) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1}), Entry(zombie, {6, 0, 2})})}),
        Section(18, 40, {Group(GroupEnableEvent::EnemiesKilled, {Entry(brute, {25, 0, 1})})},
                SectionEnableEvent::EnemiesKilled)},
       1);
  auto enemies = gm->Spawner()->Enemies();
  ASSERT_EQ(enemies.size(), 2u);
  enemies[0]->QuickStartDying();
  EXPECT_EQ(stage->currSectionIdx, 0) << "one is still alive";
  enemies[1]->QuickStartDying();
  EXPECT_EQ(stage->currSectionIdx, 1);
  ASSERT_EQ(gm->Spawner()->Enemies().size(), 1u);
  EXPECT_EQ(gm->Spawner()->Enemies().front()->GetCharacterSO(), brute);
}

TEST_F(SmallStage, ASpawnBeforeSectionGroupWaitsHiddenAndIsRevealedWhenItBecomesCurrent) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1})})}),
        Section(18, 40, {Group(GroupEnableEvent::SpawnBeforeSection, {Entry(zombie, {30, 0, 1}), Entry(zombie, {31, 0, 2})},
                               25, 1)})},
       1);
  gm->Spawner()->Enemies().front()->QuickStartDying();
  EXPECT_EQ(Alive(), 0) << "the next section's pre-spawn, still waiting out its delay, is not alive in this one";
  w.tw.StepSeconds(1.1);
  EXPECT_EQ(gm->Spawner()->HiddenEnemies().size(), 2u);
  EXPECT_EQ(Alive(), 0) << "hidden enemies are not alive";
  EXPECT_TRUE(gm->Spawner()->HiddenEnemies().front()->IsImmune());
  // The hero crosses the open bound into the next section (once the clear section's transition
  // has had its two seconds), then past the group's x.
  Core::Character::Unit* hero = gm->Slots()[0]->Unit();
  hero->TeleportNow({21.5f, 0, 2});
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 1; }, 180));
  hero->TeleportNow({26, 0, 2});
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currGrpIdx == 0; }, 30));
  w.tw.StepSeconds(1.1);
  EXPECT_TRUE(gm->Spawner()->HiddenEnemies().empty());
  EXPECT_EQ(Alive(), 2) << "the revealed enemies are the live count";
  EXPECT_FALSE(gm->Spawner()->Enemies().front()->IsImmune());
}

// A delayed pre-spawn ahead of a section opened by the last kill: the section opens at once,
// and the group comes out of hiding when the camera passes its x.
TEST_F(SmallStage, ADelayedPreSpawnNeverStallsASectionOpenedByTheLastKill) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1})})}),
        Section(18, 40, {Group(GroupEnableEvent::SpawnBeforeSection, {Entry(zombie, {30, 0, 1}), Entry(zombie, {31, 0, 2})},
                               20, 1)},
                SectionEnableEvent::EnemiesKilled)},
       1);
  gm->Spawner()->Enemies().front()->QuickStartDying();
  EXPECT_EQ(stage->currSectionIdx, 1) << "entered on the kill";
  gm->Slots()[0]->Unit()->TeleportNow({22, 0, 2});
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currGrpIdx == 0; }, 60));
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Spawner()->Enemies().size() == 2; }, 120)) << "out of hiding";
  EXPECT_TRUE(gm->Spawner()->HiddenEnemies().empty());
}

// Back from a secret path into a main-path section whose next one opens on a clear stage: that
// section is entered at once, and no transition follows that would carry the players past it.
TEST_F(SmallStage, BackFromASecretPathASectionOpenedByKillsIsEnteredAtOnceWithNoTransition) {
  auto secret = Section(60, 80, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {65, 0, 1})})});
  secret->sectionEnableEvent = SectionEnableEvent::Inaccessible;
  data->paths.clear();
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1})})}),
        Section(18, 40, {Group(GroupEnableEvent::ReachedXPos, {Entry(brute, {30, 0, 1})}, 100)},
                SectionEnableEvent::EnemiesKilled),
        Section(38, 60, {})},
       1, {secret});
  // The bag event holds the groups: section 0 is clear, and still current.
  gm->preventChangingSection = true;
  gm->Spawner()->Enemies().front()->QuickStartDying();
  gm->preventChangingSection = false;
  ASSERT_EQ(stage->currSectionIdx, 0);
  ASSERT_TRUE(stage->ChangeStoryPath(StageSO::PathID::Secret1, -1, Core::Stages::SectionMode::CharacterTeleportToSection));
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 0 && !gm->Spawner()->Enemies().empty(); }, 120));
  gm->Spawner()->Enemies().front()->QuickStartDying();
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
  EXPECT_EQ(stage->currSectionIdx, 1) << "entered at once by the kills";
  w.tw.StepSeconds(3);
  EXPECT_EQ(stage->currSectionIdx, 1) << "no transition on to the section after it";
}

TEST_F(SmallStage, PoolsGoWhenTheStageEntersTheSectionAfterTheirLast) {
  auto first = Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(brute, {5, 0, 1})})});
  auto second = Section(18, 40, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {25, 0, 1})})},
                        SectionEnableEvent::EnemiesKilled);
  second->SetPoolDecommisionDelay(0.5f);
  Play({first, second}, 1);
  ASSERT_TRUE(Core::PoolManager::Instance()->PoolExists(brute.get()));
  gm->Spawner()->Enemies().front()->QuickStartDying();
  ASSERT_EQ(stage->currSectionIdx, 1);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Automatic decommission of pool for Brute"));
  EXPECT_FALSE(Core::PoolManager::Instance()->PoolExists(brute.get()));
  EXPECT_TRUE(Core::PoolManager::Instance()->PoolExists(zombie.get()));
}

TEST_F(SmallStage, EnteringASectionStreamsItsAndItsNeighboursAnimators) {
  Play({Section(0, 20, {Group(GroupEnableEvent::ReachedXPos, {Entry(zombie, {5, 0, 1})}, 100)}),
        Section(18, 40, {Group(GroupEnableEvent::EnemiesKilled, {Entry(brute, {25, 0, 1})})})});
  auto* animators = Core::AnimatorManager::Instance();
  ASSERT_TRUE(animators);
  EXPECT_EQ(animators->_animatorsHandles.count(zombie->UsedAnimator), 1u);
  EXPECT_EQ(animators->_animatorsHandles.count(brute->UsedAnimator), 1u) << "section 1 is section 0's neighbour";
}

}  // namespace

namespace {

TEST_F(SmallStage, ABossShowsItsBarUnlessItsEntryOrItsSectionSaysOtherwise) {
  // A boss made from the zombie's template and data, with a boss playstyle.
  auto boss = std::make_shared<Core::Character::CharacterSO>(*zombie);
  auto playstyle = std::make_shared<Core::Character::BossCharacterPlaystyleSO>();
  playstyle->myStats.hp = 300;
  boss->playstyle = playstyle;
  boss->reference = Core::Stages::CharacterReference::Ensure(*zombie);
  struct Case {
    bool ignoreBar;
    Core::Stages::IntroType intro;
    int bars;
  };
  const Case cases[] = {{false, Core::Stages::IntroType::None, 1},
                        {true, Core::Stages::IntroType::None, 0},
                        {false, Core::Stages::IntroType::Doctor, 0}};
  auto section = Section(0, 20, {});
  Play({section}, 1);
  int bars = 0;
  gm->Spawner()->OnBossSpawn().Add(
      Engine::Callback<Core::Character::EnemyCharacterStats*>::Lambda(this, [&](Core::Character::EnemyCharacterStats*) { ++bars; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.intro));
    bars = 0;
    section->characterIntro = c.intro;
    EnemySpawn entry = Entry(boss, {8, 0, 2});
    entry.ignoreBossHpBar = c.ignoreBar;
    gm->StartRoutine(gm->Spawner()->SpawnEnemies(Group(GroupEnableEvent::EnemiesKilled, {entry}), 0, nullptr, nullptr));
    EXPECT_EQ(bars, c.bars);
  }
  EXPECT_EQ(gm->Spawner()->Enemies().size(), 3u);
}

}  // namespace
