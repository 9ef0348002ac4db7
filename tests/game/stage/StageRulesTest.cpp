// The runner's and the spawner's rules on small stages made from the real characters: one
// floor, its navigation mesh, the stage runner with the small game manager, and no hero unless
// a case asks for one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/input/ScriptedInput.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Image.h"
#include "game/ui/CharacterIndicator.h"
#include "game/ui/WidgetHelpers.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/Controller.h"
#include "game/character/InputController.h"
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

// Fixture whose SetUp makes the characters, the floor and the navigation mesh but no stage: a test
// first adjusts `start`, `dialogue` or `data`, then calls Play with its sections, and only then
// are `stage` and `gm` usable. Both are plain pointers to components of the "Stage" object that
// Play creates.
struct SmallStage : ::testing::Test {
  StageWorld w;
  std::shared_ptr<Core::Character::CharacterSO> zombie, brute, vava;
  // Play overwrites the paths, the boundary and the start position in this object, so a test that
  // sets those fields itself beforehand loses them. Other fields set before Play, such as
  // instantPlayerSpawn, stay as they are and are seen by the stage when it wakes.
  std::shared_ptr<StageSO> data = std::make_shared<StageSO>();
  Stage* stage = nullptr;
  GameManager* gm = nullptr;
  /// The stage data's start point, and the scene's dialogue manager, if any.
  Engine::Vector3 start{3, 0, 2};
  // Has to be set before Play, which hands it to the game manager while the stage object is still
  // inactive. Left null, the game manager's own pointer is not touched.
  Engine::Component* dialogue = nullptr;

  void SetUp() override {
    auto& db = Engine::AssetDatabase::Of(w.world());
    zombie = db.Load<Core::Character::CharacterSO>("characters/enemies/Zombie/Zombie.json");
    brute = db.Load<Core::Character::CharacterSO>("characters/enemies/Brute/Brute.json");
    vava = db.Load<Core::Character::CharacterSO>("characters/heroes/Vava/Vava.json");
    // A fatal failure in SetUp makes the test framework skip the test body, so no case runs on
    // with a null character.
    ASSERT_TRUE(zombie && brute && vava);
    w.world().SetActiveScene(w.world().CreateScene("Rules", 5));
    // Centre and size: the floor reaches from x -10 to 70 and from z -2 to 6. Cases that put
    // players at a negative depth beyond -2 lay a second floor in front of it.
    Engine::Testing::MakeFloor(w.world(), {30, 0, 2}, {80, 8});
    Engine::GameObject* nav = w.tw.Create("Navigation");
    // A mask with just bit 8 set: the surface takes its geometry from layer 8, so ground for this
    // mesh has to be on that layer.
    nav->AddComponent<Engine::NavMeshSurface>()->settings.layerMask = 1 << 8;
    nav->AddComponent<Core::Pathfinding>();
  }
  // With the default of one player an entry counts in a single-hero case. Passing 2 makes an entry
  // that a lone hero does not bring out.
  static EnemySpawn Entry(std::shared_ptr<Core::Character::CharacterSO> c, Engine::Vector3 at, int minPlayers = 1) {
    EnemySpawn e;
    e.enemy = std::move(c);
    e.spawnPoint = at;
    e.minNumberOfPlayers = minPlayers;
    return e;
  }
  // `xPos` matters to groups that wait for the camera, and `delay` is in seconds. Cases use the x
  // to steer a group: -100 is already passed when play starts, so the group begins at once, while
  // 100 lies beyond the sections' right edges, so the group stays unstarted and out of the way.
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
    // The section is returned as the same shared object the stage will hold, so a test can keep
    // its pointer and change a field later. Sections of one path overlap by 2 in most cases, for
    // example 0 to 20 followed by 18 to 40.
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
    // Order matters in Play: the data is filled first, then the stage object is assembled while
    // inactive, then it is activated and stepped until play begins. The main path replaces
    // whatever `data->paths` held before.
    data->paths = {StageSO::StoryPath{std::move(sections), StageSO::PathID::Main}};
    if (!secretPath.empty()) data->paths.push_back(StageSO::StoryPath{std::move(secretPath), StageSO::PathID::Secret1});
    data->stageBoundary = {0, 14};
    data->playerStartPos = start;
    Engine::GameObject* go = w.tw.Create("Stage");
    // Switched off before its components are added, so that none of them wakes while the stage
    // data, the bounds, the dialogue manager or the list of joining heroes is still missing. The
    // SetActive(true) below wakes them together, fully wired.
    go->SetActive(false);
    stage = go->AddComponent<Stage>();
    stage->stageSO = data;
    gm = go->AddComponent<GameManager>();
    gm->stage = stage;
    // Each bound gets its type before the game manager wakes; Alive-style helpers and the tests
    // later fetch them back by that type through `gm->Bound`.
    for (auto type : {GameBound::BoundType::Left, GameBound::BoundType::Right}) {
      auto* bound = w.tw.Create(type == GameBound::BoundType::Left ? "LeftBound" : "RightBound")->AddComponent<GameBound>();
      bound->typeOfBound = type;
      gm->bounds.emplace_back(bound);
    }
    w.tw.Create("Camera")->AddComponent<Core::CameraMovement>();
    if (dialogue) gm->dialogueManager = dialogue;
    auto* join = go->AddComponent<Core::Stages::PlayerJoinStandIn>();
    for (int i = 0; i < heroes; ++i) join->heroes.push_back(vava);
    // The devices decide how a test drives its heroes: one hero gets a keyboard, two or more get a
    // gamepad apiece, and with no heroes no device is added. Tests that cast `devices().at(0)` to
    // a keyboard or a gamepad rely on this choice.
    if (heroes == 1) Engine::ScriptedInput::Of(w.world()).AddKeyboard();  // the hero's player
    for (int i = 0; heroes > 1 && i < heroes; ++i) Engine::ScriptedInput::Of(w.world()).AddGamepad();
    go->SetActive(true);
    // Gives the stage up to 60 steps to reach play. A failed assertion here leaves Play but not
    // the test that called it, so the failures that follow in the test are consequences of this
    // one.
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay; }, 60));
    w.tw.Step(1);  // the first frame of play
  }
  // The spawner's own count, which is not the length of Enemies(): a current group still waiting
  // out its delay is already in it, while enemies spawned ahead and kept hidden are not.
  int Alive() const { return gm->Spawner()->NumberOfEnemiesAlive(); }
  // Used by the tests as the visible sign that a section is done: the right bound stops blocking
  // players once nothing is left to fight.
  bool RightBoundOpen() const { return !gm->Bound(GameBound::BoundType::Right)->BlocksPlayers(); }
};

