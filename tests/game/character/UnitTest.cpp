/*
 * Spawns characters from their templates into a headless world and checks how a unit's timers,
 * set-up, frame passes, state table, clip events and teardown work together. A test builds its own
 * UnitWorld, drives its units through controller moves, messages or direct calls, steps the world,
 * then reads back fields or the logs of recording components. Doubles are installed either as
 * services through Provide or as components on a unit. Their order against Spawn matters: what a
 * unit reads while it is set up has to be there first, while other doubles are added later to show
 * that the unit looks them up afresh. Stepping moves the whole world, so the settle steps of a
 * later spawn also age the units spawned before it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/core/Log.h"
#include "game/character/AnimationEvents.h"
#include "game/character/AnimatorController.h"
#include "game/character/HitStateServices.h"
#include "game/combat/AttackDealer.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterSO.h"
#include "game/character/Team.h"
#include "game/core/StageChangeRegistry.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/CharacterGOActivator.h"
#include "engine/scene/Messages.h"
#include "game/combat/CombatFeedback.h"
#include "game/character/IFootprintManager.h"
#include "game/character/UnitAttachmentViews.h"
#include "game/ui/CharacterIndicator.h"
#include "tests/game/character/HitStateFixtures.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Engine::Vector3;

namespace {

// Time on the clock that the units' end-time fields use. The timer checks read it without a step
// after the setter, so a duration of 2 must show as exactly Now() + 2.
float Now() { return Engine::Time::time(); }

// Each timer gets a long span and then a short one, and the end time tells which of the two won. A
// timer either keeps the later end or takes the newest one, and the table says which.
TEST(UnitTimers, SettersNeverShortenButWhereTheyReplace) {
  UnitWorld w;
  Unit* u = w.Spawn("Vava");
  ASSERT_NE(u, nullptr);
  // One row per setter. The lambdas capture nothing, so they convert to plain function pointers,
  // and the unit comes in as an argument. shortReplaces marks the rows where the second, shorter
  // call has to win.
  struct Case {
    const char* name;
    void (*setLong)(Unit&);
    void (*setShort)(Unit&);
    float (*end)(const Unit&);
    bool shortReplaces;
  } cases[] = {
      {"immune", [](Unit& x) { x.SetImmune(2); }, [](Unit& x) { x.SetImmune(0.5f); },
       [](const Unit& x) { return x.immuneEndTime; }, false},
      {"grab", [](Unit& x) { x.SetGrabImmune(2); }, [](Unit& x) { x.SetGrabImmune(0.5f); },
       [](const Unit& x) { return x.grabImmuneEndTime; }, false},
      {"resistant", [](Unit& x) { x.SetResistant(2); }, [](Unit& x) { x.SetResistant(0.5f); },
       [](const Unit& x) { return x.damageResistantEndTime; }, false},
      {"super", [](Unit& x) { x.SetImmuneOnSuper(2); }, [](Unit& x) { x.SetImmuneOnSuper(0.5f); },
       [](const Unit& x) { return x.superImmuneEndTime; }, true},
      {"dizzy kept", [](Unit& x) { x.SetDizzy(2, false); }, [](Unit& x) { x.SetDizzy(0.5f, false); },
       [](const Unit& x) { return x.dizzyUntill; }, false},
      {"dizzy replaced", [](Unit& x) { x.SetDizzy(2, false); }, [](Unit& x) { x.SetDizzy(0.5f, true); },
       [](const Unit& x) { return x.dizzyUntill; }, true},
  };
  // The rows share one unit and their order is harmless, because each starts with 2 s at the same
  // moment. If the clock reads 10, "immune" must end at 12 after the 0.5 s call, while "super"
  // must end at 10.5. The last row repeats the dizzy timer with its replace flag on and so pulls
  // an end of 12 back to 10.5.
  for (auto& c : cases) {
    c.setLong(*u);
    c.setShort(*u);
    EXPECT_FLOAT_EQ(c.end(*u), Now() + (c.shortReplaces ? 0.5f : 2.f)) << c.name;
  }
  // The ordinary immunity does not touch the grab immunity; an explicit reset stores -1.
  u->ResetGrabImmune();
  // The first row left this end time at Now() + 2, so 3 s is a real extension and passes the rule
  // that an end is not shortened.
  u->SetImmune(3);
  EXPECT_FLOAT_EQ(u->immuneEndTime, Now() + 3);
  EXPECT_FALSE(u->IsGrabImmune());
  u->ResetImmune();
  EXPECT_FLOAT_EQ(u->immuneEndTime, -1);
  EXPECT_TRUE(u->MyHitBox()->IsEnabled());
  // Passing true makes the end exactly 0.5 s from now whatever the table left behind, so the 0.6 s
  // wait below is sure to outlast it.
  u->SetDizzy(0.5f, true);
  EXPECT_TRUE(u->IsDizzy());
  w.tw.StepSeconds(0.6);
  EXPECT_FALSE(u->IsDizzy());

  // Soft immunity carries no end time here: a single step clears it, so a caller that wants it to
  // last has to set it again every frame.
  u->SetSoftImmune(true);
  EXPECT_TRUE(u->SoftImmune());
  w.tw.Step();
  EXPECT_FALSE(u->SoftImmune());
}

// A unit that is initialised again, as when it is reused, must keep its animator bridge, behaviour
// and team object, since others may hold pointers to them. Its stats are made anew, and the
// player-count listener has to move to the new stats without being doubled or lost. The counter
// service is provided before the spawn so that the first stats can subscribe.
TEST(UnitInit, SecondInitKeepsPartsRenewsStatsAndMovesTheSubscription) {
  UnitWorld w;
  Engine::Multicast<int>& playerCount = w.Provide<PlayerCounter>("CharacterSpawner").changed;
  Unit* u = w.Spawn("Zombie", {}, 2);
  ASSERT_NE(u, nullptr);
  AnimatorController* bridge = u->Animator();
  CharacterBehaviour* behaviour = u->MyCharacterBehaviour();
  Team* team = u->MyTeam();
  BaseCharacterStats* oldStats = u->MyStats();
  EXPECT_EQ(playerCount.Count(), 1u);
  // Marked dead by hand so that the check after the second Init shows that the flag is really
  // cleared.
  u->IsDead = true;
  // The new Team carries another number, yet the unit goes on using its old team object. The check
  // below compares only the pointer.
  u->Init(u->GetCharacterSO(), nullptr, std::make_shared<Team>(5, u));
  EXPECT_FALSE(u->IsDead);
  EXPECT_EQ(u->Animator(), bridge);
  EXPECT_EQ(u->MyCharacterBehaviour(), behaviour);
  EXPECT_EQ(u->MyTeam(), team);
  EXPECT_NE(u->MyStats(), oldStats);
  // Only the new copy hears player-count changes: the old one is gone.
  EXPECT_EQ(playerCount.Count(), 1u);
  // Raising the event here, and not only counting listeners, shows that the call works once the
  // first stats have been replaced.
  playerCount(2);
  EXPECT_EQ(bridge->QueuedCount(), 1u);  // the queued Reset of the second Init
  // Switching the object off drops the subscription, so a unit that lies inactive does not react
  // to player-count changes.
  u->gameObject()->SetActive(false);
  EXPECT_EQ(playerCount.Count(), 0u);
}

// A hit is let through first and immunity is set only afterwards. The unit then has to return the
// lost health, drop the attack record and shut its body box for as long as the immunity lasts.
TEST(UnitPasses, FixedStepGivesBackTheDamageOfAHitTakenWhileImmune) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Unit* u = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 40);
  ASSERT_TRUE(hero && u);
  u->useFixed = true;
  const float hp0 = u->MyStats()->hp;
  // The hero's jab lands and reception keeps its record; the zombie turns immune meanwhile.
  hero->MyController()->AddMove(MoveType::A, true);
  // Keeps the first record seen, because the give-back clears the unit's own pointer later. It is
  // compared with null and not dereferenced, so it may outlive the record.
  const Core::AttackInstance* seen = nullptr;
  // Health ends where it began, which would look the same if the jab had missed. The lowest value
  // over the run proves that damage was taken in between.
  float lowest = hp0;
  for (int f = 0; f < 30; ++f) {
    u->MyStats()->hpShouldBeReduced = false;  // the stats' latch lets the give-back through
    w.tw.Step(1);
    if (!seen) seen = u->EnemyAttackInstance();
    lowest = std::min(lowest, u->MyStats()->hp);
    // Set after the step in which the hit showed, so the damage is already booked and a later step
    // has to undo it. The 1.1 s wait at the end outlasts this 1 s even if it was set in the last
    // round of the loop.
    if (seen && !u->IsImmune()) u->SetImmune(1);  // immune while the hit still shows
  }
  ASSERT_NE(seen, nullptr) << "the hit showed with reception's record";
  EXPECT_LT(lowest, hp0) << "the jab hurt";
  EXPECT_FLOAT_EQ(u->MyStats()->hp, hp0) << "and its damage came back while immune";
  EXPECT_EQ(u->LastAttack(), nullptr) << "the give-back used the record up";
  EXPECT_EQ(u->GetComponent<UnitCombat>()->enemyAttackInstance, nullptr);
  EXPECT_FALSE(u->MyHitBox()->IsEnabled()) << "an immune body takes no hits";
  w.tw.StepSeconds(1.1);
  EXPECT_TRUE(u->MyHitBox()->IsEnabled());
}

// The late pass recomputes the body box from the sprite drawn in that frame, but only its height.
// Width and depth position stay those of the default box.
TEST(UnitPasses, LatePassFitsTheBodyBoxToTheSprite) {
  UnitWorld w;
  Unit* u = w.Spawn("Vava", {0, 0, 0});
  ASSERT_NE(u, nullptr);
  Engine::BoxCollider* box = u->MyHitBox();
  // x is the sprite's upper edge and y its lower one, so their difference is the height: edges at
  // 1.8 and 0 would ask for a box 1.8 high.
  const Engine::Vector4 s = u->MyCharacterVisual()->SpriteSize();
  EXPECT_GT(s.x - s.y, 1.f);
  // Height follows the sprite (box and sprite share the depth scale), depth and width the template.
  EXPECT_NEAR(box->size.y, s.x - s.y, 0.02f);
  // Extents are half sizes, hence the factor of two against the collider's full size.
  EXPECT_FLOAT_EQ(box->size.x, 2 * u->defaultHitBox.extents.x);
  EXPECT_FLOAT_EQ(box->center.z, u->defaultHitBox.center.z);
}

// Counts the frame hooks it hears.
struct CountingState : CharacterAnimationState {
  int updates = 0, lateUpdates = 0;
  // The base class takes a list of names, since one logic state may serve several. This one
  // answers to a single name, the key under which the table finds it.
  CountingState(IUnit* u, std::string name) : CharacterAnimationState(u, {std::move(name)}) {}
  void OnStateUpdate() override { ++updates; }
  void OnStateLateUpdate() override { ++lateUpdates; }
};

// Frame hooks go to whatever logic state belongs to the current record's name at that moment. A
// table that cached the state when it was entered would keep feeding the wrong one after a
// replacement or a rename, and the counters would show it.
TEST(UnitPasses, TheFrameHooksFollowTheCurrentRecordsLogicStateAsItIsReplacedOrRenamed) {
  UnitWorld w;
  Unit* u = w.Spawn("Vava", {0, 0, 0});
  ASSERT_NE(u, nullptr);
  // The spawn state must be over first. Otherwise the unit could change state by itself during the
  // single steps below, and the counts would no longer tell anything about replacing or renaming.
  w.SettleSpawn(u);
  StateTable& table = u->Animator()->States();
  RunningAnimOptimize* current = nullptr;
  // The current record is picked from the animator's own behaviours, which shows that the table
  // points at a record this animator really owns before the test renames it.
  for (auto* r : u->MyAnimator()->GetBehaviours<RunningAnimOptimize>())
    if (r == table.CurrentRecord(0)) current = r;
  ASSERT_NE(current, nullptr);
  const std::string name = current->stateName;

  // A state registered over the playing one's name takes its frames at once.
  auto replacing = std::make_shared<CountingState>(u, name);
  // The name is already registered by the unit's set-up, so the replace flag is needed for the new
  // state to take its place.
  ASSERT_TRUE(u->Animator()->AddState(replacing, /*replace*/ true));
  EXPECT_EQ(table.CurrentState(0), replacing.get());
  w.tw.Step(1);
  ASSERT_EQ(table.CurrentRecord(0), current) << "nothing asks the idle hero to leave its state";
  EXPECT_EQ(replacing->updates, 1);
  EXPECT_EQ(replacing->lateUpdates, 1);

  // The playing record renamed: the frames go to the logic state of its new name.
  auto renamed = std::make_shared<CountingState>(u, "RenamedForTheTest");
  ASSERT_TRUE(u->Animator()->AddState(renamed, false));
  EXPECT_EQ(replacing->updates, 1) << "registering another name changes nothing";
  // Only the record's name changes; the animator goes on playing the same state. After the next
  // step the old counter must still read 1 and the new one must have gone from 0 to 1.
  current->SetFakeNameAndHash("RenamedForTheTest", true);
  w.tw.Step(1);
  EXPECT_EQ(replacing->updates, 1);
  EXPECT_EQ(renamed->updates, 1);
  EXPECT_EQ(renamed->lateUpdates, 1);
  // With no logic state under the name, the lookup gives null and the frame pass has to skip the
  // hooks. The counter staying at 1 shows that the previous state is not kept as a fallback.
  current->SetFakeNameAndHash("NoLogicState", true);
  EXPECT_EQ(table.CurrentState(0), nullptr);
  w.tw.Step(1);
  EXPECT_EQ(renamed->updates, 1) << "a name without a logic state runs none";
}

