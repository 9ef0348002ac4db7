// The section rules beside Stage1's stage runner, on the real stage with its real enemies: the
// idle spawner's waves on the street, the stage's anti-stuck rule and the street's inside puller,
// the toss-off-screen rules and the depot's wind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/combat/DyingHandler.h"
#include "game/combat/RandomCritical.h"
#include "game/character/UnitCombat.h"
#include "game/fx/BodiesController.h"
#include "game/progression/DifficultyManager.h"
#include "game/progression/PointsCounter.h"
#include "engine/render/SpriteRenderer.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/GameBound.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"
#include "game/stage/rules/IdleEnemySpawner.h"
#include "game/stage/rules/InsidePuller.h"
#include "game/stage/rules/SectionAntiStuck.h"
#include "game/stage/rules/TossOffScreenManager.h"
#include "game/stage/rules/WindForceApplier.h"
#include "tests/game/stage/Stage1Play.h"

using Core::Character::Unit;
using namespace StageTesting;

namespace {

int CountLog(const std::string& text) { return static_cast<int>(Engine::Log::Count(text)); }

struct SectionRules : Stage1Play {
  // The enemy stands where it is put: its tree off and its controller held by the test.
  void Freeze(Unit* e) {
    StopThinking(e);
    e->MyController()->SetControllerBlocked(this, Core::Character::Controller::BlockMode::StartBlock, true);
  }
  template <class T>
  T* Rule() {
    return stage->GetComponent<T>();
  }
  bool Visible(const Unit* u) const { return u->MyCharacterVisual()->IsVisibleRendererInCamera(0.5f); }
  // Into section 1 with its first group down: the street where the idle spawner watches.
  void ToQuietStreet() {
    ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
    ASSERT_TRUE(w.tw.StepUntil([&] { return !Enemies().empty(); }, 60 * 5)) << "the street's first group";
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Spawner()->NumberOfEnemiesAlive() == static_cast<int>(Enemies().size()); }, 300));
    KillAll();
    w.tw.Step(1);
    ASSERT_EQ(gm->Spawner()->NumberOfEnemiesAlive(), 0);
  }
};

TEST_F(SectionRules, IdleWavesComeAfterTheCameraStandsStillAndFollowTheirPattern) {
  auto* idle = Rule<Ombrak::IdleEnemySpawner>();
  ASSERT_TRUE(idle);
  int started = 0, ended = 0, dropped = 0;
  stage->SubscribeOnIdleEnemySpawnerStarted(Engine::Callback<>::Lambda(this, [&] { ++started; }));
  stage->SubscribeOnIdleEnemySpawnerEnded(Engine::Callback<>::Lambda(this, [&] { ++ended; }));
  // A listener that leaves again hears neither.
  const auto leaving = Engine::Callback<>::Lambda(this, [&] { ++dropped; });
  stage->SubscribeOnIdleEnemySpawnerStarted(leaving);
  stage->SubscribeOnIdleEnemySpawnerEnded(leaving);
  stage->UnsibscribeIdleEnemySpawnerStarted(leaving);
  stage->UnsibscribeIdleEnemySpawnerEnded(leaving);
  ToQuietStreet();
  ASSERT_TRUE(idle->CurrentData());
  const IdleEnemySpawnerData& data = *idle->CurrentData();
  ASSERT_EQ(data.Characters.size(), 2u);
  EXPECT_FALSE(idle->activated);
  // The camera settles, then the idle clock runs: 5 s still, 5 s wait, the first wave.
  ASSERT_TRUE(w.tw.StepUntil([&] { return idle->activated; }, 60 * 20));
  const float activatedAt = Engine::Time::time();
  EXPECT_NEAR(activatedAt - idle->lastTimeMoved, data.AfkTimeToActivate, 0.05f);
  EXPECT_EQ(started, 1);
  std::vector<size_t> waves;
  float firstWaveAt = 0;
  float killedAt = 0;
  while (waves.size() < 5) {
    ASSERT_TRUE(w.tw.StepUntil([&] { return !Enemies().empty(); }, 60 * 12)) << "wave " << waves.size();
    const float now = Engine::Time::time();
    if (waves.empty()) {
      firstWaveAt = now;
      EXPECT_NEAR(now - activatedAt, data.StartSpawningWavesTime, 0.05f);
    } else {
      EXPECT_NEAR(now - killedAt, data.SpawnEnemiesAfterWaveKilledTime, 0.05f) << "wave " << waves.size();
    }
    w.tw.Step(1);
    waves.push_back(Enemies().size());
    for (Unit* e : Enemies()) {
      EXPECT_TRUE(e->MyStats()->NoPoints) << "wave enemies give no points";
      EXPECT_FALSE(Visible(e)) << "waves come from outside the picture";
    }
    KillAll();
    w.tw.Step(1);
    killedAt = Engine::Time::time();
  }
  (void)firstWaveAt;
  // Compositions A (one zombie) and B (two) in the order A, B, A, B, B.
  EXPECT_EQ(waves, (std::vector<size_t>{1, 2, 1, 2, 2}));
  EXPECT_EQ(ended, 0);
  // Walking on starts the street's next group: the run ends, once.
  ASSERT_TRUE(PlayUntil([&] { return !idle->activated; }, 60 * 30));
  w.tw.Step(30);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(dropped, 0);
}

