// Stage hooks and falling bags on the real stages: the manhole down to Stage1's sewers, stage
// events sharing a key, a jammed door, the level-completed signal (Stage1Short played to its end, and a
// restart), the short stage's second zombie that comes for a hero who waits, and the depot's
// bags that drop, slide and let their zombies out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/animation/Animator.h"
#include "game/stage/ElevatorStageEvent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/Controller.h"
#include "game/combat/RandomCritical.h"
#include "game/character/UnitCombat.h"
#include "game/core/events/SmallEventComponents.h"
#include "game/stage/Bag.h"
#include "game/stage/BagsStandIn.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/DoorStandIn.h"
#include "game/stage/GoToSecretStage.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/StartBlinking.h"
#include "game/fx/StageEffectServices.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/stage/OnStageCompletedSignalEmitter.h"
#include "game/stage/Stage.h"
#include "tests/game/stage/Stage1Play.h"

using Core::Character::Unit;
using Core::Stages::StageSO;
using namespace StageTesting;

namespace {

struct StageHooks : Stage1Play {
  Engine::GameObject* Manhole() { return w.world().Find("Manhole"); }
  // The manhole is moved to where `u` stands: it enters the trigger at the next physics step.
  void Enter(Unit* u) {
    Engine::GameObject* m = Manhole();
    const Engine::Vector3 p = u->transform()->position();
    m->transform()->SetPosition({p.x, 0, p.z});
    w.tw.Step(3);
  }
  void Leave() {
    Manhole()->transform()->SetPosition({-40, 0, 5});
    w.tw.Step(3);
  }
};

TEST_F(StageHooks, TheManholeTakesAPlayerToTheSewersOnceTheSectionIsClearAndOnlyOnce) {
  auto* secret = Manhole()->GetComponent<Core::GoToSecretStage>();
  ASSERT_TRUE(secret);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Enemies().empty(); }, 60 * 5));
  // An enemy walking in does nothing.
  Unit* zombie = Enemies().at(0);
  StopThinking(zombie);
  Enter(zombie);
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
  Leave();
  // A player does nothing while the section still has enemies and groups.
  Enter(Hero());
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
  EXPECT_FALSE(secret->triggered);
  Leave();
  // Once the street's first section is clear, the player goes down.
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 0 && stage->CanChanceStoryPath(StageSO::PathID::Secret1); }, 60 * 60));
  int triggeredEvents = 0;
  secret->onTriggered += Engine::Callback<>::Lambda(this, [&] { ++triggeredEvents; });
  Enter(Hero());
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Secret1);
  EXPECT_EQ(stage->currSectionIdx, 0);
  EXPECT_TRUE(secret->triggered);
  EXPECT_EQ(triggeredEvents, 1);
  EXPECT_EQ(Engine::Log::Count("Secret path 1 taken"), 1u);
  // Walking out and in again never fires it a second time in this run.
  Leave();
  Enter(Hero());
  w.tw.StepSeconds(2);
  Leave();
  Enter(Hero());
  EXPECT_EQ(triggeredEvents, 1);
  EXPECT_EQ(Engine::Log::Count("Secret path 1 taken"), 1u);
}

TEST_F(StageHooks, TwoStageEventsWithOneKeyKeepTheFirstAction) {
  auto* first = w.tw.Create("First bags")->AddComponent<Core::Stages::BagsStandIn>();
  auto* second = w.tw.Create("Second bags")->AddComponent<Core::Stages::BagsStandIn>();
  first->StageEventID = second->StageEventID = 7;
  // Each holds one bag placed on the floor, which it would start.
  for (auto* e : {first, second}) {
    auto* bag = w.tw.Create("Bag", e->transform())->AddComponent<Core::Bag>();
    e->bags.emplace_back(bag);
  }
  w.tw.Step(2);
  const Core::Stages::StageEventKey key{StageEventType::Bags, 7};
  ASSERT_EQ(gm->stageEvents.count(key), 1u);
  gm->stageEvents[key].first();
  EXPECT_TRUE(first->IsRunning());
  EXPECT_FALSE(second->IsRunning());
  EXPECT_EQ(first->bags[0]->currentState, Core::BagState::Falling);
  EXPECT_EQ(second->bags[0]->currentState, Core::BagState::Idle);
}

