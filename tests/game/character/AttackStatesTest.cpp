// Attack, weapon and pick-up states on a real hero: start sounds, the immunity tail, weapons in
// use, projectiles reporting back, and taking items.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/StringHash.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/MotionModules.h"
#include "tests/game/character/HitStateFixtures.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::BasicCharacterBehaviour;
using Core::Character::MoveType;
using Core::Character::RunningAnimOptimize;

namespace {

// Counts the attack starts it is told of. Being an AttackConfigModule lets it sit in a config's
// Modules list, and through IOnAttackStart the running attack reaches it there, so the count shows
// whether the state really started that config.
struct StartRecorder : Core::AttackConfigModule, Core::IOnAttackStart {
  int starts = 0;
  void OnAttackStart(Core::ICombatUnit*) override { ++starts; }
};

// Each test drives states by hand: OnStateEnter on a RunningAnimOptimize puts its state on layer 0
// of the hero, and entering idle on the same layer ends the state before it.
struct AttackStatesTest : ::testing::Test {
  // Must stay declared before services, because members are initialised in order of declaration
  // and services is made by calling Provide on this world.
  UnitWorld w;
  RecordingHitServices& services = w.Provide<RecordingHitServices>("EffectManager");
  Unit* hero = nullptr;
  FakeWeapons* weapons = nullptr;
  RunningAnimOptimize idle{"Idle"};
  void SetUp() override {
    w.PlayOn(::Difficulty::Medium);  // the blows below count Medium's damage
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 2);
    ASSERT_TRUE(hero);
    weapons = hero->gameObject()->AddComponent<FakeWeapons>();
  }
  // Builds a new config on each call, so a test can change damage or add modules without touching
  // another attack. Damage is 1 unless the test sets it.
  static std::shared_ptr<Core::AttackConfig> Attack() {
    auto cfg = Core::AttackConfig::DullAttack({});
    cfg->CoreModule()->damage = 1;
    return cfg;
  }
};

TEST_F(AttackStatesTest, EveryFreshEntryStartsTheAttackAndDropsTheWeapon) {
  RunningAnimOptimize attack("Attack");
  attack.AttackConfig = Attack();
  auto hooks = std::make_shared<StartRecorder>();
  attack.AttackConfig->Modules.push_back(hooks);
  // Entering idle in each pass ends the attack, so the second pass is a fresh entry rather than a
  // repeat of a running state. Two passes must therefore give two starts, two start sounds and two
  // unequips.
  for (int i = 0; i < 2; ++i) {
    attack.OnStateEnter(hero, 0);
    idle.OnStateEnter(hero, 0);
  }
  EXPECT_EQ(hooks->starts, 2);
  EXPECT_EQ(services.SoundCount(AttackSoundType::SoundOnStart), 2);
  EXPECT_EQ(weapons->log, (std::vector<std::string>{"unequip", "unequip"}));
}

TEST_F(AttackStatesTest, ImmunityOfAnAttackEndsATenthAfterItsLastUpdate) {
  RunningAnimOptimize attack("Attack");
  attack.AttackConfig = Attack();
  attack.AttackConfig->CoreModule()->immuneWithAttack = true;
  attack.OnStateEnter(hero, 0);
  w.tw.Step(10);
  EXPECT_TRUE(hero->IsImmune());
  idle.OnStateEnter(hero, 0);
  // Read right after idle takes over with no step between, so it is also the time of the attack's
  // last update. The tail is bracketed around 0.1 s: with end at 1.00 the hero must be immune on
  // the first frame at or past 1.07 and no longer on the first at or past 1.13. A step has to stay
  // shorter than 0.03 s, or the first check could already land beyond the tail.
  const float end = Engine::Time::time();
  while (Engine::Time::time() < end + 0.07f) w.tw.Step(1);
  EXPECT_TRUE(hero->IsImmune());
  while (Engine::Time::time() < end + 0.13f) w.tw.Step(1);
  EXPECT_FALSE(hero->IsImmune());
}