TEST_F(SectionRules, ALimitOfTwoStartsWavesWhileTwoEnemiesStillStand) {
  auto* idle = Rule<Ombrak::IdleEnemySpawner>();
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 5));
  for (Unit* e : Enemies()) ASSERT_TRUE(StopThinking(e));
  ASSERT_TRUE(idle->CurrentData());
  EXPECT_FALSE(w.tw.StepUntil([&] { return idle->activated; }, 60 * 12)) << "limit 0: two standing enemies hold it";
  idle->CurrentData()->EnemiesLimitToSpawnTrigger = 2;
  EXPECT_TRUE(w.tw.StepUntil([&] { return idle->activated; }, 60 * 7));
  idle->CurrentData()->EnemiesLimitToSpawnTrigger = 0;
}

// The short cut of the stage, whose two sections both send a lone zombie to heroes who stand
// about. The limit is raised to one, so a run starts while the section's own zombie stands
// and is still going when the section or the level ends.
struct ShortIdle : SectionRules {
  const char* SceneName() const override { return "Stage1Short"; }
  Ombrak::IdleEnemySpawner* idle = nullptr;
  int started = 0, ended = 0;
  void SetUp() override {
    SectionRules::SetUp();
    idle = Rule<Ombrak::IdleEnemySpawner>();
    ASSERT_TRUE(idle);
    stage->SubscribeOnIdleEnemySpawnerStarted(Engine::Callback<>::Lambda(this, [&] { ++started; }));
    stage->SubscribeOnIdleEnemySpawnerEnded(Engine::Callback<>::Lambda(this, [&] { ++ended; }));
  }
  void TearDown() override {
    if (idle && idle->CurrentData()) idle->CurrentData()->EnemiesLimitToSpawnTrigger = 0;
  }
  // The section's zombie is out and stands still; the run starts around it.
  Unit* StartRunBesideTheSectionsZombie() {
    Unit* own = nullptr;
    EXPECT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 1 && gm->Spawner()->NumberOfEnemiesAlive() == 1; }, 60 * 5));
    if (Enemies().size() != 1) return nullptr;
    own = Enemies()[0];
    Freeze(own);
    EXPECT_TRUE(idle->CurrentData());
    if (!idle->CurrentData()) return nullptr;
    idle->CurrentData()->EnemiesLimitToSpawnTrigger = 1;
    EXPECT_TRUE(w.tw.StepUntil([&] { return idle->activated; }, 60 * 12));
    return own;
  }
  // The hero's blows, one every four frames, until `target` is down.
  bool StrikeDown(Unit* target) {
    target->MyStats()->SetHP(1, true, false);
    int frame = 0;
    const bool down = w.tw.StepUntil(
        [&] {
          if (target->MyStats()->PredictedHp <= 0) return true;
          const Engine::Vector3 e = target->transform()->position();
          if (std::abs(Hero()->transform()->position().x - (e.x - 0.9f)) > 0.3f) Put(Hero(), e.x - 0.9f, e.z);
          if (frame % 4 == 0) Press("a");
          if (frame++ % 4 == 2) Release("a");
          return false;
        },
        60 * 10);
    Release("a");
    return down;
  }
  int Points() const { return gm->Slots()[0]->Points()->points; }
};

TEST_F(ShortIdle, AWaveZombieGivesNoPointsAndTheRunEndsOnceWhenTheNextSectionStarts) {
  Unit* own = StartRunBesideTheSectionsZombie();
  ASSERT_TRUE(own);
  EXPECT_EQ(started, 1);
  // One composition: every wave is the same lone zombie.
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 6));
  w.tw.Step(1);
  Unit* wave = Enemies()[0] == own ? Enemies()[1] : Enemies()[0];
  Freeze(wave);
  Put(wave, Hero()->transform()->position().x + 3, Hero()->transform()->position().z);
  const int before = Points();
  ASSERT_TRUE(StrikeDown(wave));
  w.tw.Step(30);
  EXPECT_EQ(Points(), before) << "a wave zombie struck down gives nothing";
  ASSERT_TRUE(StrikeDown(own));
  w.tw.Step(30);
  EXPECT_GT(Points(), before) << "the section's own zombie does";
  // The section is done, the run goes on until the heroes walk into the next one.
  KillAll();
  w.tw.Step(1);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(idle->activated);
  EXPECT_FALSE(idle->canActivate) << "a completed section starts no new run";
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
  w.tw.Step(1);
  EXPECT_FALSE(idle->activated);
  EXPECT_TRUE(idle->canActivate) << "the new section may start one";
  EXPECT_EQ(ended, 1);
}

TEST_F(ShortIdle, WinningTheLevelEndsTheRunAndNoWaveComesAfter) {
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
  Unit* own = StartRunBesideTheSectionsZombie();
  ASSERT_TRUE(own);
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 6)) << "a wave";
  bool won = false;
  gm->onLevelCompleted.Add(Engine::Callback<>::Lambda(this, [&] { won = true; }));
  KillAll();
  ASSERT_TRUE(w.tw.StepUntil([&] { return won; }, 60 * 5));
  EXPECT_FALSE(idle->activated);
  EXPECT_FALSE(idle->canActivate);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(started, 1);
  gm->onLevelCompleted.RemoveTarget(this);
}