TEST_F(StageHooks, TheDepotsFreightLiftOpensItsDoorAndTakesThePlayersDownOnce) {
  Engine::GameObject* liftObject = w.world().Find("FreightLift");
  ASSERT_TRUE(liftObject);
  auto* lift = liftObject->GetComponent<Core::GoToSecretStage>();
  ASSERT_TRUE(lift && lift->elevator.Get() && lift->resetTrigger.Get());
  Ombrak::ElevatorStageEvent* door = lift->elevator.Get();
  ASSERT_TRUE(door->animator.Get());
  EXPECT_TRUE(door->animator->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
  EXPECT_FALSE(lift->resetTrigger->activeSelf());
  int raised = 0;
  lift->onTriggered += Engine::Callback<>::Lambda(this, [&] { ++raised; });
  // Through the depot until its groups are done (its bags included).
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 2 && stage->CanChanceStoryPath(StageSO::PathID::Secret1); },
                        60 * 240));
  w.tw.Step(2);
  const int boundBlocks = gm->blockBoundCheck;
  const Engine::Vector3 at = liftObject->transform()->position();
  Put(Hero(), at.x, at.z);
  ASSERT_TRUE(w.tw.StepUntil([&] { return lift->triggered; }, 10)) << "the hero walks into the lift";
  const float enteredAt = Engine::Time::time();
  EXPECT_TRUE(door->DoorIsOpen);
  EXPECT_TRUE(Hero()->MyController()->ControllerBlocked()) << "held while the door opens";
  EXPECT_EQ(gm->blockBoundCheck, boundBlocks + 1);
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
  w.tw.Step(2);
  EXPECT_TRUE(door->animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
  // 2 s later: down in the sewers, free again, the sewer's lift door showing.
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->CurrPathID() == StageSO::PathID::Secret1; }, 60 * 3));
  EXPECT_NEAR(Engine::Time::time() - enteredAt, Core::GoToSecretStage::ElevatorStepTime, 0.05f);
  EXPECT_FALSE(Hero()->MyController()->ControllerBlocked());
  EXPECT_TRUE(lift->resetTrigger->activeSelf());
  // The sewer's door flashes as it appears, on the stage's own blinking.
  auto* flash = lift->resetTrigger->GetComponent<Core::StartBlinking>();
  ASSERT_TRUE(flash && gm->Blinking());
  EXPECT_TRUE(gm->Blinking()->IsBlinking(flash));
  EXPECT_EQ(Engine::ServiceRegistry::Find<Core::IBlinkingService>(gm)->StageBlinking(), gm->Blinking());
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(gm->isSecretLevelOne);
  // 2 s more: the hook's event, the bound check back, the secret level marked.
  ASSERT_TRUE(w.tw.StepUntil([&] { return raised > 0; }, 60 * 3));
  EXPECT_NEAR(Engine::Time::time() - enteredAt, 2 * Core::GoToSecretStage::ElevatorStepTime, 0.05f);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(gm->blockBoundCheck, boundBlocks);
  EXPECT_TRUE(gm->isSecretLevelOne);
  EXPECT_FALSE(gm->Blinking()->IsBlinking(flash)) << "one second of blinking, ended";
  EXPECT_TRUE(flash->visual[0]->IsEnabled()) << "and showing";
  // Triggered for good: coming back to it does nothing.
  liftObject->transform()->SetPosition({-40, 0, 5});
  w.tw.Step(3);
  liftObject->transform()->SetPosition(Hero()->transform()->position());
  w.tw.StepSeconds(5);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Secret1);
  lift->onTriggered.code.RemoveTarget(this);
}