// Played without heroes, so that the four spawns below are the first ones and the offsets start
// from the beginning of their order. For the point (10, 0, 1) the fourth player is expected at x 8
// and z 2.5, while the first two share the point itself.
TEST_F(SmallStage, PlayersSpawnInTheirSpawnOrderOffsets) {
  Play({Section(0, 20, {})});
  auto* spawner = gm->Spawner();
  // The template is put on the enemy layer on purpose. A copy would inherit that layer, so the
  // player layer expected further down shows that the spawner sets it itself.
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
  // Switched off and moved to the template store so that it serves as a pattern to copy from and
  // does not act in the running scene. Setting `zombie->reference` to it before the spawn is what
  // gives the player's copy a behaviour tree.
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
  // The behaviour manager is ticked by hand on top of the two frames, so that the tree had its
  // chance to load. That it is still unloaded then comes from its being disabled, not from a
  // missing tick.
  Engine::BT::BehaviorManager::Of(w.world()).Tick();
  EXPECT_FALSE(tree->IsLoaded()) << "never ticked";
}

TEST_F(SmallStage, AnOffMeshRespawnKeepsTheAskedPointInsteadOfTheOrigin) {
  Play({Section(0, 20, {})}, 1);
  Core::Character::Unit* hero = gm->Slots()[0]->Unit();
  ASSERT_TRUE(hero);
  // The x of 40 is over the floor but the z of 40 is far past its edge at 6, so there is no mesh
  // near the point. Both values are well away from 0, so falling back to the origin would fail
  // either check.
  gm->Spawner()->RespawnPlayer(hero, {40, 0, 40});  // far off the floor
  const Engine::Vector3 at = hero->transform()->position();
  EXPECT_NEAR(at.x, 40, 0.2f) << "not the zero vector";
  EXPECT_NEAR(at.z, 40, 0.2f);
}

TEST_F(SmallStage, ADelayedGroupCountsAsAliveFromItsStart) {
  // Four entries with a delay of 2 s. Counting them at once keeps the section from looking cleared
  // during the wait, when Enemies() is still empty. Three of the four are zombies, hence the
  // zombie pool of 3 at the end; the brute does not count towards it.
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
  // The death is handled inside this call: the tests read the group, the section and the bounds
  // right after it without stepping a frame.
  gm->Spawner()->Enemies().front()->QuickStartDying();
  // The second group's entries ask for two players and one is present, so the search for a next
  // group ends there. It does not go on to the third group, although that one would suit a single
  // player, and the index therefore stays at 0.
  EXPECT_FALSE(stage->NextSectionGroup()) << "one player: the two-player group reads as none";
  EXPECT_EQ(stage->currGrpIdx, 0) << "and the group after it never starts";
  EXPECT_TRUE(RightBoundOpen()) << "the section is done";
}

TEST_F(SmallStage, AnEnemiesKilledGroupIgnoresTheCamerasX) {
  Play({Section(0, 20, {Group(GroupEnableEvent::ReachedXPos, {Entry(zombie, {5, 0, 1})}, -100),
                        Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {6, 0, 1})})})},
       1);
  EXPECT_EQ(stage->currGrpIdx, 0) << "the x group starts as the camera is past its x";
  // Asks for a change on the camera's x while the waiting group is of the EnemiesKilled kind. The
  // events do not match, so the call has to leave the index alone; the first group's zombie is
  // alive too, so kills cannot have started it either.
  stage->TryToChangeGroup(nullptr, GroupEnableEvent::ReachedXPos, 0);
  EXPECT_EQ(stage->currGrpIdx, 0) << "the next group waits for kills, not for x";
}

TEST_F(SmallStage, ASectionWithoutGroupsIsDoneAtTheFirstTryAndOpensOnlyByItsOwnEvent) {
  Play({Section(0, 20, {}), Section(18, 40, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {25, 0, 1})})})}, 1);
  EXPECT_EQ(stage->currSectionIdx, 0);
  EXPECT_TRUE(RightBoundOpen()) << "no groups: done at the first try with nobody alive";
  // The same question is put twice with nobody alive, and only the event differs. Section 1 was
  // built with the default event, so a change by kills is refused and the callback is not needed,
  // which is why null is passed.
  EXPECT_FALSE(stage->TryToChangeSection(nullptr, SectionEnableEvent::EnemiesKilled, 0));
  EXPECT_EQ(stage->currSectionIdx, 0) << "the next section opens by reaching the bound, not by kills";
  // With the matching event the change goes through, and the lambda passes the value it receives
  // on to the game manager. That step moves the bounds as well as the index: the left bound goes
  // to 18, the left edge of section 1.
  EXPECT_TRUE(stage->TryToChangeSection([&](float t) { gm->ChangeSection(t); },
                                        SectionEnableEvent::ReachedBoundAndEnemiesKilled, 0));
  EXPECT_EQ(stage->currSectionIdx, 1);
  EXPECT_EQ(gm->Bound(GameBound::BoundType::Left)->X(), 18);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Core: change section to 1"));
}

// Clearing a section lets the camera run on to the next section's right edge, unless the players
// are brought in with the camera held or by a teleport.
struct CameraAtCompletion : SmallStage, ::testing::WithParamInterface<std::pair<Core::Stages::SectionMode, bool>> {};