TEST_F(ShortIdle, WithNoHiddenPointOnEitherSideAWaveIsSkippedWithAnErrorAndTheRunGoesOn) {
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 1; }, 60 * 5));
  IdleEnemySpawnerData* data = idle->CurrentData();
  ASSERT_TRUE(data);
  // Both searches start two units short of the picture's middle and walk four units: every
  // floor point they try is on screen.
  const Engine::Vector3 offset = data->IsInCameraViewOffset;
  const float half = w.world().FindObjectOfType<Core::CameraMovement>()->VisibleWidth() * 0.5f;
  data->IsInCameraViewOffset = {-(half + 2), 0, 0};
  const char* error = "Couldn't find position to spawn zombies";
  ASSERT_TRUE(StartRunBesideTheSectionsZombie());
  ASSERT_TRUE(w.tw.StepUntil([&] { return CountLog(error) == 1; }, 60 * 6));
  EXPECT_EQ(Enemies().size(), 1u) << "no wave";
  // As if one had come and gone: the next try follows after the usual wait.
  const float firstAt = Engine::Time::time();
  ASSERT_TRUE(w.tw.StepUntil([&] { return CountLog(error) == 2; }, 60 * 7));
  EXPECT_NEAR(Engine::Time::time() - firstAt, data->SpawnEnemiesAfterWaveKilledTime, 0.05f);
  EXPECT_EQ(Enemies().size(), 1u);
  data->IsInCameraViewOffset = offset;
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 7)) << "with room off screen it comes";
  EXPECT_EQ(CountLog(error), 2);
  EXPECT_TRUE(idle->activated);
}

TEST_F(SectionRules, StuckEnemiesOffScreenDieAfterThreeSecondsUnlessOneMovesOrAPlayerIsBlocked) {
  auto* rule = Rule<Ombrak::SectionAntiStuck>();
  ASSERT_TRUE(rule) << "the stage carries the rule";
  ASSERT_TRUE(rule->Active);
  ASSERT_TRUE(rule->players);
  EXPECT_EQ(rule->players->size(), 1u) << "the spawner's own list of players";
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 5));
  std::vector<Unit*> stuck = Enemies();
  // Both zombies of the first group stand still far right, out of the picture.
  float x = 40;
  for (Unit* e : stuck) {
    Freeze(e);
    Put(e, x, 2);
    x += 2;
  }
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Visible(stuck[0]) && !Visible(stuck[1]); }, 10));
  w.tw.Step(30);  // they land and stand
  // A player held by a scripted sequence: the rule waits.
  Hero()->MyController()->SetControllerBlocked(this, Core::Character::Controller::BlockMode::StartBlock, true);
  w.tw.StepSeconds(4);
  EXPECT_EQ(CountLog("ANTI STUCK"), 0);
  Hero()->MyController()->SetControllerBlocked(this, Core::Character::Controller::BlockMode::StopBlock, true);
  // One of them moves a little: the 3 s start again.
  w.tw.StepSeconds(2);
  Put(stuck[0], 40.3f, 2);
  w.tw.StepSeconds(2);
  EXPECT_EQ(CountLog("ANTI STUCK"), 0);
  const float before = Engine::Time::time();
  ASSERT_TRUE(w.tw.StepUntil([&] { return CountLog("ANTI STUCK") > 0; }, 60 * 5));
  EXPECT_GT(Engine::Time::time() - before, 0.9f) << "counted from the last move";
  EXPECT_EQ(CountLog("ANTI STUCK"), 1);
  EXPECT_EQ(CountLog("STUCK ENEMY: "), 2);
  w.tw.Step(2);
  for (Unit* e : stuck) EXPECT_FALSE(e->gameObject()->activeInHierarchy());
}

TEST_F(SectionRules, AntiStuckNeverFiresWithoutEnemies) {
  ASSERT_TRUE(Rule<Ombrak::SectionAntiStuck>());
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 5));
  KillAll();
  w.tw.StepSeconds(5);
  EXPECT_EQ(CountLog("ANTI STUCK"), 0);
}

TEST_F(SectionRules, AntiStuckLeavesTheEnemiesWaitingHiddenForTheNextSectionAlone) {
  // The depot's first group is spawned ahead, out of the picture, while the street ends: it
  // waits there by design and is not among the live enemies the rule watches.
  ASSERT_TRUE(PlayUntil([&] { return !gm->Spawner()->HiddenEnemies().empty(); }, 60 * 120));
  const std::vector<Unit*> hidden = gm->Spawner()->HiddenEnemies();
  ASSERT_EQ(hidden.size(), 2u);
  for (Unit* e : hidden) EXPECT_FALSE(Visible(e));
  ASSERT_TRUE(Enemies().empty());
  // The hero stands still well past the rule's 3 s.
  w.tw.StepSeconds(5);
  EXPECT_EQ(CountLog("ANTI STUCK"), 0);
  for (Unit* e : hidden) EXPECT_TRUE(e->gameObject()->activeInHierarchy());
}