TEST_F(AttackStatesTest, UsingAWeaponMarksItInUseUntilTheStateEnds) {
  RunningAnimOptimize use("UseWeapon");
  use.AttackConfig = Attack();
  use.OnStateEnter(hero, 0);
  EXPECT_EQ(weapons->inUse, MoveType::A);
  idle.OnStateEnter(hero, 0);
  EXPECT_EQ(weapons->inUse, MoveType::Null);

  // A shooting state hears of each projectile's end once and starts the weapon's attack.
  int stops = 0;
  auto hooks = std::make_shared<StartRecorder>();
  // The shooting state is built without a config of its own; the attack it starts is the one the
  // weapon holds here, which is why the recorder goes into this config before the state is
  // entered.
  weapons->used = Attack();
  weapons->used->Modules.push_back(hooks);
  BasicCharacterBehaviour::UseWeaponStateWithProjectileEvent shoot(hero, {"Shoot"}, MoveType::A, [&] { ++stops; });
  shoot.OnStateEnter(false);
  EXPECT_EQ(weapons->inUse, MoveType::A);
  EXPECT_EQ(hooks->starts, 1);
  // Entering the state hands the weapon a callback for its projectiles. The test then calls it
  // with a bullet, playing the part of a weapon that has just fired.
  ASSERT_TRUE(weapons->projectiles);
  auto* bullet = w.tw.Create("Bullet");
  weapons->projectiles(bullet);
  w.tw.Step(1);
  // Deactivating the bullet counts as its end. It is then switched on and off once more, as
  // happens to a reused object, and that second end must not reach the state: stops stays at 1.
  bullet->SetActive(false);
  w.tw.Step(1);
  bullet->SetActive(true);
  bullet->SetActive(false);
  w.tw.Step(1);
  EXPECT_EQ(stops, 1);
  shoot.OnStateExit(false);
  EXPECT_EQ(weapons->inUse, MoveType::Null);
}

TEST_F(AttackStatesTest, PickingUpTakesTheItemOnceWithTheRightSound) {
  FakePickups& pickups = w.Provide<FakePickups>("PickupManager");
  pickups.weapons = weapons;
  RunningAnimOptimize pickup("Pickup");
  // Enters the pick-up state afresh and returns the state now current on layer 0, so the caller
  // can fire the clip's event on it directly.
  auto state = [&] {
    pickup.OnStateEnter(hero, 0);
    return hero->Animator()->States().CurrentState(0);
  };
  // Covers both ways of taking an item. With the event, the item is taken then and must not be
  // taken again when the state ends; without it, as for the coin, the end of the state takes it.
  // Either way taken is 1.
  struct Case {
    FakePickups::Item item;
    bool eventFires;  // the clip's set-collider event comes before the state ends
    // What the pick-up service is expected to record: nothing for a weapon, one true for food and
    // one false for a coin.
    std::vector<bool> sounds;
  };
  const Case cases[] = {{FakePickups::Item::Weapon, true, {}},
                        {FakePickups::Item::Food, true, {true}},
                        {FakePickups::Item::Coin, false, {false}}};
  for (const Case& c : cases) {
    // Has to be cleared in each pass, since an armed hero takes nothing, as the end of this test
    // shows.
    weapons->armed = false;
    pickups.taken = 0;
    pickups.sounds.clear();
    pickups.under = c.item;
    auto* s = state();
    ASSERT_TRUE(dynamic_cast<BasicCharacterBehaviour::PickItemState*>(s));
    if (c.eventFires) s->OnSetCollider();
    idle.OnStateEnter(hero, 0);
    EXPECT_EQ(pickups.taken, 1) << int(c.item);
    EXPECT_EQ(pickups.sounds, c.sounds) << int(c.item);
  }
  // Already armed: nothing is taken.
  weapons->armed = true;
  pickups.taken = 0;
  pickups.under = FakePickups::Item::Food;
  // Runs the event and then the end of the state, so neither of the two ways may take the food
  // while the hero is armed.
  state()->OnSetCollider();
  idle.OnStateEnter(hero, 0);
  EXPECT_EQ(pickups.taken, 0);
}