// Checks which states a unit registers at set-up: a common list on layer 0, plus rows that depend
// on the character and on the active modifiers.
TEST(StateSet, RegistersTheTableAndTheConditionalRows) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava");
  ASSERT_NE(hero, nullptr);
  StateTable& t = hero->Animator()->States();
  for (const char* n : {"Move", "Run", "Idle", "Hit", "Fall Hit", "Burn Hit", "Lying Down Hit", "Slide Hit",
                        "Freeze Hit", "Throw Hit", "Trapped Hit", "Hurricane Hit", "Jump", "ReverseJump", "Attack",
                        "JumpAttack", "ChaseAttack", "Block", "GrabAttack", "GrabAttackHold", "Super", "TrappedDespawn",
                        "Stand", "Trapped", "Grab", "Die", "Fall Die", "Instant Die", "In Ground Die", "UseWeapon",
                        "Pickup", "Win", "Lose", "StandFromTrap", "SpawnFromGround", "Spawn", "SpawnLaying",
                        "JumpInSpawn", "InstantSpawn", "BonusLvlThrow", "Dizzy"})
    EXPECT_NE(t.GetState(0, StringToHash(n)), nullptr) << n;
  // A stun source brings the aura on layer 1; no boss rows for a hero.
  EXPECT_NE(t.GetState(1, StringToHash("Aura")), nullptr);
  EXPECT_EQ(t.GetState(0, StringToHash("Boss Jump")), nullptr);
  // Two names lead to the same state object, so going from one to the other does not change the
  // logic that runs.
  EXPECT_EQ(t.GetState(0, StringToHash("Move")), t.GetState(0, StringToHash("Run")));

  // Without charged attacks the aura is left out, the dizzy state stays.
  FakeModifiers& mods = w.Provide<FakeModifiers>("Modifiers");
  // Set before the second spawn because the table is filled while a unit is set up. The second
  // hero differs from the first in nothing but this flag and its position.
  mods.values.NoChargedAttacks = true;
  Unit* second = w.Spawn("Vava", {3, 0, 0});
  EXPECT_EQ(second->Animator()->States().GetState(1, StringToHash("Aura")), nullptr);
  EXPECT_NE(second->Animator()->States().GetState(0, StringToHash("Dizzy")), nullptr);
  EXPECT_EQ(second->Animator()->OutsideBlockAnyState, 10);
}