TEST_F(SectionRules, AZombieStruckDownOnTheStreetSlidesTowardThePullerAreasMiddle) {
  Engine::GameObject* area = w.world().Find("StreetPuller");
  ASSERT_TRUE(area);
  auto* puller = area->GetComponent<Ombrak::InsidePuller>();
  ASSERT_TRUE(puller && puller->leftBound.Get() && puller->rightBound.Get());
  const float lx = puller->leftBound->position().x, rx = puller->rightBound->position().x;
  const float mx = area->transform()->position().x;
  ASSERT_LT(lx, mx);
  ASSERT_LT(mx, rx);
  // Rest points: at the middle it stays; 3 beyond the right end it comes back 1; half-way to the
  // right end it moves at most the travel limit.
  struct Case {
    float x, expect;
  };
  for (const Case c : {Case{mx, mx}, Case{rx + 3, rx + 2}, Case{(mx + rx) / 2, (mx + rx) / 2 - 1}})
    EXPECT_NEAR(puller->TargetX({c.x, 0, 2}), c.expect, 1e-4f) << c.x;
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 5));
  auto listed = [&](Unit* u) {
    return std::count_if(puller->unitsInRange.begin(), puller->unitsInRange.end(), [&](auto& r) { return r.Get() == u; });
  };
  Unit* zombie = Enemies().at(0);
  EXPECT_GE(listed(zombie), 1) << "spawned inside the area";
  EXPECT_GE(listed(Hero()), 1);
  for (Unit* e : Enemies()) Freeze(e);
  Put(zombie, (mx + rx) / 2 + 1, 2);
  w.tw.Step(5);
  // The hero strikes it down with real blows; where it starts dying it stops flying and slides.
  float diedAt = 0;
  bool died = false;
  auto* dying = dynamic_cast<Core::DyingHandler*>(zombie->MyDyingHandler());
  ASSERT_TRUE(dying);
  dying->OnUnitStartedDying.Add(Engine::Callback<Unit*>::Lambda(this, [&](Unit* u) {
    died = true;
    diedAt = u->transform()->position().x;
  }));
  auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
  ASSERT_TRUE(crit && Hero()->MyCombat());
  crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  zombie->MyStats()->SetHP(1, true, false);
  const Engine::Vector3 z = zombie->transform()->position();
  Put(Hero(), z.x - 0.9f, z.z);
  Hero()->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step(2);
  for (int i = 0; i < 20 && !died; ++i) Tap("a");
  ASSERT_TRUE(died) << "the hero's blow kills it";
  EXPECT_FALSE(zombie->MyCharacterMovement()->HasActiveConstantSpeedBehaviour()) << "its knock-back is stopped";
  const float rest = puller->TargetX({diedAt, 0, 2});
  EXPECT_LT(rest, diedAt) << "toward the middle";
  EXPECT_LE(diedAt - rest, puller->maxDistanceToTravel + 1e-4f);
  // The hero steps back out of its way (bodies are pushed out of the capsules they overlap).
  Put(Hero(), Hero()->transform()->position().x - 3, z.z);
  w.tw.StepSeconds(1.5);
  EXPECT_NEAR(zombie->transform()->position().x, rest, 0.05f);
  dying->OnUnitStartedDying.RemoveTarget(this);
  // A hero who leaves the area and comes in again is listed again (once per collider entering).
  const long heroListed = listed(Hero());
  ASSERT_GE(heroListed, 1);
  const Engine::Vector3 home = area->transform()->position();
  area->transform()->SetPosition(home + Engine::Vector3{0, 40, 0});
  w.tw.Step(3);
  area->transform()->SetPosition(home);
  w.tw.Step(3);
  EXPECT_GT(listed(Hero()), heroListed) << "listed again, not replaced";
  area->SetActive(false);
  EXPECT_TRUE(puller->unitsInRange.empty());
  EXPECT_TRUE(puller->slides.empty());
}

TEST_F(SectionRules, AWeakEnemyPushedTowardAnOpenSideLosesItsBoundsAndOneDyingOffScreenGoesAtOnce) {
  auto* toss = Rule<Ombrak::TossOffScreenManager>();
  ASSERT_TRUE(toss);
  using Dir = Ombrak::TossOffScreenManager::PossibleTossDirection;
  // The street is given an open right side before the hero walks into it.
  toss->tossOffInfo[1].PossibleDirection = Dir::Right;
  toss->hpTrigger.HPToTriggerTossOffNormal = 40;
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 5));
  Core::CameraMovement* cam = w.world().FindObjectOfType<Core::CameraMovement>();
  EXPECT_TRUE(cam->LeftBoundCollider()->IsEnabled());
  EXPECT_FALSE(cam->RightBoundCollider()->IsEnabled()) << "the open side's screen edge is off";
  Unit* zombie = Enemies().at(0);
  auto* handler = zombie->GetComponent<Ombrak::TossOffScreenUnitHandler>();
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->PossibleDirection, Dir::Right);
  EXPECT_FLOAT_EQ(handler->HPToTrigger, 40);
  ASSERT_TRUE(StopThinking(zombie));
  for (Unit* e : Enemies()) e->MyController()->SetControllerBlocked(this, Core::Character::Controller::BlockMode::StartBlock, true);
  // Critical blows put a zombie down at once: the hero strikes normal blows only.
  auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
  ASSERT_TRUE(crit && Hero()->MyCombat());
  crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  auto strike = [&](bool fromLeft, float hp) {
    // The last blow's knock-down and immunity are over.
    w.tw.StepUntil([&] { return !zombie->IsImmune() && !zombie->MyCharacterMovement()->HasActiveConstantSpeedBehaviour(); }, 60 * 4);
    w.tw.Step(60);
    zombie->MyStats()->SetHP(hp, true, false);
    zombie->MyCharacterMovement()->KeepInBounds = true;
    zombie->MyCharacterMovement()->CurrentBoundsInteraction = Core::BoundsInteraction::hitByBounds;
    const Engine::Vector3 z = zombie->transform()->position();
    Put(Hero(), fromLeft ? z.x - 0.9f : z.x + 0.9f, z.z);
    if (fromLeft) Hero()->MyCharacterMovement()->ForceFlipToRight();
    else Hero()->MyCharacterMovement()->ForceFlipToLeft();
    w.tw.Step(2);
    const float hpBefore = zombie->MyStats()->hp;
    for (int i = 0; i < 20 && zombie->MyStats()->hp >= hpBefore; ++i) Tap("a");
    return zombie->MyStats()->hp < hpBefore;
  };
  struct Case {
    bool fromLeft;
    float hp;
    bool tossed;
    const char* what;
  };
  const Case cases[] = {
      {false, 35, false, "weak, pushed left: the left side is closed"},
      {true, 60, false, "strong, pushed right"},
      {true, 35, true, "weak, pushed right"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(w.tw.StepUntil([&] { return handler->canEnable; }, 120)) << c.what;
    ASSERT_TRUE(strike(c.fromLeft, c.hp)) << c.what;
    w.tw.Step(1);
    EXPECT_EQ(!zombie->MyCharacterMovement()->KeepInBounds, c.tossed) << c.what;
    EXPECT_EQ(zombie->MyCharacterMovement()->CurrentBoundsInteraction == Core::BoundsInteraction::none, c.tossed) << c.what;
  }
  // The other zombie starts dying off screen: it is gone at once, without its dying sequence.
  Unit* other = Enemies().at(1);
  Put(other, cam->GetRightXPos() + 6, 2);
  w.tw.Step(2);
  ASSERT_FALSE(other->MyCharacterVisual()->IsVisibleRendererInCamera(0.5f));
  other->MyDyingHandler()->StartDying(5);
  EXPECT_FALSE(other->gameObject()->activeInHierarchy());
}