// A door that never opens: when its group is asked for all the same, the door's closed test
// holds the group the spawner's time-out and no longer, and then the group comes out.
TEST_F(StageHooks, AJammedDoorHoldsItsGroupOnlyUntilTheReadinessTimeOut) {
  auto* door = w.world().Find("Door 1")->GetComponent<Core::Stages::DoorStandIn>();
  ASSERT_TRUE(door);
  door->openDelay = 1e6f;  // jammed
  const Core::Stages::StageEventKey key{StageEventType::Door, door->StageEventID};
  auto doorsGroupIsDue = [&] {
    const auto* next = stage->NextSectionGroup();
    return next && next->StageEventType() == key && gm->Spawner()->NumberOfEnemiesAlive() == 0;
  };
  ASSERT_TRUE(PlayUntil(doorsGroupIsDue, 60 * 90));
  w.tw.StepSeconds(2);
  ASSERT_TRUE(doorsGroupIsDue()) << "the door is its group's only way in";
  ASSERT_FALSE(door->IsOpen());
  const Core::Stages::EnemySpawnGroup group = *stage->NextSectionGroup();
  ASSERT_FALSE(group.enemySpawn.empty());
  auto outOfTheDoor = [&] {
    for (Unit* e : Enemies()) {
      const Engine::Vector3 p = e->transform()->position(), q = group.enemySpawn.front().spawnPoint;
      if (std::abs(p.x - q.x) < 0.05f && std::abs(p.z - q.z) < 0.05f) return true;
    }
    return false;
  };
  // A scripted source asks for it: it is the current group at once, its enemies wait.
  const int groupIdx = stage->currGrpIdx;
  gm->IrregularGroupChange();
  const float askedAt = Engine::Time::time();
  EXPECT_EQ(stage->currGrpIdx, groupIdx + 1);
  w.tw.StepSeconds(Core::CharacterSpawner::ReadinessTimeout - 0.5f);
  EXPECT_FALSE(outOfTheDoor());
  EXPECT_FALSE(Engine::Log::Contains("Door 1: its enemies are out"));
  ASSERT_TRUE(w.tw.StepUntil(outOfTheDoor, 60 * 5));
  EXPECT_NEAR(Engine::Time::time() - askedAt, Core::CharacterSpawner::ReadinessTimeout, 1.5f / 60);
  EXPECT_FALSE(door->IsOpen());
  EXPECT_TRUE(Engine::Log::Contains("Door 1: its enemies are out")) << "the door's own action follows the spawn";
}

// Counts into the test, which outlives the scene the receiver sits in.
struct Receiver : Engine::Component, Core::Universal::ISignalReceiver {
  int* signals = nullptr;
  void Signal() override {
    if (signals) ++*signals;
  }
};

struct ShortStage : Stage1Play {
  const char* SceneName() const override { return "Stage1Short"; }
  int signals = 0;
  void SetUp() override {
    Stage1Play::SetUp();
    if (HasFatalFailure()) return;
    auto* go = w.tw.Create("Level end signal");
    auto* receiver = go->AddComponent<Receiver>();
    receiver->signals = &signals;
    auto* emitter = go->AddComponent<Core::OnStageCompletedSignalEmitter>();
    emitter->signalReceivers.emplace_back(receiver);
    w.tw.Step(1);
  }
};

TEST_F(ShortStage, TheLevelCompletedSignalGoesOutWhenTheLevelIsWon) {
  bool completed = false;
  gm->onLevelCompleted.Add(Engine::Callback<>::Lambda(this, [&] { completed = true; }));
  ASSERT_TRUE(PlayUntil([&] { return completed; }, 60 * 120));
  EXPECT_EQ(signals, 1);
}

TEST_F(ShortStage, TheStreetSignLightsUpWhenTheLevelIsWon) {
  Engine::GameObject* sign = w.world().Find("ClearSign");
  ASSERT_TRUE(sign);
  auto* swapper = sign->GetComponent<Core::Universal::GraphicSwapper>();
  ASSERT_TRUE(swapper && swapper->secondRenderer.Get());
  ASSERT_TRUE(sign->GetComponent<Core::OnStageCompletedSignalEmitter>());
  Engine::SpriteRenderer* lit = swapper->secondRenderer.Get();
  EXPECT_FALSE(lit->IsEnabled());
  bool completed = false;
  gm->onLevelCompleted.Add(Engine::Callback<>::Lambda(this, [&] { completed = true; }));
  ASSERT_TRUE(PlayUntil([&] { return completed; }, 60 * 120));
  EXPECT_TRUE(lit->IsEnabled()) << "the signal starts the sign's cross-fade";
  gm->onLevelCompleted.RemoveTarget(this);
}