// Feeds records straight into the state table, without playing clips, to pin down two entry rules:
// reversing a jump mirrors the horizontal speed once, and entering idle again under the same name
// leaves a running push alone.
TEST(StateSet, ReverseJumpFlipsOncePerFreshEntryAndIdleReentryKeepsAPush) {
  UnitWorld w;
  Unit* u = w.Spawn("Vava");
  auto* m = u->MyCharacterMovement();
  StateTable& t = u->Animator()->States();
  // The two idle records are separate objects with one name, so the table has to recognise the
  // re-entry by name and not by pointer.
  RunningAnimOptimize jump("Jump"), reverse("ReverseJump"), idle("Idle"), idle2("Idle");
  t.ShuffleCurrentState(&jump, 0);
  m->Velocity.x = 4;
  t.ShuffleCurrentState(&reverse, 0);
  EXPECT_FLOAT_EQ(m->Velocity.x, -4);
  EXPECT_FLOAT_EQ(m->lastVelocity.x, -4);
  // The speed goes from 4 to -4 on the first entry. A flip on every call would bring it back to 4
  // here and send the jumper the wrong way.
  t.ShuffleCurrentState(&reverse, 0);  // repeated: no second flip
  EXPECT_FLOAT_EQ(m->Velocity.x, -4);

  // Idle is entered before the push begins, so whatever a fresh entry resets is already done and
  // only the repeated entry can cancel the push.
  t.ShuffleCurrentState(&idle, 0);
  Core::ConstantSpeedInstance push;
  push.velocity = {3, 0, 0};
  m->StartConstantSpeed(push, true);
  t.ShuffleCurrentState(&idle2, 0);  // the same name again
  EXPECT_TRUE(m->HasActiveConstantSpeedBehaviour());
}

}  // namespace