TEST_F(SectionRules, InTheDepotAWeakZombieStruckRightLosesItsBoundsAndAStrongOneIsBroughtBack) {
  // The blows below are measured on Medium: an easier level's stronger hits would kill the
  // weakened zombie instead of tossing it.
  auto* difficulty = w.world().FindObjectOfType<DifficultyManager>();
  ASSERT_TRUE(difficulty);
  difficulty->difficulty = static_cast<int>(Difficulty::Medium);
  auto* toss = Rule<Ombrak::TossOffScreenManager>();
  using Dir = Ombrak::TossOffScreenManager::PossibleTossDirection;
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 2; }, 60 * 240));
  // The depot's authored rule: open on the right, the strong held inside.
  EXPECT_EQ(toss->currentTossOffInfo.PossibleDirection, Dir::Right);
  ASSERT_TRUE(toss->currentTossOffInfo.ForceKeepInBoundsAboveTriggerHP);
  Core::CameraMovement* cam = w.world().FindObjectOfType<Core::CameraMovement>();
  EXPECT_TRUE(cam->LeftBoundCollider()->IsEnabled());
  EXPECT_FALSE(cam->RightBoundCollider()->IsEnabled());
  ASSERT_TRUE(PlayUntil([&] { return Enemies().size() >= 2; }, 60 * 20));
  Core::GameBound* left = gm->Bound(Core::GameBound::BoundType::Left);
  Core::GameBound* right = gm->Bound(Core::GameBound::BoundType::Right);
  ASSERT_TRUE(left && right);
  w.tw.Step(2);
  // Set in the frame's update; the camera follows the drifting hero later in the frame.
  EXPECT_NEAR(left->transform()->position().x, cam->GetLeftXPos(), 0.25f) << "the left bound follows the camera";
  Unit* strong = Enemies().at(0);
  Unit* weak = Enemies().at(1);
  for (Unit* e : Enemies()) Freeze(e);
  w.tw.Step(60);
  const int trigger = toss->hpTrigger.GetHPToTrigger(*strong);
  ASSERT_GT(trigger, 0);
  ASSERT_GE(strong->MyStats()->hp, trigger);
  // A strong enemy past the right bound is put back inside it, its animator told how far.
  const float bx = right->transform()->position().x;
  Put(strong, bx + 3, 2);
  weak->MyStats()->SetHP(static_cast<float>(trigger) - 5, true, false);
  Put(weak, bx + 3, 4);
  w.tw.Step(1);
  EXPECT_GE(right->GetDistance(*strong), -1e-3f) << strong->transform()->position().x;
  EXPECT_LT(right->GetDistance(*strong), 0.1f) << "put back at the bound";
  EXPECT_FLOAT_EQ(strong->Animator()->DistanceToNearestBound,
                  std::min(strong->Animator()->DistanceToBoundL, strong->Animator()->DistanceToBoundR));
  // A weak one is left where it is (but for the wind's drift).
  EXPECT_NEAR(weak->transform()->position().x, bx + 3, 0.05f);
  // Struck toward the open side by the hero's combo, its last blow landing on a weakened zombie,
  // it loses its bounds. By the picture's right end, where the camera stops.
  auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
  ASSERT_TRUE(crit && Hero()->MyCombat());
  crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  Press("rightArrow");  // the camera runs on to its stop
  w.tw.StepSeconds(2);
  Release("rightArrow");
  w.tw.Step(30);
  const float edge = cam->GetRightXPos();
  weak->MyStats()->SetHP(60, true, false);
  Put(weak, edge - 2, 2);
  w.tw.Step(2);
  Put(Hero(), weak->transform()->position().x - 0.9f, 2);
  Hero()->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step(2);
  ASSERT_TRUE(Visible(weak));
  int hits = 0;
  float hp = weak->MyStats()->hp;
  for (int i = 0; i < 30 && hits < 3; ++i) {
    Tap("a");
    if (weak->MyStats()->hp < hp) ++hits;
    if (hits == 2) weak->MyStats()->SetHP(static_cast<float>(trigger) - 5, true, false);
    hp = weak->MyStats()->hp;
  }
  ASSERT_EQ(hits, 3);
  auto* handler = weak->GetComponent<Ombrak::TossOffScreenUnitHandler>();
  ASSERT_TRUE(handler);
  EXPECT_FALSE(handler->canEnable) << "tossed: armed again once the flight ends";
  EXPECT_FALSE(weak->MyCharacterMovement()->KeepInBounds);
  EXPECT_EQ(weak->MyCharacterMovement()->CurrentBoundsInteraction, Core::BoundsInteraction::none);
  EXPECT_FALSE(cam->RightBoundCollider()->IsEnabled()) << "no screen edge to stop its flight";
}