TEST_P(CameraAtCompletion, WidensToTheNextSectionsRightEdgeUnlessItsEntryHoldsTheCameraOrTeleports) {
  const auto [mode, widens] = GetParam();
  auto next = Section(18, 60, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {25, 0, 1})})});
  // Set before Play, through the pointer the stage will share. The mode belongs to the section
  // being entered, yet it decides what the camera does when the section before it is cleared.
  next->sectionMode = mode;
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1})})}), next}, 1);
  auto* cam = Engine::ServiceRegistry::Find<Core::ICameraManager>(nullptr);
  ASSERT_TRUE(cam);
  const Engine::Vector2 before = cam->Bounds();
  gm->Spawner()->Enemies().front()->QuickStartDying();
  ASSERT_TRUE(RightBoundOpen()) << "the section is done";
  // Bounds() holds the left edge in x and the right edge in y. Clearing a section must leave the
  // left edge where it is; the right edge goes to 60, the next section's, in the walking case and
  // stays put in the other two.
  EXPECT_EQ(cam->Bounds().x, before.x);
  EXPECT_EQ(cam->Bounds().y, widens ? 60 : before.y);
}

INSTANTIATE_TEST_SUITE_P(NextEntry, CameraAtCompletion,
                         ::testing::Values(std::pair{Core::Stages::SectionMode::CharacterWalkToSection, true},
                                           std::pair{Core::Stages::SectionMode::CharacterWalkWithCameraLock, false},
                                           std::pair{Core::Stages::SectionMode::CharacterTeleportToSection, false}));

// A group without enemies never holds its section: the group after it starts on the same kill,
// and only groups with enemies are announced.
TEST_F(SmallStage, AnEmptyGroupIsPassedOnTheKillThatEndsTheGroupBeforeIt) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1})}),
                        Group(GroupEnableEvent::EnemiesKilled, {}),
                        Group(GroupEnableEvent::EnemiesKilled, {Entry(brute, {8, 0, 1})})}),
        Section(18, 40, {})},
       1);
  std::vector<int> announced;
  // Subscribed after Play, so the start of group 0 is not recorded. Each call notes the index at
  // that moment: the kill takes it from 0 to 2, and a list of just {2} shows that passing over
  // group 1 raised no call of its own.
  gm->SubscribeOnGroupChanged(Engine::Callback<>::Lambda(this, [&] { announced.push_back(stage->currGrpIdx); }));
  ASSERT_EQ(gm->Spawner()->Enemies().size(), 1u);
  gm->Spawner()->Enemies().front()->QuickStartDying();
  EXPECT_EQ(stage->currGrpIdx, 2);
  EXPECT_EQ(announced, (std::vector<int>{2}));
  EXPECT_FALSE(RightBoundOpen()) << "the last group still stands";
  // Waits for the brute to be on the field as well as counted, since the count can run ahead of
  // the spawn. Only then is the front of the list certain to be the new enemy.
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Spawner()->Enemies().size() == 1 && Alive() == 1; }, 60));
  EXPECT_EQ(gm->Spawner()->Enemies().front()->GetCharacterSO(), brute);
}

TEST_F(SmallStage, AnEnemiesKilledSectionIsEnteredOnTheLastKill) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {5, 0, 1}), Entry(zombie, {6, 0, 2})})}),
        Section(18, 40, {Group(GroupEnableEvent::EnemiesKilled, {Entry(brute, {25, 0, 1})})},
                SectionEnableEvent::EnemiesKilled)},
       1);
  // A copy of the list, taken on purpose: a dying enemy leaves the spawner's own list, so indexing
  // into that one after the first kill would reach the wrong unit or none.
  auto enemies = gm->Spawner()->Enemies();
  ASSERT_EQ(enemies.size(), 2u);
  enemies[0]->QuickStartDying();
  EXPECT_EQ(stage->currSectionIdx, 0) << "one is still alive";
  enemies[1]->QuickStartDying();
  // The second section's event is EnemiesKilled, so no hero has to walk to the bound. The last
  // kill enters it and starts its first group in the same call, and the brute is there without a
  // frame being stepped.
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
  // This differs from a delayed group of the current section, which counts from its start. If a
  // group spawned ahead counted here, the cleared section would seem to have enemies left and its
  // bound would not open.
  EXPECT_EQ(Alive(), 0) << "the next section's pre-spawn, still waiting out its delay, is not alive in this one";
  w.tw.StepSeconds(1.1);
  EXPECT_EQ(gm->Spawner()->HiddenEnemies().size(), 2u);
  EXPECT_EQ(Alive(), 0) << "hidden enemies are not alive";
  EXPECT_TRUE(gm->Spawner()->HiddenEnemies().front()->IsImmune());
  // The hero crosses the open bound into the next section (once the clear section's transition
  // has had its two seconds), then past the group's x.
  Core::Character::Unit* hero = gm->Slots()[0]->Unit();
  // The x of 21.5 is past the first section's right bound at 20 but short of the group's x of 25,
  // so the section changes while the group stays hidden. The second teleport, to 26, then passes
  // the group's x.
  hero->TeleportNow({21.5f, 0, 2});
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 1; }, 180));
  hero->TeleportNow({26, 0, 2});
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currGrpIdx == 0; }, 30));
  // Longer than the group's delay of 1 s, so the checks below hold even where the delay is waited
  // out again before the reveal.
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
  // Checked right after the kill, before the group's delay of 1 s has run, so at this point its
  // enemies are not even in hiding yet. The section must not wait for them.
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
  // No bound or kill is meant to lead into this section; the test goes there by ChangeStoryPath
  // alone.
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
  // The index is 0 on both paths and so says nothing by itself. The zombie of the main path's
  // section is dead, so a non-empty enemy list is what shows that the secret section has started.
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 0 && !gm->Spawner()->Enemies().empty(); }, 120));
  gm->Spawner()->Enemies().front()->QuickStartDying();
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
  EXPECT_EQ(stage->currSectionIdx, 1) << "entered at once by the kills";
  // Three seconds outlast the two-second transition that follows a cleared section, so a wrongly
  // started one would have moved the index to 2 by now. The brute's group waits at x 100 and does
  // not interfere.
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
  // The brute appears in section 0 alone and the zombie in section 1, so entering section 1 is the
  // moment the brute's pool loses its use and the zombie's is needed. No frame is stepped before
  // the checks: the pool is already gone when the kill returns.
  gm->Spawner()->Enemies().front()->QuickStartDying();
  ASSERT_EQ(stage->currSectionIdx, 1);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Automatic decommission of pool for Brute"));
  EXPECT_FALSE(Core::PoolManager::Instance()->PoolExists(brute.get()));
  EXPECT_TRUE(Core::PoolManager::Instance()->PoolExists(zombie.get()));
}