namespace {

// The two quick deaths differ in what they ask of the handler, and once the handler reports dying,
// an enemy's blow must leave neither damage nor an attack record.
TEST(UnitDying, QuickDeathsGoThroughTheDyingHandlerAndADyingUnitIgnoresBlows) {
  UnitWorld w;
  auto* handler = w.tw.Create("DyingHandler")->AddComponent<RecordingDyingHandler>();
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0, handler);
  Unit* zombie = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 40);
  ASSERT_TRUE(hero && zombie);
  EXPECT_EQ(hero->MyDyingHandler(), handler);

  // This route skips StartDying, so the handler is told only of the aftermath and goes on
  // reporting that the unit is not dying.
  hero->QuickKill();
  EXPECT_EQ(handler->log, (std::vector<std::string>{"AfterDie"}));
  EXPECT_FALSE(handler->IsDying());

  // The log is not cleared in between, so its first entry still belongs to the kill above. From
  // here on the handler's dying flag stays true, which the blow test below relies on.
  hero->QuickStartDying();
  EXPECT_EQ(handler->log, (std::vector<std::string>{"AfterDie", "StartDying", "AfterDie"}));
  const float hp = hero->MyStats()->hp;
  EXPECT_GT(hp, 0) << "the stats were reset";
  // The zombie's swing reaches a unit that is dying: nothing happens.
  zombie->MyCharacterMovement()->ForceFlipToLeft();
  // The zombie stands at x = 0.8 and the hero at 0, so it has to face left for its swing to reach
  // him.
  zombie->MyController()->AddMove(MoveType::A, true);
  // Remembers whether the hitbox was open in any step. Without it, unchanged health could simply
  // mean that the zombie did not attack.
  bool swung = false;
  for (int f = 0; f < 40; ++f) {
    w.tw.Step(1);
    swung |= zombie->GetComponent<UnitCombat>()->MyAttackDealer()->ColliderOn();
  }
  EXPECT_TRUE(swung);
  EXPECT_FLOAT_EQ(hero->MyStats()->hp, hp);
  EXPECT_EQ(hero->LastAttack(), nullptr);
}

}  // namespace