TEST_F(SectionRules, AWeakPlayerIsNoLongerHeldInsideTheBoundsUntilHealedOrTheSectionIsDone) {
  auto* toss = Rule<Ombrak::TossOffScreenManager>();
  toss->hpTrigger.HPToTriggerTossOffPlayer = 30;
  toss->tossOffInfo[1].PossibleDirection = Ombrak::TossOffScreenManager::PossibleTossDirection::Both;
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
  w.tw.Step(2);
  auto* handler = Hero()->GetComponent<Ombrak::TossOffScreenUnitHandler>();
  ASSERT_TRUE(handler);
  EXPECT_FLOAT_EQ(handler->HPToTrigger, 30);
  Core::Character::CharacterMovement* m = Hero()->MyCharacterMovement();
  EXPECT_TRUE(m->KeepInBounds);
  Hero()->MyStats()->SetHP(30, true, false);
  EXPECT_FALSE(m->KeepInBounds) << "at the threshold";
  Hero()->MyStats()->SetHP(60, true, false);
  EXPECT_TRUE(m->KeepInBounds) << "healed";
  Hero()->MyStats()->SetHP(10, true, false);
  ASSERT_FALSE(m->KeepInBounds);
  bool completed = false, keptAtCompletion = false;
  gm->SubscribeOnSectionCompleted(Engine::Callback<>::Lambda(this, [&] {
    completed = true;
    keptAtCompletion = m->KeepInBounds;
  }));
  ASSERT_TRUE(PlayUntil([&] { return completed; }, 60 * 90));
  EXPECT_TRUE(keptAtCompletion) << "a completed section restores the bounds";
  gm->onSectionCompleted.RemoveTarget(this);
}

TEST_F(SectionRules, RulesBeyondTheLastOneLeaveTheRestOfTheStageAlone) {
  auto* toss = Rule<Ombrak::TossOffScreenManager>();
  toss->tossOffInfo.resize(1);
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
  w.tw.Step(2);
  // Unhooked: the wind's rule for the depot is never reached and units get no more handlers.
  const size_t handlers = toss->handlers.size();
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Enemies().empty(); }, 60 * 5));
  EXPECT_EQ(toss->handlers.size(), handlers);
  EXPECT_EQ(toss->currentTossOffInfo.PossibleDirection, Ombrak::TossOffScreenManager::PossibleTossDirection::None);
}

// Past the last rule the manager lets go but keeps the rule it had: its forced bounds go on
// drawing the left bound after the camera.
TEST_F(SectionRules, TheLastRulesForcedBoundsHoldOnInTheSectionsBeyondIt) {
  auto* toss = Rule<Ombrak::TossOffScreenManager>();
  using Dir = Ombrak::TossOffScreenManager::PossibleTossDirection;
  toss->tossOffInfo.resize(2);
  toss->tossOffInfo[1].PossibleDirection = Dir::Right;
  toss->tossOffInfo[1].ForceKeepInBoundsAboveTriggerHP = true;
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 2; }, 60 * 240));
  EXPECT_EQ(toss->currentTossOffInfo.PossibleDirection, Dir::Right);
  EXPECT_TRUE(toss->currentTossOffInfo.ForceKeepInBoundsAboveTriggerHP);
  // On into the depot, then standing still.
  ASSERT_TRUE(PlayUntil([&] { return !Enemies().empty(); }, 60 * 20));
  for (Unit* e : Enemies()) Freeze(e);
  w.tw.Step(30);
  Core::GameBound* left = gm->Bound(Core::GameBound::BoundType::Left);
  Core::GameBound* right = gm->Bound(Core::GameBound::BoundType::Right);
  Core::CameraMovement* cam = w.world().FindObjectOfType<Core::CameraMovement>();
  ASSERT_TRUE(left && right && cam);
  // Set in the frame's update; the camera settles later in the frame.
  EXPECT_NEAR(left->transform()->position().x, cam->GetLeftXPos(), 0.25f) << "the left bound follows the camera";
}