TEST_F(ShortStage, ARestartSendsNoSignal) {
  gm->OnLevelCompleted(stage->stageSO, true, false);
  w.tw.Step(10);
  EXPECT_EQ(signals, 0);
}

// The enemies think within the stage's depth band: a band that misses the street sends the
// zombie off to the band's edge, where it stands while the hero waits in its lane.
TEST_F(ShortStage, TheSecondSectionsZombieComesForAHeroWhoWaits) {
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 1 && !Enemies().empty(); }, 60 * 60));
  Unit* zombie = Enemies().front();
  auto apart = [&] {
    const auto h = Hero()->transform()->position(), z = zombie->transform()->position();
    return std::hypot(h.x - z.x, h.z - z.z);
  };
  EXPECT_GT(apart(), 4.f) << "it spawns ahead of the hero";
  EXPECT_TRUE(w.tw.StepUntil([&] { return apart() < 1.5f; }, 60 * 10))
      << "hero at " << Hero()->transform()->position().x << ", " << Hero()->transform()->position().z
      << "; zombie at " << zombie->transform()->position().x << ", " << zombie->transform()->position().z;
}

struct Bags : Stage1Play {
  Core::Stages::BagsStandIn* event = nullptr;
  Core::Bag* bagA = nullptr;
  Core::Bag* bagB = nullptr;
  void SetUp() override {
    Stage1Play::SetUp();
    if (HasFatalFailure()) return;
    event = w.world().Find("Bags 1")->GetComponent<Core::Stages::BagsStandIn>();
    bagA = w.world().Find("Bag A")->GetComponent<Core::Bag>();
    bagB = w.world().Find("Bag B")->GetComponent<Core::Bag>();
    ASSERT_TRUE(event && bagA && bagB);
    ASSERT_EQ(event->bags.size(), 2u);
    // The critical blows' instant kill is not what these tests look at.
    auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
    if (crit && Hero()->MyCombat()) crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  }
  bool ToTheBags() {
    return PlayUntil([&] { return event->IsRunning(); }, 60 * 180);
  }
};

TEST_F(Bags, TheDepotsBagsDropSlideAndLetTheirZombiesOutLyingDown) {
  EXPECT_EQ(bagA->currentState, Core::BagState::Idle);
  ASSERT_TRUE(ToTheBags());
  EXPECT_EQ(stage->currSectionIdx, 2);
  EXPECT_TRUE(gm->PreventChangingSection()) << "the bags hold the stage";
  // The bag's animator sways it first; the start clip's event lets it fall.
  Engine::Animator* anim = bagA->animator.Get();
  ASSERT_TRUE(anim);
  EXPECT_GE(anim->GetFloat("Speed"), 0.89f);
  EXPECT_LE(anim->GetFloat("Speed"), 1.11f);
  const float startedAt = Engine::Time::time();
  w.tw.Step(1);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Start"));
  EXPECT_EQ(bagA->currentState, Core::BagState::Idle);
  const Engine::Vector3 dropAt = bagA->transform()->position();
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagA->currentState == Core::BagState::Falling; }, 60));
  EXPECT_LT(Engine::Time::time() - startedAt, Core::Bag::EventTimeout) << "from the clip's event, not the time-out";
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagA->currentState == Core::BagState::Walk; }, 60 * 3));
  EXPECT_LT(bagA->transform()->position().y, Core::Bag::GroundY);
  EXPECT_NEAR(bagA->transform()->position().x, dropAt.x, 1e-4f) << "straight down";
  const Engine::Vector3 landed = bagA->transform()->position();
  EXPECT_EQ(bagA->targetPos, landed + bagA->walkingDir);
  EXPECT_NEAR(bagA->walkingDir.magnitude(), 4.472f, 1e-3f);
  const float landedAt = Engine::Time::time();
  w.tw.Step(1);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Slide"));
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagA->currentState == Core::BagState::Spawn; }, 60 * 3));
  EXPECT_NEAR(Engine::Time::time() - landedAt, 1, 0.1f) << "about a second of sliding";
  EXPECT_LT((bagA->targetPos - bagA->transform()->position()).magnitude(), Core::Bag::ArriveDistance);
  // The opening clip's event lets the zombie out.
  const float openedAt = Engine::Time::time();
  w.tw.Step(1);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Open"));
  EXPECT_FALSE(bagA->AnimationFinished);
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagA->AnimationFinished; }, 60 * 3));
  EXPECT_LT(Engine::Time::time() - openedAt, Core::Bag::EventTimeout) << "from the clip's event, not the time-out";
  const float releasedAt = Engine::Time::time();
  // The zombie is out, lying on the floor, a real enemy of the section.
  Unit* fromBag = nullptr;
  for (Unit* e : Enemies())
    if ((e->transform()->position() - bagA->transform()->position()).magnitude() < 0.5f) fromBag = e;
  ASSERT_TRUE(fromBag);
  EXPECT_EQ(fromBag->Animator()->SpawnVariant, Core::Character::SpawnVariants::LayingOnTheGround);
  // Both bags open: the hold ends.
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagB->AnimationFinished; }, 60 * 4));
  w.tw.Step(2);
  EXPECT_FALSE(gm->PreventChangingSection());
  // The emptied bag blinks out 2.5 s later for 1 s.
  ASSERT_TRUE(w.tw.StepUntil([&] { return !bagA->gameObject()->activeInHierarchy(); }, 60 * 5));
  EXPECT_NEAR(Engine::Time::time() - releasedAt, 3.5f, 0.1f);
  // The released zombie can be hurt like any other: the hero's blow takes its hp.
  ASSERT_TRUE(w.tw.StepUntil([&] { return !fromBag->IsImmune(); }, 60 * 3));
  w.tw.Step(90);
  const float hp = fromBag->MyStats()->hp;
  StopThinking(fromBag);
  fromBag->MyController()->SetControllerBlocked(this, Core::Character::Controller::BlockMode::StartBlock, true);
  const Engine::Vector3 z = fromBag->transform()->position();
  Put(Hero(), z.x - 0.9f, z.z);
  Hero()->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step(2);
  for (int i = 0; i < 20 && fromBag->MyStats()->hp >= hp; ++i) Tap("a");
  EXPECT_LT(fromBag->MyStats()->hp, hp);
  // With the bags' zombies down the depot is done and the next section starts.
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 3; }, 60 * 30));
}