namespace {

// Takes the place of the footprint emitter and keeps its calls in order as short texts, so a test
// can check both the sequence and the number of prints.
class RecordingFootprints : public Engine::Component, public Core::Character::IFootprintManager {
 public:
  std::vector<std::string> log;
  void ResetEmitter() override { log.push_back("reset"); }
  void StartEmitting() override { log.push_back("start"); }
  // The text holds the foot, then looksLeft, then the direction as a number: a left foot facing
  // left with direction 0 reads "print L10".
  void EmitFootprint(int looksLeft, bool rightFoot, FootPrintDirection d) override {
    log.push_back(std::string("print ") + (rightFoot ? "R" : "L") + std::to_string(looksLeft) + std::to_string(int(d)));
  }
  void EmitSplash(int looksLeft, bool rightFoot) override {
    log.push_back(std::string("splash ") + (rightFoot ? "R" : "L") + std::to_string(looksLeft));
  }
  // Compares whole entries, so "print L1" would not count a "print L10".
  int Count(const std::string& what) const { return int(std::count(log.begin(), log.end(), what)); }
};

// Stands in for the movement sound service and keeps what was played and on which surface. The
// last argument of Play is dropped.
class RecordingSteps : public Provides<IMovementSoundPlayer> {
 public:
  struct Step {
    Core::CharacterAudioType audio;
    Core::SurfaceType surface;
    MovementSoundType movement;
  };
  std::vector<Step> steps;
  void Play(Core::CharacterAudioType a, Core::SurfaceType s, MovementSoundType m, float) override {
    steps.push_back({a, s, m});
  }
};

// Follows one second of walking through the clip's events: each footfall should give one print,
// one splash and one sound, all agreeing on facing and surface.
TEST(UnitClipEvents, EachFootOfTheWalkStepsOnTheSurfaceAndLeavesItsPrint) {
  UnitWorld w;
  auto& sounds = w.Provide<RecordingSteps>("AudioMovementPlayer");
  Unit* zombie = w.Spawn("Zombie", {0, 0, 2}, 2, 40);
  ASSERT_NE(zombie, nullptr);
  // Added after the spawn and still heard, so the emitter is not fixed once and for all during
  // set-up.
  auto* prints = zombie->transform()->GetChild(0)->gameObject()->AddComponent<RecordingFootprints>();
  // The front entry of this list is the surface the unit stands on and wins over the stage's
  // default.
  zombie->surfaces.push_front(Core::SurfaceType::Sand);
  // Walking left for a second: both feet, facing left, on sand.
  zombie->MyController()->AddDirection({-1, 0});
  w.tw.StepSeconds(1.0);
  EXPECT_GE(prints->Count("print L10"), 1);
  EXPECT_GE(prints->Count("print R10"), 1);
  EXPECT_EQ(prints->Count("print L10"), prints->Count("splash L1"));
  EXPECT_EQ(prints->Count("print L00") + prints->Count("print R00"), 0) << "every print faced left";
  // One sound per print. Both feet were shown above to have stepped, so the loop below does not
  // pass on an empty list.
  ASSERT_EQ(int(sounds.steps.size()), prints->Count("print L10") + prints->Count("print R10"));
  for (auto& st : sounds.steps) {
    EXPECT_EQ(st.audio, zombie->MyCharacterPlaystyle()->AudioConfiguration().audioType);
    EXPECT_EQ(st.surface, Core::SurfaceType::Sand);
    EXPECT_EQ(st.movement, MovementSoundType::Walking);
  }
}

// The test instantiates a unit that carries this checker, so the class has to be cloneable for the
// copy to receive one of its own.
class BloodPoolChecker : public Engine::Component, public ICapsuleCollisionChecker {
 public:
  ENGINE_CLONEABLE(BloodPoolChecker)
};
ENGINE_REGISTER_CLASS(BloodPoolChecker, "CharacterTesting.BloodPoolChecker");

// Covers a unit with no checker, where the event must do nothing, and a copied unit, where it must
// switch the copy's checker and leave the original's alone.
TEST(UnitClipEvents, TheBloodPoolCheckerAmongTheChildrenIsSwitchedByItsEvent) {
  UnitWorld w;
  Unit* zombie = w.Spawn("Zombie", {0, 0, 2}, 2, 0);
  ASSERT_NE(zombie, nullptr);
  zombie->EnableElipseCollisionChecker(false);  // none among its children: nothing to switch
  // A checker under the unit, as a template carries it: a copy finds its own at its first Init.
  Engine::GameObject* pool = w.tw.Create("BloodPool");
  pool->transform()->SetParent(zombie->transform(), false);
  auto* checker = pool->AddComponent<BloodPoolChecker>();
  // Copies the zombie with its children, the new pool included. The copy needs its own Init before
  // it knows its checker.
  Engine::GameObject* copy = w.tw.world().Instantiate(*zombie->gameObject());
  Unit* other = copy->GetComponent<Unit>();
  other->Init(zombie->GetCharacterSO(), nullptr, std::make_shared<Team>(2, other));
  auto* own = copy->GetComponentInChildren<BloodPoolChecker>(true);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(other->MyCapsuleCollisionChecker(), own);
  other->EnableElipseCollisionChecker(false);
  EXPECT_FALSE(own->IsEnabled());
  EXPECT_TRUE(checker->IsEnabled()) << "the original's checker is its own";
  other->EnableElipseCollisionChecker(true);
  EXPECT_TRUE(own->IsEnabled());
}

// Sharing the controller asset saves building it per unit, but only works if nothing a single unit
// changes is stored on it. Records, current state and parameters are therefore compared between
// two zombies.
TEST(UnitInit, UnitsOfAKindShareOneControllerAndKeepTheirOwnStateOnIt) {
  UnitWorld w;
  Unit* a = w.Spawn("Zombie", {0, 0, 2}, 2);
  Unit* b = w.Spawn("Zombie", {4, 0, 2}, 2);
  Unit* hero = w.Spawn("Vava", {-4, 0, 2});
  Engine::Animator* aa = a->MyAnimator();
  Engine::Animator* ba = b->MyAnimator();
  ASSERT_TRUE(aa && ba && hero->MyAnimator() && aa->runtimeAnimatorController());
  EXPECT_EQ(aa->runtimeAnimatorController(), ba->runtimeAnimatorController());
  EXPECT_NE(aa->runtimeAnimatorController(), hero->MyAnimator()->runtimeAnimatorController());

  // Each animator has its own records on the shared states...
  auto mine = aa->GetBehaviours<Engine::StateMachineBehaviour>();
  auto theirs = ba->GetBehaviours<Engine::StateMachineBehaviour>();
  ASSERT_FALSE(mine.empty());
  ASSERT_EQ(mine.size(), theirs.size());
  for (size_t i = 0; i < mine.size(); ++i) EXPECT_NE(mine[i], theirs[i]);
  // ...and its own state and parameter values.
  const int bState = ba->GetCurrentAnimatorStateInfo(0).nameHash;
  // Looks for a state the second zombie is not in and that has no transitions of its own, so the
  // first one stays there once put into it. Zero means that none was found.
  int other = 0;
  for (const auto& st : aa->runtimeAnimatorController()->layers[0].states)
    if (st.nameHash != bState && st.transitions.empty()) other = st.nameHash;
  ASSERT_NE(other, 0);
  aa->Play(other, 0, 0.f);
  // An update of zero length applies the Play request without letting any time pass.
  aa->Update(0.f);
  EXPECT_EQ(aa->GetCurrentAnimatorStateInfo(0).nameHash, other);
  EXPECT_EQ(ba->GetCurrentAnimatorStateInfo(0).nameHash, bState);
  for (const auto& p : aa->runtimeAnimatorController()->parameters) {
    if (p.type != Engine::AnimatorControllerParameterType::Float) continue;
    // Adding 7 to the other animator's value guarantees that the two differ, so a shared parameter
    // store would be noticed whatever the default is.
    float before = ba->GetFloat(p.nameHash);
    aa->SetFloat(p.nameHash, before + 7.f);
    EXPECT_EQ(ba->GetFloat(p.nameHash), before) << p.name;
  }
}

// A copy inherits whatever was switched on in its source, so Init has to put the aura out on the
// copy without touching the original's activator.
TEST(UnitInit, TheAurasObjectStartsSwitchedOff) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava");
  ASSERT_NE(hero, nullptr);
  ASSERT_FALSE(hero->MyCharacterPlaystyle()->StunSources().empty());
  auto key = hero->MyCharacterPlaystyle()->StunSources().front();
  Core::CharacterGOActivator* mine = hero->MyGOActivator();
  ASSERT_NE(mine, nullptr);
  mine->SetActive(key, true, false);
  // A copy taken while the aura glows, as a pool hands one out: its first Init puts it out.
  Engine::GameObject* copy = w.tw.world().Instantiate(*hero->gameObject());
  auto* theirs = copy->GetComponentInChildren<Core::CharacterGOActivator>(true);
  ASSERT_NE(theirs, nullptr);
  // Makes sure the copy really arrives glowing; otherwise finding it dark after Init would prove
  // nothing.
  ASSERT_TRUE(theirs->IsActive(key));
  Unit* other = copy->GetComponent<Unit>();
  other->Init(hero->GetCharacterSO(), nullptr, std::make_shared<Team>(1, other));
  EXPECT_EQ(other->MyGOActivator(), theirs);
  EXPECT_FALSE(theirs->IsActive(key));
  EXPECT_TRUE(mine->IsActive(key)) << "the original's glow is its own";
}