TEST_F(SectionRules, TheDepotWindPushesEveryUnitUntilAPlayerReachesTheBound) {
  auto* wind = Rule<Ombrak::WindForceApplier>();
  ASSERT_TRUE(wind);
  EXPECT_FALSE(wind->activated);
  EXPECT_EQ(Hero()->MyCharacterMovement()->externalForce, Engine::Vector3{}) << "no wind on the street";
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 2; }, 60 * 120));
  ASSERT_TRUE(wind->activated);
  const Engine::Vector3 depot{-0.5f, 0, 0};
  EXPECT_EQ(wind->cachedForce, depot);
  ASSERT_TRUE(PlayUntil([&] { return !Enemies().empty(); }, 60 * 20));
  w.tw.Step(2);
  for (Unit* u : Enemies()) EXPECT_EQ(u->MyCharacterMovement()->externalForce, depot) << "spawned into the wind";
  EXPECT_EQ(Hero()->MyCharacterMovement()->externalForce, depot);
  for (Unit* e : Enemies()) StopThinking(e);
  // The hero standing still drifts with the wind.
  w.tw.Step(60);
  const float x0 = Hero()->transform()->position().x;
  w.tw.StepSeconds(1);
  EXPECT_NEAR(Hero()->transform()->position().x - x0, -0.5f, 0.1f);
  // A change of wind replaces the force; it never adds up.
  const Engine::Vector3 before = Hero()->MyCharacterMovement()->externalForce - wind->cachedForce;
  wind->Activate({2, 0, 0});
  const Engine::Vector3 at2 = Hero()->MyCharacterMovement()->externalForce;
  wind->Activate({-1, 0, 0});
  EXPECT_NEAR(Hero()->MyCharacterMovement()->externalForce.x - at2.x, -3, 1e-5f);
  EXPECT_EQ(Hero()->MyCharacterMovement()->externalForce, (before + Engine::Vector3{-1, 0, 0}));
  wind->Deactivate();
  EXPECT_EQ(Hero()->MyCharacterMovement()->externalForce, before);
  EXPECT_FALSE(wind->activated);
}

TEST_F(SectionRules, APlayerAtTheOpenBoundStopsDriftingUntilTheNextSectionStarts) {
  auto* wind = Rule<Ombrak::WindForceApplier>();
  auto* toss = Rule<Ombrak::TossOffScreenManager>();
  toss->tossOffInfo[1].WindForce = {-0.5f, 0, 0};
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1; }, 60 * 60));
  ASSERT_TRUE(wind->activated);
  Core::Character::CharacterMovement* m = Hero()->MyCharacterMovement();
  EXPECT_TRUE(m->CanUseExternalForce);
  bool reached = false, driftingAtReach = true, inListAtReach = false, started = false, driftingAtStart = false;
  gm->OnPlayerReachedBound.Add(Engine::Callback<Unit*>::Lambda(this, [&](Unit*) {
    if (reached) return;
    reached = true;
    driftingAtReach = m->CanUseExternalForce;
    inListAtReach = std::any_of(wind->units.begin(), wind->units.end(), [&](auto& r) { return r.Get() == Hero(); });
  }));
  gm->SubscribeOnSectionStarted(Engine::Callback<>::Lambda(this, [&] {
    if (!reached || started) return;
    started = true;
    driftingAtStart = m->CanUseExternalForce;
  }));
  ASSERT_TRUE(PlayUntil([&] { return started; }, 60 * 120));
  EXPECT_FALSE(driftingAtReach);
  EXPECT_TRUE(inListAtReach) << "still in the list";
  EXPECT_TRUE(driftingAtStart);
  gm->OnPlayerReachedBound.RemoveTarget(this);
  gm->onSectionStarted.RemoveTarget(this);
}

TEST_F(SectionRules, AnEnemySpawnedWhileTheWindIsOffGetsNoForceUntilItBlows) {
  auto* wind = Rule<Ombrak::WindForceApplier>();
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 5));
  for (Unit* e : Enemies()) EXPECT_EQ(e->MyCharacterMovement()->externalForce, Engine::Vector3{});
  wind->Activate({1, 0, 0});
  for (Unit* e : Enemies()) EXPECT_EQ(e->MyCharacterMovement()->externalForce, (Engine::Vector3{1, 0, 0}));
  EXPECT_EQ(Hero()->MyCharacterMovement()->externalForce, (Engine::Vector3{1, 0, 0}));
  // A dead enemy leaves the wind with its force taken back.
  Unit* dead = Enemies().at(0);
  dead->QuickStartDying();
  EXPECT_EQ(dead->MyCharacterMovement()->externalForce, Engine::Vector3{});
  EXPECT_EQ(wind->units.size(), 2u);
  wind->Deactivate();
}