TEST_F(SmallStage, EnteringASectionStreamsItsAndItsNeighboursAnimators) {
  // With its x at 100 the zombie's group does not start, and section 1 is not entered at all.
  // Neither animator can therefore have come in through a spawn; both handles have to come from
  // entering section 0.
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
  // One reason at a time: the plain entry shows a bar, the second is silenced by the entry's own
  // flag, the third by the section's intro type.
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
    // Changed after Play through the shared pointer, which works because the intro type is looked
    // up when the boss spawns. The count of bars is reset per case, while the bosses themselves
    // stay and add up to the three expected at the end.
    section->characterIntro = c.intro;
    EnemySpawn entry = Entry(boss, {8, 0, 2});
    entry.ignoreBossHpBar = c.ignoreBar;
    // With a delay of 0 the routine gets as far as the spawn before StartRoutine returns, so the
    // bars can be compared without stepping a frame.
    gm->StartRoutine(gm->Spawner()->SpawnEnemies(Group(GroupEnableEvent::EnemiesKilled, {entry}), 0, nullptr, nullptr));
    EXPECT_EQ(bars, c.bars);
  }
  EXPECT_EQ(gm->Spawner()->Enemies().size(), 3u);
}

// Blocking the enemies ends a boss's entrance actions, once per boss; unblocking starts them.
TEST_F(SmallStage, BlockingTheEnemiesTellsEachBossItsEntranceActionsEnd) {
  auto boss = std::make_shared<Core::Character::CharacterSO>(*zombie);
  auto playstyle = std::make_shared<Core::Character::BossCharacterPlaystyleSO>();
  playstyle->myStats.hp = 300;
  boss->playstyle = playstyle;
  boss->reference = Core::Stages::CharacterReference::Ensure(*zombie);
  Play({Section(0, 20, {})}, 1);
  auto* spawner = gm->Spawner();
  std::vector<bool> told;
  spawner->OnBossStartActions().Add(Engine::Callback<bool>::Lambda(this, [&](bool b) { told.push_back(b); }));
  Core::Character::Unit* big = spawner->SpawnEnemy(boss, {8, 0, 2}, Core::Character::SpawnVariants::Default);
  Core::Character::Unit* small = spawner->SpawnEnemy(zombie, {9, 0, 3}, Core::Character::SpawnVariants::Default);
  ASSERT_TRUE(big && small);
  const int owner = 0;
  // The address of `owner` identifies who holds the block; its value plays no part. The same
  // address has to be passed to lift the block again.
  spawner->SetBlockedEnemies(&owner, true);
  EXPECT_TRUE(big->MyController()->ControllerBlocked());
  EXPECT_TRUE(small->MyController()->ControllerBlocked());
  // False tells a boss that its entrance actions end, true that they start. The ordinary zombie is
  // blocked and freed alike but adds no entry, so the list has one value after blocking and two
  // after unblocking.
  EXPECT_EQ(told, (std::vector<bool>{false})) << "one boss, told once";
  spawner->SetBlockedEnemies(&owner, false);
  EXPECT_FALSE(small->MyController()->ControllerBlocked());
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

}  // namespace

// ---- the game manager's operations on the small stage ----------------------------------------

namespace {

// The scene's dialogue manager: the dialogue subsystem is not built, so this one records what the
// game manager hands it and raises the dialogue stages a dialogue would.
class DialogueStandIn : public Engine::Component, public Core::IDialogueManager {
 public:
  // One pair per SetDialogues call: how many sequences were handed over and which character is to
  // speak. The number of pairs is the number of calls, which is what the tests compare.
  std::vector<std::pair<size_t, std::shared_ptr<Core::Character::CharacterSO>>> given;
  Engine::Multicast<DialogueStage> update;
  void SetDialogues(const std::vector<std::shared_ptr<Core::DialogueSequenceSO>>& sequences,
                    const std::shared_ptr<Core::Character::CharacterSO>& actor) override {
    given.emplace_back(sequences.size(), actor);
  }
  // Hands out the member itself, so what the game manager subscribes to is the same object a test
  // invokes through `update`.
  Engine::Multicast<DialogueStage>& OnDialogueUpdate() override { return update; }
};

// Makes an input on an object of its own for a hero that joins by hand rather than through Play.
// The map name and the actions are set before the InputController is added, so the controller
// comes to an input that is already configured.
Engine::PlayerInput* NewInput(Engine::World& world) {
  Engine::GameObject* go = world.CreateGameObject("PlayerInput");
  auto* input = go->AddComponent<Engine::PlayerInput>();
  input->defaultActionMap = "Gameplay";
  input->SetActions(Engine::InputActionAsset::LoadFromFile(BRAWLER_SOURCE_DIR "/assets/input/PlayerControls.json"));
  go->AddComponent<Core::Character::InputController>();
  return input;
}

bool Blocked(Core::Character::Unit* u) { return u->MyController()->ControllerBlocked(); }

}  // namespace

TEST_F(SmallStage, ThePlayersStartPointLeftOfTheSectionIsItsLeftBoundPlusThree) {
  start = {-100, 0, 2};
  Play({Section(0, 20, {})});
  // The start x of -100 is pulled in to 0 + 3, while y and z are kept. The fixture's default start
  // of x 3 already lies exactly on that limit for a section beginning at 0.
  EXPECT_EQ(gm->PlayerStartPosition(), (Engine::Vector3{3, 0, 2}));
}

TEST_F(SmallStage, ThePlayersStartPointRightOfTheSectionIsItsRightBoundLessThree) {
  start = {100, 0, 2};
  Play({Section(0, 20, {})});
  EXPECT_EQ(gm->PlayerStartPosition(), (Engine::Vector3{17, 0, 2}));
}