// Two clip events with side effects: the walk clip must reset the emitter before starting it, and
// the attack clip must hand its hit to a weapon when one is in use.
TEST(UnitClipEvents, WalkingStartsTheFootprintsAndAWeaponTakesTheSwing) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 40);
  ASSERT_NE(hero, nullptr);
  auto* prints = hero->transform()->GetChild(0)->gameObject()->AddComponent<RecordingFootprints>();
  hero->MyController()->AddDirection({1, 0});
  w.tw.Step(10);
  ASSERT_GE(prints->log.size(), 2u) << "the walk clip's first event";
  EXPECT_EQ(prints->log[0], "reset");
  EXPECT_EQ(prints->log[1], "start");

  // A weapon in use takes the clip's set-collider event: the hitbox stays shut.
  hero->MyController()->AddDirection({0, 0});
  // Gives the walk time to end, so that the attack starts from standing.
  w.tw.Step(20);
  auto* weapons = hero->gameObject()->AddComponent<FakeWeapons>();
  weapons->armed = true;
  hero->MyController()->AddMove(MoveType::A, true);
  bool opened = false;
  for (int f = 0; f < 30; ++f) {
    w.tw.Step(1);
    opened |= hero->GetComponent<UnitCombat>()->MyAttackDealer()->ColliderOn();
  }
  // The fake counts a use only while a weapon is marked as in use, and the test does not mark one.
  // A count therefore also shows that the unit marked it before the clip's event came.
  EXPECT_GE(weapons->uses, 1);
  EXPECT_FALSE(opened);
}

// Sends the two debug events as messages, the way clip events arrive. The push acts on the enemy
// roster and needs a player slot; the collision report speaks up for an attack hitbox and stays
// silent for a body.
TEST(UnitClipEvents, DebugEventsPushTheEnemiesAwayAndNameAHitboxThatTouched) {
  UnitWorld w;
  auto& game = w.Provide<FakeGame>("Game");
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Unit* zombie = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
  ASSERT_TRUE(hero && zombie);
  // The zombie has to be past its spawn immunity before it is pushed, so that the push can show as
  // a hit.
  w.SettleSpawn(zombie);
  game.Roster(2).Add(zombie);
  hero->hasPlayerSlot = false;
  ASSERT_TRUE(Engine::Messages::Send(*hero->gameObject(), "DebugPushBackEnemies"));
  EXPECT_EQ(HitStateServices::Count("PushUnit", zombie->UnitName()), 0) << "only a hero with a player slot pushes";
  hero->hasPlayerSlot = true;
  ASSERT_TRUE(Engine::Messages::Send(*hero->gameObject(), "DebugPushBackEnemies"));
  EXPECT_EQ(HitStateServices::Count("PushUnit", zombie->UnitName()), 1);
  EXPECT_TRUE(hero->IsImmune());
  // The push is recorded at once, but the hit reaches the animator's flag only with the next step.
  w.tw.Step(1);
  EXPECT_TRUE(zombie->Animator()->IsHit) << "the pushed enemy falls";

  Engine::Log::Clear();
  Engine::Collider* body = zombie->gameObject()->GetComponent<Engine::Collider>();
  Engine::Collider* hitbox = zombie->GetComponent<UnitCombat>()->MyAttackDealer()->GetComponent<Engine::Collider>();
  ASSERT_TRUE(body && hitbox);
  Engine::MessageArg arg;
  arg.kind = Engine::MessageArg::Kind::Object;
  arg.objectValue = body;
  Engine::Messages::Send(*hero->gameObject(), "DebugCollision", arg);
  EXPECT_EQ(Engine::Log::Count("Attack superior: "), 0u) << "a body is no attack hitbox";
  arg.objectValue = hitbox;
  Engine::Messages::Send(*hero->gameObject(), "DebugCollision", arg);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "Attack superior: " + zombie->UnitName()));
  const std::string parent = hitbox->transform()->parent()->gameObject()->name();
  // The hero is a root object, so its parent is written as NULL, while the hitbox's real parent is
  // named on the other side.
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error,
                                    "Collider:<color=green> GO: " + hero->gameObject()->name() +
                                        " </color> Collided with: <color=red>other: " + hitbox->gameObject()->name() +
                                        " </color>\n<color=green>GO PARENT: <color=red> NULL </color> </color>|| "
                                        "<color=red>OTHER PARENT: <color=green>" +
                                        parent + "</color></color>"));
}

