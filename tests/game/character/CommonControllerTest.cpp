// The shipped animator controllers as the code meets them: every state can be reached, the
// buttons enter the states they name, and a state's block value keeps hits out.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/input/ScriptedInput.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/HitStateServices.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "tests/game/character/HitStateFixtures.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;

namespace {

// Runs the shipped animator controller and checks which states it enters, from the bare transition
// graph up to whole units in a fight. The graph walk only reads the asset, while the other tests
// step a world and watch state names. Stage tests send key presses through the input map; the
// block value tests skip the keyboard and queue moves on the controllers or set animator fields
// directly. Input takes some frames to become a state, so the tests poll with a frame limit, and
// most wait for Idle first so that the next state can be put down to the move being tried.
TEST(CommonControllerTest, EveryStateIsReachableFromTheEntryState) {
  UnitWorld w;
  auto ctrl = Engine::AnimationAssets::LoadControllerAsset("characters/animator/Common.controller.json");
  ASSERT_TRUE(ctrl);
  for (const auto& layer : ctrl->layers) {
    std::set<int> seen{layer.defaultState};
    std::deque<int> open{layer.defaultState};
    // A transition from any state leaves every state the layer has once one is reached.
    for (const auto& t : layer.anyStateTransitions)
      if (t.destination >= 0 && seen.insert(t.destination).second) open.push_back(t.destination);
    while (!open.empty()) {
      const int s = open.front();
      open.pop_front();
      // A negative destination is no index into the layer's states, so it is skipped. A state is
      // queued only when insert finds it new, which ends loops: with 0 leading to 1 and 1 back to
      // 0, state 0 is not queued again.
      for (const auto& t : layer.states[s].transitions)
        if (t.destination >= 0 && seen.insert(t.destination).second) open.push_back(t.destination);
    }
    for (size_t i = 0; i < layer.states.size(); ++i)
      EXPECT_TRUE(seen.count(int(i))) << layer.name << ": \"" << layer.states[i].name << "\" is never entered";
  }
}

// The test stage's hero, driven by a scripted keyboard through the real "Gameplay" map.
struct StageButtons : ::testing::Test {
  UnitWorld w;
  Engine::Keyboard* keys = nullptr;
  TestStage stage;
  void SetUp() override {
    // The keyboard is added before the stage is built, so it is already present when the hero is
    // made.
    keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
    stage = TestStage::Build(w.tw.world());
    ASSERT_NE(stage.hero, nullptr);
    // The enemy does not think here: these cases try the hero's own moves on a standing target.
    for (Unit* e : stage.enemies) e->MyController()->SetEnabled(false);
    // The hero must have come to rest, because Tap takes any state other than Idle as the effect
    // of its key.
    w.tw.Step(40);
    ASSERT_EQ(StateOf(stage.hero), "Idle");
  }
  /// Taps `key` and returns the first layer-0 state other than idle within a few frames.
  std::string Tap(const char* key) {
    auto& in = Engine::ScriptedInput::Of(w.tw.world());
    in.Press(keys, key);
    w.tw.Step(1);
    in.Release(keys, key);
    // Looks after each frame and stops at the first state that is not Idle, so a follow-up state
    // is not reported in its place. If nothing happens in these five frames the result is "Idle",
    // which is how a refused button shows.
    for (int f = 0; f < 5; ++f) {
      w.tw.Step(1);
      if (StateOf(stage.hero) != "Idle") return StateOf(stage.hero);
    }
    return StateOf(stage.hero);
  }
};

TEST_F(StageButtons, TheGuardButtonIsTheSuperAndTheSecondAttackGuards) {
  EXPECT_EQ(Tap("w"), "Block");
  // The guard has to play out first; otherwise the next Tap would see the lingering Block and
  // return it as the effect of the other key.
  for (int f = 0; f < 60 && StateOf(stage.hero) != "Idle"; ++f) w.tw.Step(1);
  ASSERT_EQ(StateOf(stage.hero), "Idle");
  EXPECT_EQ(Tap("f"), "Super");
}

TEST_F(StageButtons, ASuperRefusedByTheModifierIsRefusedOnTheButton) {
  stage.hero->Animator()->BlockSuper = true;
  EXPECT_EQ(Tap("f"), "Idle") << "full health: no super";
  // BlockSuper stays on, so the drop in hp alone makes the second press work. The step after it
  // lets the animator take in the new value before the key goes down.
  stage.hero->MyStats()->SetHP(5, true, false);
  w.tw.Step(1);
  EXPECT_EQ(Tap("f"), "Super") << "below a tenth of the health the super works";
}

TEST_F(StageButtons, TheRunningAttackDashesOnTopOfTheRun) {
  auto& in = Engine::ScriptedInput::Of(w.tw.world());
  in.Press(keys, "rightArrow");
  w.tw.Step(2);
  in.Release(keys, "rightArrow");
  w.tw.Step(2);
  // The second press of the double tap is held and not released, so the hero is still running when
  // the attack key goes down.
  in.Press(keys, "rightArrow");
  w.tw.Step(20);
  ASSERT_EQ(StateOf(stage.hero), "Run");
  // Measured before the attack, since the dash has its own velocity and the run's speed is needed
  // for the bounds at the end.
  const float runX = stage.hero->Animator()->VelocityVector.x;
  ASSERT_GT(runX, 1.f);
  in.Press(keys, "a");
  for (int f = 0; f < 4 && stage.hero->Animator()->States().CurrentRecord(0)->clip != "ChaseAttack"; ++f) w.tw.Step(1);
  ASSERT_EQ(stage.hero->Animator()->States().CurrentRecord(0)->clip, "ChaseAttack");
  // The dash keeps half the measured run on top of its own 6.
  const auto& dash = stage.hero->MyCharacterMovement()->speedInstance;
  // The bounds allow a fifth either way on the run's share. With a measured run of 4 the dash
  // should reach 6 + 2 = 8, and anything between 7.6 and 8.4 passes.
  EXPECT_GT(dash.velocity.x, 6 + 0.5f * runX * 0.8f);
  EXPECT_LT(dash.velocity.x, 6 + 0.5f * runX * 1.2f);
}

TEST_F(StageButtons, AGuardThrowsTheRunningHitterBackAndDown) {
  Unit* zombie = stage.enemies.at(0);
  zombie->MyCharacterMovement()->TeleportTo({4.5f, 0, 1}, false);
  // The zombie is turned left to face the hero, who comes running from that side.
  zombie->MyCharacterMovement()->ForceFlipToLeft();
  w.tw.Step(2);
  // The count is taken beforehand and compared as a difference, so impacts recorded earlier do not
  // matter.
  const int impacts = HitStateServices::Count("Effect", BasicCharacterBehaviour::BlockState::BlockImpactEffect);
  auto& in = Engine::ScriptedInput::Of(w.tw.world());
  in.Press(keys, "rightArrow");
  w.tw.Step(2);
  in.Release(keys, "rightArrow");
  w.tw.Step(2);
  in.Press(keys, "rightArrow");
  // Closes in until the gap is 1.6 or less, so the guard and the attack, both given right after
  // this, meet within a few frames.
  for (int f = 0; f < 60 && zombie->transform()->position().x - stage.hero->transform()->position().x > 1.6f; ++f)
    w.tw.Step(1);
  ASSERT_EQ(StateOf(stage.hero), "Run");
  zombie->MyController()->AddMove(MoveType::B, true);
  in.Press(keys, "a");
  bool guarded = false, thrown = false;
  for (int f = 0; f < 20 && !thrown; ++f) {
    w.tw.Step(1);
    // Collected over all frames, because the guard may show in an earlier frame than the throw
    // that ends the loop.
    guarded |= StateOf(zombie) == "Block";
    const auto& motion = stage.hero->MyCharacterMovement()->speedInstance;
    thrown = motion.Active && motion.velocity.y < -4.f;
  }
  EXPECT_TRUE(guarded);
  EXPECT_TRUE(thrown) << "the dash turned down and back";
  EXPECT_EQ(HitStateServices::Count("Effect", BasicCharacterBehaviour::BlockState::BlockImpactEffect), impacts + 1);
  EXPECT_EQ(StateOf(zombie), "Block") << "the guard holds";
}

struct BlockValues : ::testing::Test {
  UnitWorld w;
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  // Called by each test and not from SetUp, so a test can first put a manager in the world that
  // the hero must find when it is made.
  void Spawn() {
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    enemy = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
    ASSERT_TRUE(hero && enemy);
    for (int f = 0; f < 60 && StateOf(hero) != "Idle"; ++f) w.tw.Step(1);
    ASSERT_EQ(StateOf(hero), "Idle");
    enemy->MyCharacterMovement()->ForceFlipToLeft();
  }
};

TEST(BlockValuesTable, AHitNeverCutsIntoTheEndPosesOrDying) {
  struct Case {
    const char* state;
    void (*enter)(Unit& enemy);
    bool hurts;  // a further blow still takes hp
  };
  // Win and Lose are entered by a flag on the animator. Die needs a real blow: with hp at 0.5 the
  // hero's first hit takes the rest, which is why the loop below keeps attacking while it waits.
  const Case cases[] = {
      {"Win", [](Unit& e) { e.Animator()->Win = true; }, true},  // a hero's life ended
      {"Lose", [](Unit& e) { e.Animator()->Lose = true; }, true},
      {"Die", [](Unit& e) { e.MyStats()->hp = 0.5f; }, false},  // the hero's first blow is lethal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    UnitWorld w;
    Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    Unit* enemy = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
    ASSERT_TRUE(hero && enemy);
    for (int f = 0; f < 60 && StateOf(hero) != "Idle"; ++f) w.tw.Step(1);
    ASSERT_EQ(StateOf(hero), "Idle");
    enemy->MyCharacterMovement()->ForceFlipToLeft();
    c.enter(*enemy);
    for (int f = 0; f < 40 && StateOf(enemy) != c.state; ++f) {
      // A new attack is queued on frames 0, 10, 20 and 30, so one that misses or comes too early
      // does not decide the test.
      if (f % 10 == 0) hero->MyController()->AddMove(MoveType::A, true);
      w.tw.Step(1);
    }
    ASSERT_EQ(StateOf(enemy), c.state);
    // This is the highest block value checked in these tests, above the 50 of the super and the 10
    // of the modifier.
    EXPECT_EQ(enemy->Animator()->blockAnyState, 100);
    const float hp0 = enemy->MyStats()->hp;
    for (int f = 0; f < 40; ++f) {
      if (f % 10 == 0) hero->MyController()->AddMove(MoveType::A, true);
      w.tw.Step(1);
      // Checked after every frame, since a look at the end alone would miss a short cut to a hit
      // state and back.
      ASSERT_EQ(StateOf(enemy), c.state) << "frame " << f;
    }
    // Damage and state are separate matters: in Win and Lose the blows still cost hp although the
    // pose holds. A dying enemy has no such loss to show.
    if (c.hurts) {
      EXPECT_LT(enemy->MyStats()->hp, hp0) << "the blows landed";
    }
  }
}

TEST_F(BlockValues, TheSuperBlocksHits) {
  Spawn();
  EXPECT_EQ(hero->MyAnimator()->GetInteger("BlockAnyState"), 0);
  hero->MyController()->AddMove(MoveType::Block, true);
  w.tw.Step(2);
  ASSERT_EQ(StateOf(hero), "Super");
  EXPECT_EQ(hero->Animator()->blockAnyState, 50) << "the super's record blocks";
  // The record's value is known on entering the state; the animator's own parameter is read only
  // after one more frame has passed it on.
  w.tw.Step(1);
  EXPECT_EQ(hero->MyAnimator()->GetInteger("BlockAnyState"), 50);
}

TEST_F(BlockValues, NoChargedAttacksRaisesEveryStateOfAHero) {
  // Must come before Spawn, so the modifier is in place while the hero is being set up.
  w.Provide<FakeModifiers>("Modifiers").values.NoChargedAttacks = true;
  Spawn();
  EXPECT_EQ(hero->Animator()->OutsideBlockAnyState, 10);
  EXPECT_EQ(hero->MyAnimator()->GetInteger("BlockAnyState"), 10) << "idle, raised by the modifier";
  EXPECT_EQ(enemy->MyAnimator()->GetInteger("BlockAnyState"), 0) << "enemies are not touched";
  // Hits still reach the raised hero.
  enemy->MyController()->AddMove(MoveType::A, true);
  bool hit = false;
  for (int f = 0; f < 40 && !hit; ++f) {
    w.tw.Step(1);
    // Either reaction counts, as the point is only that the raised value of 10 does not shut out
    // ordinary hits.
    hit = StateOf(hero) == "Hit" || StateOf(hero) == "Fall Hit";
  }
  EXPECT_TRUE(hit);
}

// The modifier's 10 keeps the charge out: the aura layer starts charging only below it.
TEST(BlockValuesCharge, NoChargedAttacksKeepsAHeroFromCharging) {
  // Both passes run the same steps. The one without the modifier proves that this input does start
  // a charge, so staying in NoAura in the other pass means something.
  for (bool modifier : {false, true}) {
    UnitWorld w;
    w.Provide<FakeModifiers>("Modifiers").values.NoChargedAttacks = modifier;
    Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 40);
    ASSERT_NE(hero, nullptr);
    auto aura = [&] {
      auto* r = hero->Animator()->States().CurrentRecord(1);
      return r ? r->stateName : std::string();
    };
    ASSERT_EQ(aura(), "NoAura");
    for (int f = 0; f < 10; ++f) {
      // Written again before each step so that the charge input lasts all ten frames. Without the
      // modifier the block value is 0, below 10, and the aura starts; with it 10 is not below 10
      // and the layer stays put.
      hero->Animator()->AuraCharingTime = 1;  // charging, as the aura's own state counts it
      w.tw.Step(1);
    }
    EXPECT_EQ(aura(), modifier ? "NoAura" : "Aura") << "modifier: " << modifier;
  }
}