TEST_F(SmallStage, APlayerJoinsWithItsInputAtTheStartPointAndAReconnectingOneKeepsItsSlotsHealth) {
  Play({Section(0, 20, {})});
  int changes = 0;
  gm->Spawner()->OnPlayersChange().Add(Engine::Callback<>::Lambda(&changes, [&] { ++changes; }));
  auto* first = gm->SpawnPlayer(vava, NewInput(w.world()));
  ASSERT_TRUE(first);
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(gm->Players().size(), 1u);
  EXPECT_NEAR(gm->Players()[0]->transform()->position().x, gm->PlayerStartPosition().x, 0.2f);
  EXPECT_EQ(gm->Players()[0]->Animator()->SpawnVariant, Core::Character::SpawnVariants::Default);
  // Slots 1 and 2 hold half their health: the one reconnecting gets it back, the new one is full.
  struct Case {
    int slot;
    bool reconnected;
    float fraction;
  };
  // Both slots are set to half before the spawn, so the slot alone cannot decide the outcome. The
  // card's flag does: the reconnecting hero gets the template's hp times 0.5, the new one its full
  // hp in spite of the slot.
  for (const Case& c : {Case{1, true, 0.5f}, Case{2, false, 1}}) {
    Core::PlayerSlot* slot = gm->Slots()[static_cast<size_t>(c.slot)].get();
    slot->SetHealthFraction(0.5f);
    Core::PlayerCard card{slot, NewInput(w.world()), c.reconnected, nullptr};
    ASSERT_TRUE(gm->SpawnPlayer(vava, card, c.reconnected));
    Core::Character::Unit* unit = slot->Unit();
    ASSERT_TRUE(unit) << "the slot is bound to the new unit";
    // The flag is used up by the spawn. Left set, it would make a later spawn with the same card
    // count as a reconnection again.
    EXPECT_FALSE(card.IsReconnected);
    EXPECT_FLOAT_EQ(unit->MyStats()->hp, unit->MyStats()->Template().hp * c.fraction) << c.slot;
  }
}

TEST_F(SmallStage, ARespawnOnAnInstantSpawnStageSwitchesEveryPlayerToTheInstantEntrance) {
  // Set on the shared data before Play, which does not touch this field. The first spawns still
  // use the default entrance; the setting shows its effect at the respawn.
  data->instantPlayerSpawn = true;
  Play({Section(0, 20, {})});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(gm->SpawnPlayer(vava, NewInput(w.world())));
  const auto players = gm->Players();
  for (auto* p : players) ASSERT_EQ(p->Animator()->SpawnVariant, Core::Character::SpawnVariants::Default);
  players[0]->gameObject()->SetActive(false);
  gm->RespawnPlayer(players[0]);
  // The second player was not respawned, and its variant changes all the same: the switch goes
  // through all current players. `players` is a copy taken earlier, so the comparison covers the
  // same two units as before.
  for (auto* p : players) EXPECT_EQ(p->Animator()->SpawnVariant, Core::Character::SpawnVariants::Instant);
}

TEST_F(SmallStage, DialoguesGoToTheFirstHeroAndHoldEveryoneWhileTheyShow) {
  auto* talk = w.tw.Create("Dialogue")->AddComponent<DialogueStandIn>();
  dialogue = talk;
  // The zombie's group waits at x 100 and no hero is asked for, so the field is empty at first.
  // That gives the first SetDialogues call nobody to speak for, and makes the enemy spawned by
  // hand below the sole one.
  Play({Section(0, 20, {Group(GroupEnableEvent::ReachedXPos, {Entry(zombie, {8, 0, 2})}, 100)})});
  gm->SetDialogues();
  EXPECT_TRUE(talk->given.empty()) << "nobody to speak";
  gm->SpawnPlayer(vava, NewInput(w.world()));
  Engine::GameObject* extra = gm->Spawn(zombie.get(), {8, 0, 2}, Engine::Quaternion::identity());
  ASSERT_TRUE(extra);
  Core::Character::Unit* zombieUnit = extra->GetComponent<Core::Character::Unit>();
  ASSERT_EQ(gm->Spawner()->Enemies(), std::vector<Core::Character::Unit*>{zombieUnit}) << "spawned as an enemy";
  Core::PlayerCard card{gm->Slots()[2].get(), NewInput(w.world()), false, nullptr};
  gm->SpawnPlayer(vava, card, false);
  gm->SetDialogues();
  ASSERT_EQ(talk->given.size(), 1u);
  EXPECT_EQ(talk->given[0].second, vava) << "the hero of the first slot that holds one";
  Core::Character::Unit* hero = gm->Slots()[2]->Unit();
  using Stage_ = Core::IDialogueManager::DialogueStage;
  // These two stages must pass without effect. Start and End below are the pair that matters:
  // Start blocks heroes and enemies and also the pause, and End has to undo all of it.
  for (Stage_ ignored : {Stage_::Init, Stage_::Change}) {
    talk->update.Invoke(ignored);
    EXPECT_FALSE(gm->DialogueActive);
    EXPECT_FALSE(Blocked(hero));
  }
  talk->update.Invoke(Stage_::Start);
  EXPECT_TRUE(gm->DialogueActive);
  EXPECT_TRUE(gm->pauseBlocked);
  EXPECT_TRUE(Blocked(hero));
  EXPECT_TRUE(Blocked(zombieUnit));
  talk->update.Invoke(Stage_::End);
  EXPECT_FALSE(gm->DialogueActive);
  EXPECT_FALSE(gm->pauseBlocked);
  EXPECT_FALSE(Blocked(hero));
  EXPECT_FALSE(Blocked(zombieUnit));
}