// The events are sent to the holder but act on the unit it holds: the zombie's sprite goes and
// comes back while the hero's stays visible.
TEST(UnitClipEvents, VisualEventsHideAndShowTheHeldUnit) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Unit* zombie = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
  ASSERT_TRUE(hero && zombie);
  auto* grab = hero->gameObject()->AddComponent<FakeGrapple>();
  grab->held = zombie;
  EXPECT_EQ(hero->GrappledUnit(), zombie);
  ASSERT_TRUE(Engine::Messages::Send(*hero->gameObject(), "DisableVisual"));
  EXPECT_FALSE(zombie->MyCharacterVisual()->visual[0]->IsEnabled());
  EXPECT_TRUE(hero->MyCharacterVisual()->visual[0]->IsEnabled());
  ASSERT_TRUE(Engine::Messages::Send(*hero->gameObject(), "EnableVisual"));
  EXPECT_TRUE(zombie->MyCharacterVisual()->visual[0]->IsEnabled());
}

}  // namespace

namespace {

class FakePause : public Provides<Core::IPauseMenu> {
 public:
  // Handed out by address, so units subscribe to this very object and the test can raise the
  // resume itself.
  Engine::Multicast<> resumed;
  bool IsActive() const override { return false; }
  void ReturnToMainMenu() override {}
  Engine::Multicast<>* ResumeEvent() override { return &resumed; }
};

// Both modifiers are set before the spawns, because the damage multiplier is taken over while a
// unit is set up. Only the enemy gets the factor 2; the hero stays at 1.
TEST(UnitModifiers, StrongerEnemiesHitHarderAndAResumingPressDoesNotAttack) {
  UnitWorld w;
  auto& mods = w.Provide<FakeModifiers>("Modifiers");
  mods.values.StrongerEnemies = true;
  mods.values.DefaultDamageMultiplier = 2;
  auto& pause = w.Provide<FakePause>("PauseMenu");
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Unit* zombie = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 40);
  ASSERT_TRUE(hero && zombie);
  EXPECT_FLOAT_EQ(zombie->GetComponent<UnitCombat>()->MyAttackDealer()->AttackDMGMultiplier(), 2);
  EXPECT_FLOAT_EQ(hero->GetComponent<UnitCombat>()->MyAttackDealer()->AttackDMGMultiplier(), 1);

  // The press that closed the pause menu is read as let go in the next pass.
  hero->MyController()->AddMove(MoveType::A, true);
  // Raised while the press is still waiting to be read. The next step must turn it into a release
  // and clear the after-pause flag, so that later presses count again.
  pause.resumed.Invoke();
  w.tw.Step(1);
  EXPECT_FALSE(hero->MyAnimator()->GetBool("APressed"));
  EXPECT_TRUE(hero->MyAnimator()->GetBool("AReleased"));
  EXPECT_FALSE(hero->Animator()->afterPause);
}

}  // namespace

namespace {

TEST(UnitVisual, TheDyingHandlersListenerRestoresTheLayers) {
  UnitWorld w;
  Unit* zombie = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
  ASSERT_NE(zombie, nullptr);
  CharacterVisual& v = *zombie->MyCharacterVisual();
  v.SetLayer(40);
  ASSERT_EQ(v.visual[0]->sortingOrder, 40);
  // The cast selects the overload that serves as the dying handler's listener. The handler itself
  // is not needed for the reset, so null will do.
  v.ResetLayers(static_cast<Core::IDyingHandler*>(nullptr));
  EXPECT_EQ(v.visual[0]->sortingOrder, v.defaultLayers[0]);
}

}  // namespace

namespace {

/// The input manager's object, where a player's input waits between units.
class InputHome : public Provides<IInputHome> {
 public:
  Engine::Transform* InputParent() const override { return transform(); }
};

// Runs once with an input manager and once without. With one, the player's input must survive the
// unit's destruction and move to the manager; without one, it goes down with its parent.
TEST(UnitLifecycle, ADestroyedUnitHandsItsPlayersInputBackToTheInputManager) {
  for (bool withManager : {true, false}) {
    UnitWorld w;
    if (withManager) w.Provide<InputHome>("InputManager");
    Unit* hero = w.Spawn("Vava");
    ASSERT_NE(hero, nullptr);
    // The real input manager takes the service over once the managers' scene is up.
    auto* home = Engine::ServiceRegistry::Find<IInputHome>(hero);
    if (withManager) {
      ASSERT_NE(home, nullptr);
    }
    Engine::GameObject* inputGo = w.tw.Create("PlayerInput");
    inputGo->transform()->SetParent(hero->transform(), false);
    inputGo->SetActive(false);  // an inactive input object is found too
    // The handle reads as null once its object is destroyed, so it can be asked after the unit is
    // gone, where a raw pointer would dangle.
    Engine::Ref<Engine::PlayerInput> input(inputGo->AddComponent<Engine::PlayerInput>());
    w.tw.Step(1);
    Engine::Destroy(hero->gameObject());
    // Destruction is carried out with the step, not at the call, so the outcome can be read only
    // after it.
    w.tw.Step(1);
    // Branches on the service actually found and not on withManager, so the expectation fits
    // whatever the unit itself could find.
    if (home) {
      ASSERT_TRUE(input.Get()) << "the input object went with its unit";
      EXPECT_EQ(input->transform()->parent(), home->InputParent());
    } else {
      EXPECT_FALSE(input.Get()) << "without an input manager the input object goes with the unit";
    }
  }
}

}  // namespace