TEST_F(AttackStatesTest, HittingAUnitDirectlyPlaysTheHitAndHandsOverTheAttack) {
  Unit* zombie = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
  // Fetched from layer 0 by the hash of its name and never entered, so HitTheUnit is tested alone,
  // without a clip or colliders deciding when the blow lands.
  auto* state = dynamic_cast<BasicCharacterBehaviour::AttackState*>(
      hero->Animator()->States().GetState(0, Engine::StringToHash("Attack")));
  ASSERT_TRUE(state && zombie);
  auto* dealer = hero->GetComponent<UnitCombat>()->MyAttackDealer();
  auto* received = zombie->GetComponent<UnitCombat>();
  struct Case {
    float damage;
    bool dealDamage;
    bool lethal;
  };
  // The first blow leaves hp alone but still plays the hit and hands over the attack, the second
  // takes exactly 5 hp, and the third kills, which is what the return value reports. The lethal
  // case has to come last because the same zombie serves all three.
  for (Case c : {Case{5, false, false}, Case{5, true, false}, Case{1000, true, true}}) {
    auto cfg = Attack();
    cfg->CoreModule()->damage = c.damage;
    const float hp = zombie->MyStats()->hp;
    EXPECT_EQ(state->HitTheUnit(zombie, dealer, cfg, c.dealDamage, false), c.lethal) << c.damage;
    EXPECT_TRUE(zombie->Animator()->IsHit);
    ASSERT_TRUE(received->enemyAttackInstance);
    // Each pass makes a new config, so equality here proves the instance came from this blow and
    // was not left by the one before.
    EXPECT_EQ(received->enemyAttackInstance->AttackConfig(), cfg);
    EXPECT_EQ(received->enemyAttackInstance->Attacker(), dealer);
    if (!c.dealDamage) {
      EXPECT_EQ(zombie->MyStats()->hp, hp);
    } else if (!c.lethal) {
      EXPECT_FLOAT_EQ(hp - zombie->MyStats()->hp, c.damage);
    }
  }
}

TEST_F(AttackStatesTest, AJumpAttackKeepsItsMotionUntilItIsAboutToLand) {
  hero->MyAnimator()->SetEnabled(false);  // the state runs as long as the test wants
  hero->MyCharacterMovement()->TeleportTo({0, 2, 2}, false);
  w.tw.Step(1);
  RunningAnimOptimize jumpAttack("JumpAttack");
  jumpAttack.AttackConfig = Attack();
  // Supplies the constant-speed motion whose end is being tested, 2 units per second along x,
  // while gravity brings the hero down from a height of 2.
  auto dash = std::make_shared<Core::Attacks::Dash>();
  dash->SpeedOnAttack = {2, 0, 0};
  dash->AttackGravityMultiplier = 1;
  jumpAttack.AttackConfig->Modules.push_back(dash);
  jumpAttack.OnStateEnter(hero, 0);
  auto* m = hero->MyCharacterMovement();
  ASSERT_TRUE(m->HasActiveConstantSpeedBehaviour());
  bool stoppedHigh = false, reachedLow = false;
  // The limit of 120 frames makes a hero who never comes down fail the assertion below instead of
  // looping for ever.
  for (int f = 0; f < 120 && !reachedLow; ++f) {
    w.tw.Step(1);
    // Both readings belong to the same frame. At a distance of 0.30 the motion must still be
    // active, or stoppedHigh is set for good; at 0.24 the loop ends, and the check after it
    // demands that the motion has already stopped in that very frame.
    if (m->DistanceToGround >= 0.25f && !m->HasActiveConstantSpeedBehaviour()) stoppedHigh = true;
    reachedLow = m->DistanceToGround < 0.25f;
  }
  ASSERT_TRUE(reachedLow);
  EXPECT_FALSE(stoppedHigh) << "in the air the motion goes on";
  EXPECT_FALSE(m->HasActiveConstantSpeedBehaviour()) << "stopped in the frame it came low";
}

}  // namespace