TEST_F(SmallStage, ABossIntroHoldsThePlayersAndItsEndShowsTheBossAndLetsThemGo) {
  auto* talk = w.tw.Create("Dialogue")->AddComponent<DialogueStandIn>();
  dialogue = talk;
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {8, 0, 2})})})}, 1);
  Core::Character::Unit* hero = gm->Players().at(0);
  // An ordinary zombie's stats stand for the boss here. The end of the intro passes on the stats
  // it is given, so the test can compare the pointer without a real boss on the stage.
  auto* bossStats = dynamic_cast<Core::Character::EnemyCharacterStats*>(gm->Spawner()->Enemies().at(0)->MyStats());
  ASSERT_TRUE(bossStats);
  int started = 0;
  std::vector<bool> actions;
  std::vector<Core::Character::EnemyCharacterStats*> bars;
  gm->SubscribeOnSectionStarted(Engine::Callback<>::Lambda(&started, [&] { ++started; }));
  gm->OnBossStartActions().Add(Engine::Callback<bool>::Lambda(&actions, [&](bool b) { actions.push_back(b); }));
  gm->OnBossSpawn().Add(Engine::Callback<Core::Character::EnemyCharacterStats*>::Lambda(
      &bars, [&](Core::Character::EnemyCharacterStats* s) { bars.push_back(s); }));
  // Dialogues may already have been handed over while the stage started, so the later check
  // compares against this count and not against zero.
  const size_t spoken = talk->given.size();
  gm->StartBossIntro();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(actions, std::vector<bool>{true});
  EXPECT_TRUE(Blocked(hero));
  EXPECT_TRUE(bars.empty());
  // Everything the start of the intro held back comes with this call: the bar, the end of the
  // entrance actions, the section's dialogues and the players' control. The checks before it make
  // sure the bar did not show early.
  gm->EndBossIntro(bossStats);
  EXPECT_EQ(bars, std::vector<Core::Character::EnemyCharacterStats*>{bossStats}) << "the boss's bar";
  EXPECT_EQ(actions, (std::vector<bool>{true, false}));
  EXPECT_EQ(talk->given.size(), spoken + 1) << "the section's dialogues";
  EXPECT_FALSE(Blocked(hero));
}

TEST_F(SmallStage, TeamsAreLookedUpByNumber) {
  Play({Section(0, 20, {Group(GroupEnableEvent::EnemiesKilled, {Entry(zombie, {8, 0, 2})})})}, 1);
  ASSERT_GE(gm->Spawner()->Teams().size(), 2u) << "the heroes' and the enemies'";
  for (const auto& [team, collection] : gm->Spawner()->Teams()) {
    std::shared_ptr<Core::Character::TeamCollection> found;
    EXPECT_TRUE(gm->TeamCollection(team, found));
    EXPECT_EQ(found, collection);
  }
  std::shared_ptr<Core::Character::TeamCollection> none;
  // A number no team has: the lookup answers false and leaves the caller's pointer null, so
  // callers must look at the result before using the collection.
  EXPECT_FALSE(gm->TeamCollection(4711, none));
  EXPECT_FALSE(none);
}

// A hero walks through the open right bound of a cleared section: ignored while the section locks
// its bound check or a script blocks the bound, then taken; a script can end the section anyway.
void WalkThroughTheOpenBound(SmallStage& t, bool locked) {
  auto first = t.Section(0, 20, {});
  first->lockedBoundCheck = locked;
  t.Play({first, t.Section(18, 40, {})}, 1);
  // A section without groups is cleared as soon as play begins, which sets off this routine. The
  // walk has to wait for its end, or the transition could act on the hero while the test is
  // steering it.
  ASSERT_TRUE(t.w.tw.StepUntil([&] { return !t.gm->doActionBeforeBossCoroutine.IsRunning(); }, 300));
  ASSERT_TRUE(t.RightBoundOpen());
  if (!locked) t.gm->BlockBound(true);
  int reached = 0;
  t.gm->OnPlayerReachedBound.Add(Engine::Callback<Core::Character::Unit*>::Lambda(&reached, [&](auto*) { ++reached; }));
  Core::Character::Unit* hero = t.gm->Players().at(0);
  // One unit short of the bound at 20, so a short push to the right carries the hero through it.
  // The bound is open and does not stop the hero; what is tested is whether the crossing counts.
  hero->TeleportNow({19, 0, 2});
  auto& input = Engine::ScriptedInput::Of(t.w.world());
  auto* keys = dynamic_cast<Engine::Keyboard*>(Engine::InputSystem::Of(t.w.world()).devices().at(0));
  ASSERT_TRUE(keys);
  input.Press(keys, "rightArrow");
  EXPECT_TRUE(t.w.tw.StepUntil([&] { return hero->transform()->position().x > 21; }, 120)) << "through the open bound";
  // Ten more steps past the bound give the check time to notice the hero, so that the zero
  // expected below is not just a matter of looking too early.
  t.w.tw.Step(10);
  input.Release(keys, "rightArrow");
  t.w.tw.Step(2);
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(t.stage->currSectionIdx, 0);
  if (locked) {
    t.gm->ForceReachedBound(hero);
    EXPECT_EQ(t.stage->currSectionIdx, 1) << "a script ends the section";
    return;
  }
  // The hero is already beyond the bound when the block is lifted. Pushing right again is enough
  // for the check to take it, and it may report the hero more than once before the section
  // changes, hence the lower limit instead of an exact count.
  t.gm->BlockBound(false);
  input.Press(keys, "rightArrow");
  EXPECT_TRUE(t.w.tw.StepUntil([&] { return t.stage->currSectionIdx == 1; }, 60)) << "the bound counts again";
  input.Release(keys, "rightArrow");
  EXPECT_GE(reached, 1);
}

TEST_F(SmallStage, ASectionWithALockedBoundCheckIgnoresItsRightBoundAndAScriptCanEndIt) {
  WalkThroughTheOpenBound(*this, true);
}

TEST_F(SmallStage, ABlockedBoundIsIgnoredUntilTheBlockIsLifted) { WalkThroughTheOpenBound(*this, false); }

Engine::GameObject* ShowReaper(SmallStage& t, bool sprite) {
  Engine::GameObject* figure = t.w.tw.Create("Reaper");
  // The figure made here is the pattern, kept far below the floor. The stage makes its own
  // instance at the group's spawn point, (6, 1, 2), and that instance is what is returned.
  figure->transform()->SetPosition({0, -50, 0});
  if (sprite) figure->AddComponent<Engine::SpriteRenderer>();
  auto group = SmallStage::Group(GroupEnableEvent::EnemiesKilled, {SmallStage::Entry(t.zombie, {8, 0, 2})});
  group.shouldShowGrimReaper = true;
  group.grimReaperPrefab = figure;
  group.grimReaperSpawnPoint = {6, 1, 2};
  t.Play({t.Section(0, 20, {group})}, 1);
  return t.stage->CurrentSectionGroup()->GrimReaperInstance();
}