namespace {

class StageSurface : public Provides<IStageSurface> {
 public:
  Core::SurfaceType surface = Core::SurfaceType::Sand;
  Core::SurfaceType DefaultSurface() const override { return surface; }
};

// Keeps the flag of each show request, so the log tells both how often the marker was shown and
// whether permanently.
class Marker : public Engine::Component, public ICharacterIndicator {
 public:
  std::vector<bool> shown;
  void ShowIndicator(bool permanent) override { shown.push_back(permanent); }
  void SetPlayerColor(const std::shared_ptr<Core::PlayerColorSO>&) override {}
};

// Checks where a unit gets its helpers from and in what order: own surface list before the
// stage's, an installed pick-up service before the unit's own, a weapon component on its object
// before the built-in manager.
TEST(UnitLookUps, SurfacePickupsWeaponHolderAndIndicatorComeFromTheStageAndTheTemplate) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava");
  ASSERT_NE(hero, nullptr);
  // No stage data: the plain surface; the unit's own pick-up manager, nothing in reach.
  EXPECT_EQ(hero->CurrentSurface(), Core::SurfaceType::Default);
  ASSERT_NE(hero->MyPickupManager(), nullptr);
  EXPECT_FALSE(hero->MyPickupManager()->IsOnPickup(*hero));
  // Both services arrive after the hero was set up, and the very next questions already use them,
  // so the unit must not hold on to its earlier answers.
  auto& stage = w.Provide<StageSurface>("Stage");
  auto& pickups = w.Provide<FakePickups>("ItemManager");
  EXPECT_EQ(hero->CurrentSurface(), Core::SurfaceType::Sand);
  EXPECT_EQ(hero->MyPickupManager(), &pickups);
  hero->surfaces.push_front(Core::SurfaceType::Water);
  EXPECT_EQ(hero->CurrentSurface(), Core::SurfaceType::Water);
  (void)stage;

  // The root's clip-event relay, the activator and the hitbox the template gives.
  EXPECT_EQ(hero->AnimationEvents(), hero->GetComponent<Core::Character::AnimationEvents>());
  EXPECT_NE(hero->AnimationEvents(), nullptr);
  EXPECT_EQ(hero->MyGOActivator(), hero->GetComponentInChildren<Core::CharacterGOActivator>(true));
  EXPECT_NE(hero->MyGOActivator(), nullptr);
  EXPECT_EQ(hero->MyAttackDealer(), hero->GetComponentInChildren<Core::AttackDealer>(true));
  EXPECT_NE(hero->MyAttackDealer(), nullptr);
  EXPECT_EQ(hero->MyCapsuleCollisionChecker(), nullptr) << "the template carries none";

  // A weapon view put on the unit's own object answers from the next question on, and the
  // unit's own manager again once it goes.
  w.tw.Step(1);
  auto* ownWeapons = hero->MyWeaponManager();
  ASSERT_NE(ownWeapons, nullptr);
  auto* beside = hero->gameObject()->AddComponent<FakeWeapons>();
  EXPECT_EQ(hero->MyWeaponManager(), beside);
  w.tw.Step(1);
  EXPECT_EQ(hero->MyWeaponManager(), beside);
  // Removed at once and not at the next step, so the question right after it already has to fall
  // back to the unit's own manager.
  w.tw.world().DestroyImmediate(beside);
  EXPECT_EQ(hero->MyWeaponManager(), ownWeapons);

  ASSERT_NE(hero->MyWeaponHolder(), nullptr);
  EXPECT_EQ(hero->MyWeaponHolder()->gameObject()->name(), "WeaponHolder");
  EXPECT_NE(hero->WeaponHolderComponent(), nullptr) << "the template's holder turns with the sprite";

  // The template's player marker, which marks this unit; an indicator's object is woken
  // before the marker shows.
  auto* own = dynamic_cast<Core::CharacterIndicator*>(hero->CharacterIndicator());
  ASSERT_NE(own, nullptr) << "the hero's template carries the player marker";
  EXPECT_EQ(own->unit.Get(), hero);
  Engine::GameObject* markerGo = w.tw.Create("Indicator");
  markerGo->transform()->SetParent(hero->transform(), false);
  auto* marker = markerGo->AddComponent<Marker>();
  // Switched off first, so that finding it active afterwards proves that the unit woke it.
  markerGo->SetActive(false);
  hero->characterIndicator = marker;
  hero->EnableCharacterIndicator(true);
  EXPECT_TRUE(markerGo->activeSelf());
  // Exactly one entry, true: the marker was shown once and the permanent flag was passed on.
  EXPECT_EQ(marker->shown, std::vector<bool>{true});
}

}  // namespace