TEST_F(Bags, ABagWhoseAnimatorSendsNoEventsGoesOnByItselfAfterTheTimeOut) {
  ASSERT_TRUE(bagB->animator.Get());
  bagB->animator->SetEnabled(false);  // its clips never play, so their events never come
  ASSERT_TRUE(ToTheBags());
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagB->currentState != Core::BagState::Idle; }, 60 * 4));
  const float fellAt = Engine::Time::time();
  EXPECT_EQ(bagB->currentState, Core::BagState::Falling);
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagB->currentState == Core::BagState::Spawn; }, 60 * 4));
  const float spawnAt = Engine::Time::time();
  ASSERT_TRUE(w.tw.StepUntil([&] { return bagB->AnimationFinished; }, 60 * 4));
  EXPECT_NEAR(Engine::Time::time() - spawnAt, Core::Bag::EventTimeout, 0.05f);
  EXPECT_GT(spawnAt, fellAt);
  // Both bags open: the hold ends and the stage goes on.
  ASSERT_TRUE(w.tw.StepUntil([&] { return !gm->PreventChangingSection(); }, 60 * 4));
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 3; }, 60 * 30));
}

TEST_F(Bags, ABagThatNeverOpensHoldsTheStageOnlyUntilTheTimeLimit) {
  bagB->walkingSpeed = 0;  // it lands and never gets anywhere
  ASSERT_TRUE(ToTheBags());
  const float startedAt = Engine::Time::time();
  ASSERT_TRUE(w.tw.StepUntil([&] { return !event->IsRunning(); }, 60 * 20));
  EXPECT_NEAR(Engine::Time::time() - startedAt, event->timeLimit, 0.1f);
  EXPECT_FALSE(bagB->AnimationFinished);
  EXPECT_FALSE(gm->PreventChangingSection());
  EXPECT_TRUE(Engine::Log::Contains("not every bag opened"));
  // The stage goes on: with the zombies down, the next section starts.
  ASSERT_TRUE(PlayUntil([&] { return stage->currSectionIdx == 3; }, 60 * 30));
}

}  // namespace