TEST_F(SmallStage, AReaperFigureFadesInStaysAndFadesOut) {
  // Held by a Ref and not by the raw pointer, because the object is destroyed during the test and
  // Get() then gives null.
  Engine::Ref<Engine::GameObject> reaper(ShowReaper(*this, true));
  ASSERT_TRUE(reaper.Get());
  EXPECT_NEAR(reaper->transform()->position().x, 6, 1e-4f);
  auto alpha = [&] { return reaper->GetComponent<Engine::SpriteRenderer>()->color.a; };
  // The checks follow one time line: fade-in from 0 to 3 s, shown until 5 s, fade-out until 7 s.
  // They look at 1.5 s (alpha 0.5), at 4 s (full), at 6 s (about half, so below 0.7) and at 7.2 s
  // (gone).
  w.tw.StepSeconds(1.5);
  EXPECT_NEAR(alpha(), 0.5f, 0.05f) << "half way into its 3 s fade-in";
  w.tw.StepSeconds(2.5);
  EXPECT_FLOAT_EQ(alpha(), 1) << "shown for 2 s";
  w.tw.StepSeconds(2);
  EXPECT_LT(alpha(), 0.7f) << "fading out over 2 s";
  w.tw.StepSeconds(1.2);
  EXPECT_FALSE(reaper.Get()) << "gone once faded out";
}

TEST_F(SmallStage, AReaperFigureWithoutASpriteIsReportedAndLeftInPlace) {
  // Empties the log first, so that the message looked for below must come from this figure.
  Engine::Log::Clear();
  Engine::Ref<Engine::GameObject> reaper(ShowReaper(*this, false));
  ASSERT_TRUE(reaper.Get());
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("SpriteRenderer not found on the GrimReaper object."));
  // Longer than the 7 s a figure with a sprite lasts, so a figure that was going to be removed
  // would be gone by now.
  w.tw.StepSeconds(8);
  EXPECT_TRUE(reaper.Get()) << "left in place";
}

// A teleport with no target point: players land past the current right bound, 0.5 apart in x
// and in depth from -4.5 on, snapped to the navigation mesh.
TEST_F(SmallStage, ATeleportWithoutATargetPointLandsThePlayersPastTheCurrentRightBound) {
  // The floor from SetUp ends at z -2, and the landing depth begins at -4.5. This second floor
  // joins on there, so the snapping finds mesh at the expected places.
  Engine::Testing::MakeFloor(w.world(), {30, 0, -6}, {80, 8});  // the street's front, down to z -10
  auto next = Section(18, 40, {Group(GroupEnableEvent::ReachedXPos, {Entry(zombie, {30, 0, 2})}, 100)});
  next->sectionMode = Core::Stages::SectionMode::CharacterTeleportToSection;
  Play({Section(0, 20, {}), next}, 2);
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 1; }, 300)) << "cleared at once, then teleported";
  const auto players = gm->Players();
  ASSERT_EQ(players.size(), 2u);
  for (size_t i = 0; i < players.size(); ++i) {
    const Engine::Vector3 at = players[i]->transform()->position();
    // With the right bound at 20 the first player lands at (21.5, -4.5) and the second at (22,
    // -4).
    EXPECT_NEAR(at.x, 20 + 1.5f + 0.5f * static_cast<float>(i), 0.15f) << i;
    EXPECT_NEAR(at.z, -4.5f + 0.5f * static_cast<float>(i), 0.15f) << i;
  }
}

// Walking three players into a section: each to the walk-to point's x + 0.5 (or the left bound
// + 2 when that is larger), 0.5 apart in depth, in slot order.
void WalkThreeIn(SmallStage& t, float left) {
  Engine::Testing::MakeFloor(t.w.world(), {30, 0, -6}, {80, 8});  // the street's front, down to z -10
  auto next = t.Section(left, 60, {SmallStage::Group(GroupEnableEvent::ReachedXPos, {SmallStage::Entry(t.zombie, {50, 0, 2})}, 100)});
  next->sectionMode = Core::Stages::SectionMode::CharacterWalkToSection;
  next->walkToPosition = {40, 0, -3};
  t.Play({t.Section(0, 36, {SmallStage::Group(GroupEnableEvent::EnemiesKilled, {SmallStage::Entry(t.zombie, {30, 0, 2})})}),
          next},
         3);
  const auto players = t.gm->Players();
  ASSERT_EQ(players.size(), 3u);
  // Each in its own lane, so that nobody crosses another's walk.
  for (size_t i = 0; i < players.size(); ++i) players[i]->TeleportNow({31, 0, -3 + 0.5f * static_cast<float>(i)});
  t.w.tw.Step(40);  // the spawn clip plays out
  for (auto* e : t.gm->Spawner()->Enemies()) e->QuickStartDying();
  // `blockBoundCheck` goes up by one for a player being walked and down again on arrival, so 3
  // means that all are under way and 0 that none is. Waiting for 3 first matters, because 0 is
  // also its value before the walk starts.
  ASSERT_TRUE(t.w.tw.StepUntil([&] { return t.gm->blockBoundCheck == 3; }, 120)) << "all three walk";
  ASSERT_TRUE(t.w.tw.StepUntil([&] { return t.gm->blockBoundCheck == 0; }, 60 * 6)) << "and arrive";
  // For a left bound of 34 the walk-to point wins, 40.5 against 36; for 40 the bound wins, 42
  // against 40.5. The two tests below take one side each.
  const float x = std::max(40.5f, left + 2);
  for (size_t i = 0; i < 3; ++i) {
    Core::Character::Unit* u = t.gm->Slots()[i]->Unit();
    ASSERT_TRUE(u);
    const Engine::Vector3 at = u->transform()->position();
    // Side by side, 0.5 apart, they jostle a little in x.
    EXPECT_NEAR(at.x, x, 0.7f) << "slot " << i;
    EXPECT_NEAR(at.z, -3 + 0.5f * static_cast<float>(i), 0.3f) << "slot " << i;
  }
}