TEST_F(BlockValues, AHolderWalksOnlyAsTheGrabLetsIt) {
  Spawn();
  auto* grab = hero->gameObject()->AddComponent<FakeGrapple>();
  grab->grappling = true;  // a held unit plays its held pose instead
  hero->MyController()->AddDirection({-1, 0});
  for (int f = 0; f < 10 && StateOf(hero) != "Move"; ++f) w.tw.Step(1);
  ASSERT_EQ(StateOf(hero), "Move");
  const float x0 = hero->transform()->position().x;
  for (int f = 0; f < 20; ++f) {
    // Set before each step and not just once, so the stop covers all 20 frames. When the loop no
    // longer writes it the hero walks again, so the flag does not hold by itself.
    hero->MyCharacterMovement()->CanWalk = false;  // the holder's grab stops the walk
    w.tw.Step(1);
  }
  // The walk state goes on while the position stands still: the grab stops the movement, not the
  // animation.
  EXPECT_EQ(StateOf(hero), "Move");
  EXPECT_NEAR(hero->transform()->position().x, x0, 0.01f);
  grab->grappling = false;
  // No new direction is given here; the one added at the start still applies and carries the hero
  // left.
  w.tw.Step(10);
  EXPECT_LT(hero->transform()->position().x, x0 - 0.2f) << "let go, it walks again";
}