TEST_F(SectionRules, TheWindTurnedOnAgainWithItsOwnForceLeavesWhoMayFeelItAsItWas) {
  auto* wind = Rule<Ombrak::WindForceApplier>();
  ASSERT_TRUE(w.tw.StepUntil([&] { return Enemies().size() == 2; }, 60 * 5));
  for (Unit* e : Enemies()) Freeze(e);
  Core::Character::CharacterMovement* m = Hero()->MyCharacterMovement();
  const Engine::Vector3 still = m->externalForce;
  // Without a force of its own it stays off.
  ASSERT_EQ(wind->force, Engine::Vector3{});
  wind->Activate();
  EXPECT_FALSE(wind->activated);
  EXPECT_TRUE(wind->units.empty());
  // Blowing, then the hero reaches the open bound and stops feeling it; the wind drops.
  const Engine::Vector3 gust{1, 0, 0};
  wind->Activate(gust);
  wind->Deactivate(Hero());
  wind->Deactivate();
  ASSERT_EQ(m->externalForce, still);
  ASSERT_FALSE(m->CanUseExternalForce);
  // On again with the force it had: everyone gets it, and the hero still does not drift.
  wind->Activate();
  EXPECT_TRUE(wind->activated);
  EXPECT_EQ(wind->units.size(), 3u) << "the hero and the two enemies, once each";
  EXPECT_EQ(m->externalForce, still + gust);
  for (Unit* e : Enemies()) EXPECT_EQ(e->MyCharacterMovement()->externalForce, gust);
  EXPECT_FALSE(m->CanUseExternalForce);
  const float x0 = Hero()->transform()->position().x;
  w.tw.StepSeconds(1);
  EXPECT_NEAR(Hero()->transform()->position().x, x0, 0.05f);
  wind->Deactivate();
  EXPECT_EQ(m->externalForce, still);
}

TEST_F(SectionRules, ACorpseInTheDepotDriftsWithTheWindAndIsHiddenOnceBlownOffScreen) {
  auto* wind = Rule<Ombrak::WindForceApplier>();
  ASSERT_TRUE(wind->moveEnvironmentalObjects);
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 2; }, 60 * 120));
  ASSERT_TRUE(wind->activated);
  ASSERT_TRUE(PlayUntil([&] { return !Enemies().empty(); }, 60 * 20));
  Unit* zombie = Enemies().at(0);
  Freeze(zombie);
  Put(zombie, Hero()->transform()->position().x + 2, 2);
  w.tw.Step(30);
  ASSERT_TRUE(Visible(zombie));
  // The body an enemy leaves where it fell, as its dying handler sets it up.
  std::vector<Engine::SpriteRenderer*> sprites;
  for (auto& r : zombie->MyCharacterVisual()->visual)
    if (r) sprites.push_back(r.Get());
  ASSERT_FALSE(sprites.empty());
  ASSERT_TRUE(gm->Bodies());
  ASSERT_TRUE(wind->environmentalObjects.empty());
  gm->Bodies()->SetupBody(zombie->UnitPosition(), sprites);
  ASSERT_EQ(wind->environmentalObjects.size(), 1u);
  Engine::Transform* corpse = wind->environmentalObjects[0].Get();
  ASSERT_TRUE(corpse);
  Core::Body* body = corpse->gameObject()->GetComponent<Core::Body>();
  ASSERT_TRUE(body && !body->SpriteRenderers().empty());
  Engine::SpriteRenderer* first = body->SpriteRenderers()[0].Get();
  ASSERT_TRUE(first && gm->IsObjectVisibleForCamera(*first, 0.5f));
  // It drifts at the wind's speed.
  const float x0 = corpse->position().x;
  w.tw.StepSeconds(1);
  EXPECT_NEAR(corpse->position().x - x0, wind->force.x, 0.02f);
  // Brought near the picture's left edge, the wind blows it out: hidden the frame after.
  Core::CameraMovement* cam = w.world().FindObjectOfType<Core::CameraMovement>();
  const Engine::Vector3 p = corpse->position();
  corpse->SetPosition({cam->GetLeftXPos() + 0.2f, p.y, p.z});
  w.tw.Step(1);
  int unseenFrames = 0;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (!corpse->gameObject()->activeInHierarchy()) return true;
        if (!gm->IsObjectVisibleForCamera(*first, 0.5f)) ++unseenFrames;
        return false;
      },
      60 * 10));
  EXPECT_LE(unseenFrames, 1);
  EXPECT_LT(corpse->position().x, cam->GetLeftXPos()) << "blown out on the left";
  EXPECT_TRUE(wind->environmentalObjects.empty());
}

}  // namespace
// The yard's first group is spawned ahead while the depot ends and waits there, hidden, until
// the heroes walk on. Some of it may be put down while it waits (a forced death, as the stuck
// and lost-life rules deal): the rest comes out alone and the yard's next group still starts.
struct HiddenGroup : SectionRules, ::testing::WithParamInterface<int> {};

TEST_P(HiddenGroup, ItsDeadNeverHoldTheNextGroup) {
  ASSERT_TRUE(PlayUntil(
      [&] {
        return stage->currSectionIdx == 2 && stage->currGrpIdx == 2 && Enemies().empty() &&
               !gm->Spawner()->HiddenEnemies().empty();
      },
      60 * 180));
  const std::vector<Unit*> hidden = gm->Spawner()->HiddenEnemies();
  ASSERT_EQ(hidden.size(), 2u);
  for (Unit* e : hidden) EXPECT_TRUE(e->IsImmune());
  const int killed = GetParam();
  for (int i = 0; i < killed; ++i) hidden[i]->QuickStartDying();
  w.tw.StepSeconds(2);
  EXPECT_EQ(gm->Spawner()->HiddenEnemies().size(), hidden.size() - killed);
  EXPECT_EQ(gm->Spawner()->NumberOfEnemiesAlive(), 0);
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 3 && stage->currGrpIdx >= 1; }, 60 * 120))
      << "the yard's kill-started group";
}

INSTANTIATE_TEST_SUITE_P(KilledWhileWaiting, HiddenGroup, ::testing::Values(0, 1, 2));