// Walking three players into a section: each to the walk-to point's x + 0.5 (or the left bound
// + 2 when that is larger), 0.5 apart in depth, in slot order.
TEST_F(SmallStage, PlayersWalkSideBySideToTheWalkToPoint) { WalkThreeIn(*this, 34); }
TEST_F(SmallStage, PlayersWalkSideBySideTwoPastTheLeftBoundWhenThatIsFurther) { WalkThreeIn(*this, 40); }

// Two players: the first through the open right bound waits there, held, while the second is
// walked up beside it, one lane nearer; the section changes when both are at the bound.
TEST_F(SmallStage, TheFirstPlayerAtTheBoundWaitsWhileTheOtherIsWalkedUpBesideIt) {
  Play({Section(0, 20, {}), Section(18, 40, {Group(GroupEnableEvent::ReachedXPos, {Entry(zombie, {30, 0, 2})}, 100)})},
       2);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !gm->doActionBeforeBossCoroutine.IsRunning(); }, 300));
  const auto players = gm->Players();
  ASSERT_EQ(players.size(), 2u);
  // The second player is left short of the bound at 20 and in a lane 1 nearer, the first just half
  // a unit before it. Only the first is pushed on by its pad, so the second can get to the bound
  // solely by being walked there.
  players[1]->TeleportNow({16.5f, 0, 1});
  players[0]->TeleportNow({19.5f, 0, 2});
  w.tw.Step(2);
  // The first player's pad pushes right through the bound.
  auto* pad = dynamic_cast<Engine::Gamepad*>(Engine::InputSystem::Of(w.world()).devices().at(0));
  ASSERT_TRUE(pad);
  auto& input = Engine::ScriptedInput::Of(w.world());
  input.Press(pad, "dpad/right");
  // Being blocked is the sign that the first player was taken at the bound. The index must still
  // be 0 then, since with two players one arrival is not enough.
  ASSERT_TRUE(w.tw.StepUntil([&] { return Blocked(players[0]); }, 60)) << "held at the bound";
  input.Release(pad, "dpad/right");
  EXPECT_EQ(stage->currSectionIdx, 0);
  EXPECT_TRUE(players[1]->MyController()->IsGoToActive()) << "the other is walked up";
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 1; }, 60 * 3));
  EXPECT_NEAR(players[1]->transform()->position().z, players[0]->transform()->position().z - 1, 0.3f)
      << "one lane nearer than the first";
  EXPECT_NEAR(players[1]->transform()->position().x, 20, 1.1f) << "at the bound's wall";
  EXPECT_FALSE(Blocked(players[0])) << "let go with the section change";
}

TEST_F(SmallStage, AnXPositionGroupStartsInTheFirstFrameTheCameraPassesItsX) {
  Play({Section(0, 60, {Group(GroupEnableEvent::ReachedXPos, {Entry(zombie, {30, 0, 2})}, 20)})}, 1);
  auto* cam = Engine::ServiceRegistry::Find<Core::ICameraManager>(nullptr);
  ASSERT_TRUE(cam);
  auto& input = Engine::ScriptedInput::Of(w.world());
  auto* keys = dynamic_cast<Engine::Keyboard*>(Engine::InputSystem::Of(w.world()).devices().at(0));
  ASSERT_TRUE(keys);
  input.Press(keys, "rightArrow");
  // The camera's unclamped x after each frame, until the group has started.
  std::vector<float> seen;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        seen.push_back(cam->CalculateCameraPosXUnclamped());
        // The index is below 0 until the first group starts, so this stops at the very frame in
        // which the group begins and leaves that frame's x as the last one in `seen`.
        return stage->currGrpIdx >= 0;
      },
      60 * 20));
  input.Release(keys, "rightArrow");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_GT(seen.back(), 20) << "not before the camera is past it";
  // Allows for the camera moving after the check within a frame. The x values 19.8, 20.1, 20.3
  // with the start at the last one pass; 20.1, 20.2, 20.3 fail, since the group then let a whole
  // frame go by.
  EXPECT_LE(seen[seen.size() - 3], 20) << "nor a frame later than it could";
}

// A hero spawned for a card gets the marker of the card's colour.
TEST_F(SmallStage, AJoiningHerosMarkerTakesTheCardsPlayerColour) {
  Play({Section(0, 20, {})});
  // The hero's template, given its marker with its sprite, as a hero's marker is made.
  Engine::GameObject* hero = Core::Stages::CharacterReference::Ensure(w.world(), *vava);
  ASSERT_TRUE(hero);
  Engine::GameObject* markerGo = w.tw.Create("CharacterIndicator");
  markerGo->transform()->SetParent(hero->transform(), false);
  Engine::GameObject* canvasGo = w.tw.Create("Canvas");
  canvasGo->transform()->SetParent(markerGo->transform(), false);
  auto* marker = markerGo->AddComponent<Core::CharacterIndicator>();
  marker->unit = hero->GetComponent<Core::Character::Unit>();
  marker->canvas = canvasGo;
  marker->indicatorImage = canvasGo->AddComponent<Engine::Image>();
  auto colour = std::make_shared<Core::PlayerColorSO>();
  colour->indicator = std::make_shared<Engine::Sprite>();
  Core::PlayerSlot* slot = gm->Slots()[1].get();
  Core::PlayerCard card{slot, NewInput(w.world()), false, nullptr};
  card.PlayerColor = colour;
  ASSERT_TRUE(gm->SpawnPlayer(vava, card, false));
  ASSERT_TRUE(slot->Unit());
  auto* own = dynamic_cast<Core::CharacterIndicator*>(slot->Unit()->CharacterIndicator());
  ASSERT_TRUE(own) << "the spawned hero's own marker";
  // The copy's links must lead to its own parts. If the copied marker still pointed at the
  // template's image, colouring one hero would change the template, and with it the heroes copied
  // later.
  EXPECT_NE(own, marker);
  EXPECT_EQ(own->playerColor, colour);
  ASSERT_TRUE(own->indicatorImage.Get());
  EXPECT_NE(own->indicatorImage.Get(), marker->indicatorImage.Get()) << "its own sprite";
  EXPECT_EQ(own->indicatorImage->sprite, colour->indicator) << "the colour's marker sprite";
  // Slots are counted from 0 and player numbers from 1, so the hero in slot 1 is player 2.
  EXPECT_EQ(own->PlayerNumber(), 2);
}