TEST_F(BlockValues, GrabWeaponAndPickUpStatesFollowTheirHandlers) {
  Spawn();
  auto& pickups = w.Provide<FakePickups>("Pickups");
  auto* weapons = hero->gameObject()->AddComponent<FakeWeapons>();
  auto* grab = hero->gameObject()->AddComponent<FakeGrapple>();
  // Each part has to begin from Idle, or the state left by the previous action could be taken for
  // the result of the next one.
  auto settle = [&] {
    for (int f = 0; f < 60 && StateOf(hero) != "Idle"; ++f) w.tw.Step(1);
    ASSERT_EQ(StateOf(hero), "Idle");
  };
  // Standing on a pick-up with the enemy away, A takes it.
  enemy->MyCharacterMovement()->TeleportTo({6, 0, 2}, false);
  pickups.under = FakePickups::Item::Food;
  // One frame passes the pick-up on to the animator before A is queued. The same button gives
  // Pickup, UseWeapon or a plain attack, and these parameters decide which.
  w.tw.Step(1);
  EXPECT_TRUE(hero->MyAnimator()->GetBool("CanPickWeapon"));
  hero->MyController()->AddMove(MoveType::A, true);
  w.tw.Step(2);
  EXPECT_EQ(StateOf(hero), "Pickup");
  settle();
  // Armed, A swings the weapon.
  weapons->armed = true;
  w.tw.Step(1);
  EXPECT_TRUE(hero->MyAnimator()->GetBool("HasWeapon"));
  hero->MyController()->AddMove(MoveType::A, true);
  w.tw.Step(2);
  EXPECT_EQ(StateOf(hero), "UseWeapon");
  // Disarmed before settling, so that HasWeapon plays no part in the grab that follows.
  weapons->armed = false;
  settle();
  // A grab candidate in reach is grabbed; letting go ends the hold.
  grab->candidate = grab->grappling = true;
  w.tw.Step(2);
  EXPECT_TRUE(hero->MyAnimator()->GetBool("CanGrab"));
  EXPECT_EQ(StateOf(hero), "Grab");
  grab->candidate = grab->grappling = false;
  w.tw.Step(2);
  EXPECT_EQ(StateOf(hero), "Idle");
}

// Asks the current state's record which moves may leave it, so the answers change with the state:
// Idle lets A out, while Block refuses the same move.
TEST_F(BlockValues, AuthoredExitsAnswerCanDoAction) {
  Spawn();
  auto* idle = hero->Animator()->States().CurrentRecord(0);
  ASSERT_TRUE(idle);
  EXPECT_TRUE(idle->CanDoAction(MoveType::A));
  EXPECT_TRUE(idle->CanDoAction(MoveType::Jump));
  EXPECT_FALSE(idle->CanDoAction(MoveType::Taunt));
  hero->MyController()->AddMove(MoveType::B, true);
  w.tw.Step(2);
  ASSERT_EQ(StateOf(hero), "Block");
  EXPECT_FALSE(hero->Animator()->States().CurrentRecord(0)->CanDoAction(MoveType::A)) << "a guard has no exits";
}

}  // namespace
