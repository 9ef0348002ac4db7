// Motion modules on real fighters: turning the victim, external-force switches kept per user,
// stopping at a bounce, pulling into place at once, and throws of held enemies and props.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "game/character/CharacterMovement.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/ComboGrab.h"
#include "game/combat/MotionModules.h"
#include "game/combat/Toss.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/stage/props/CarriedProps.h"
#include "game/stage/props/InteractiveObject.h"
#include "tests/game/combat/ArenaFixtures.h"

using namespace CombatTesting;

namespace {

// The x of the visual direction, 1 for looking right and -1 for looking left.
float Facing(Unit* u) { return u->MyCharacterMovement()->currentVisualDirection.x; }

// Runs each turning mode of the two modules through a real hit and checks where the victim looks
// afterwards. Every case builds a new arena, so a turn made by one mode cannot pass for the result
// of the next.
TEST(MotionFamilyTest, VictimsTurnByMode) {
  using FER = Core::Attacks::ForceEnemyRotation;
  using TOH = Core::Attacks::TurnOnHit;
  // The hero at x 0 looks right at the zombie at 0.8.
  struct Case {
    std::shared_ptr<Core::AttackConfigModule> module;
    float facing;
  };
  auto fer = [](FER::Mode m) { auto x = Module<FER>(); x->mode = m; return x; };
  auto toh = [](TOH::Mode m) { auto x = Module<TOH>(); x->mode = m; return x; };
  // The victim stands on the side the hero looks to, so facing him and facing against his look
  // both come out as -1. The look-direction modes of the two modules differ in sign:
  // sameAsAttacker gives 1, while ToAttackerLookDir gives -1.
  const std::vector<Case> cases = {
      {fer(FER::Mode::towardAttacker), -1},   {fer(FER::Mode::outwardAttacker), 1},
      {fer(FER::Mode::sameAsAttacker), 1},    {fer(FER::Mode::oppositeThanAttacker), -1},
      {toh(TOH::Mode::ToAttacker), -1},       {toh(TOH::Mode::AwayOfAttacker), 1},
      {toh(TOH::Mode::ToAttackerLookDir), -1}, {toh(TOH::Mode::OpositeToAttackerLookDir), 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Arena a;
    auto cfg = Arena::Attack(1);
    cfg->Modules.push_back(cases[i].module);
    a.Swing(a.heroCombat, cfg, 3);
    EXPECT_EQ(Facing(a.enemy), cases[i].facing);
  }
}

// Two heroes attack with one shared module while both attacks are open, so the module has to
// remember a victim for each user. A single remembered victim would be overwritten by the second
// hit, and the first hero's end would then free the wrong zombie.
TEST(MotionFamilyTest, ExternalForceSwitchesAreKeptPerUser) {
  using EEF = Core::EnableExternalForce;
  auto eef = Module<EEF>();
  eef->OnAttackStarted = {{EEF::State::Disable, EEF::Type::Unit}, {EEF::State::Disable, EEF::Type::Victim}};
  // The NoChange entry comes after the Enable for the same unit and must leave it enabled, which
  // the check after the first hero's end confirms.
  eef->OnAttackEnded = {{EEF::State::Enable, EEF::Type::Unit}, {EEF::State::Enable, EEF::Type::Victim},
                        {EEF::State::NoChange, EEF::Type::Unit}};
  auto cfg = Arena::Attack(1, eef);
  Arena a;
  // A second pair far away shares the asset.
  Unit* hero2 = a.w.Spawn("Vava", {10, 0, 2}, 1, 0);
  Unit* zombie2 = a.w.Spawn("Zombie", {10.8f, 0, 2}, 2, 2);
  a.w.SettleSpawn(zombie2);
  auto* hero2Combat = hero2->GetComponent<UnitCombat>();
  auto* zombie2Combat = zombie2->GetComponent<UnitCombat>();

  // The user's own force goes off as the attack begins, before any hit; the victim's can go off
  // only once the swing has found one.
  a.Begin(a.hero, cfg);
  EXPECT_FALSE(a.heroCombat->CanUseExternalForce());
  a.Swing(a.heroCombat, cfg, 3);
  EXPECT_FALSE(a.enemyCombat->CanUseExternalForce());
  EXPECT_EQ(eef->victim(a.heroCombat), a.enemyCombat);

  // The second hero's hitbox is opened directly, without Begin, since only the victim's side of
  // the switch is checked for this pair.
  hero2Combat->MyAttackDealer()->SetAttackConfig(cfg);
  hero2Combat->MyAttackDealer()->EnableAttackCollider(0.05f);
  a.w.tw.Step(3);
  EXPECT_FALSE(zombie2Combat->CanUseExternalForce());
  EXPECT_EQ(eef->victim(hero2Combat), zombie2Combat);

  // The first hero's end gives back its own victim's force only.
  a.End(a.hero);
  EXPECT_TRUE(a.heroCombat->CanUseExternalForce());
  EXPECT_TRUE(a.enemyCombat->CanUseExternalForce());
  EXPECT_FALSE(zombie2Combat->CanUseExternalForce()) << "another user's victim";
}

TEST(MotionFamilyTest, StopAfterBounceStopsAtTheGivenBounce) {
  auto stop = Module<Core::Attacks::StopAfterBounce>();
  stop->playOnBounceNumber = 2;
  Arena a;
  auto cfg = Arena::Attack(1, stop);
  a.heroCombat->MyAttackDealer()->SetAttackConfig(cfg);
  // The victim is given the attack directly, without a hitbox, so that the module is in force
  // before the motion starts.
  a.enemyCombat->ReceiveAttack(std::make_shared<Core::AttackInstance>(cfg, a.heroCombat->MyAttackDealer(), nullptr));
  auto* m = a.enemy->MyCharacterMovement();
  std::vector<int> bounces;
  // Dropped hard with a sideways speed: bounce 0 keeps going, bounce 1 (the second) stops it dead.
  m->StartConstantSpeed(Core::ConstantSpeedInstance({3, -8, 0}, a.enemy->transform()->position(), 1, -1, 0.6f, {},
                                                    0.1f, 5, false, false, {}),
                        true);
  // The recorder is added after the start, so that it listens on the motion now running. It notes
  // each bounce number, and the loop ends on the second, before later movement could blur the
  // stop.
  m->speedInstance.OnBounce.Add(Engine::Callback<int>::Lambda(m, [&](int b) { bounces.push_back(b); }, "rec"));
  for (int i = 0; i < 120 && bounces.size() < 2; ++i) {
    a.w.tw.Step();
    m->SustainConstantSpeed();
    m->UpdateMove(true);
  }
  ASSERT_EQ(bounces.size(), 2u);
  // The stop zeroes the speed but does not end the motion, so code waiting for its end still finds
  // it active.
  EXPECT_TRUE(m->HasActiveConstantSpeedBehaviour()) << "the motion stays";
  EXPECT_FLOAT_EQ(m->speedInstance.velocity.x, 0);
  EXPECT_FLOAT_EQ(m->speedInstance.velocity.y, 0);
}

// The offset counts from the hero at x 0, so the zombie goes from 0.8 to 1.5 within the few steps
// of the swing. Full strength on each axis makes the whole offset apply.
TEST(MotionFamilyTest, AdjustPosWithoutTransitionTimeMovesAtOnce) {
  auto adjust = Module<Core::Attacks::AdjustPos>();
  adjust->pos = {1.5f, 0, 0};
  adjust->strenght = {1, 1, 1};
  adjust->transitionTime = 0;
  Arena a;
  a.Swing(a.heroCombat, Arena::Attack(1, adjust), 3);
  EXPECT_NEAR(a.EnemyX(), 1.5f, 0.1f);
}

// An arena where the hero already holds the zombie, with a toss ready for an attack. The base is
// built first, so hero and enemy exist when their hands are looked up. The grab must follow the
// choice of candidate at once, because a candidate expires after a tenth of a second; the 0.2 s
// wait then outlasts it, so later steps cannot rely on it.
struct Thrower : Arena {
  Core::GrappleHandler* heroHands = Hands(hero);
  Core::GrappleHandler* zombieHands = Hands(enemy);
  std::shared_ptr<Core::Attacks::Toss> toss = Module<Core::Attacks::Toss>();
  Thrower() {
    toss->tossVelocity = {6, 3, 0};
    toss->tossGravityMultipler = 1;
    toss->tossDuration = 1;
    toss->tossBounce = 0.4f;
    toss->damageOnCollision = 3;
    toss->EnemyIntoProjectile = Arena::Attack(5);
    heroHands->SetEnemyToGrapple(zombieHands);
    heroHands->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, true);
    w.tw.StepSeconds(0.2);  // into the grab state, the grab's candidate gone stale
  }
};

TEST(MotionFamilyTest, ATossThrowsTheHeldEnemyWhichFliesAndLands) {
  Thrower t;
  ASSERT_TRUE(t.heroHands->IsGrappling());
  auto cfg = Arena::Attack(4, t.toss);
  const float hp0 = t.enemy->MyStats()->hp, x0 = t.EnemyX();
  t.Begin(t.hero, cfg);
  t.ClipEvent(t.hero, 2);
  EXPECT_FALSE(t.heroHands->IsGrappling()) << "let go for the throw";
  EXPECT_NEAR(hp0 - t.enemy->MyStats()->hp, 4, 2.01f) << "the throw's blow first";
  // Read again after the throw's blow, so that the landing is measured alone: exactly 3 is one
  // damageOnCollision, and a second landing would make it 6.
  const float hp1 = t.enemy->MyStats()->hp;
  t.w.tw.Step(20);
  EXPECT_GT(t.EnemyX(), x0 + 0.5f) << "thrown the way the hero looks";
  t.w.tw.StepSeconds(2.5);
  EXPECT_FLOAT_EQ(hp1 - t.enemy->MyStats()->hp, 3) << "one landing, dealt once";
  EXPECT_FLOAT_EQ(t.toss->tossBounce, 0.4f);
}

TEST(MotionFamilyTest, OnABonusLevelTheBowlingThrowIsUsedAndTheAssetKept) {
  // Stands in for the level's throw service. Its velocity of 12, 0, 1 differs from the toss's own
  // 6, 3, 0, so the checks show which one was taken.
  struct Bowling : CharacterTesting::Provides<Core::IBowlingThrow> {
    Engine::Vector3 throwVelocity() const override { return {12, 0, 1}; }
  };
  Thrower t;
  t.w.game.bonusLevel = true;
  t.w.Provide<Bowling>("Bowling");
  // Asks for the motion without throwing. The bounce of 0 belongs to the returned instance, while
  // the module, shared by its users, must keep 0.4.
  auto m = t.toss->GetSpeedInstance(*t.enemyCombat, *t.heroCombat);
  EXPECT_EQ(m.velocity.x, 12);
  EXPECT_EQ(m.velocity.z, 1);
  EXPECT_EQ(m.bounceSpeedMultiplier, 0);
  EXPECT_TRUE(m.stopOnGroundInstant);
  EXPECT_FLOAT_EQ(t.toss->tossBounce, 0.4f) << "the shared asset is not changed";
}

TEST(MotionFamilyTest, ASecondThrowLandsTheFirst) {
  Thrower t;
  // Caught in the air, the first landing's fall reaction ends the second flight as a blow taken
  // in flight; that blow is left out of the count.
  t.toss->EnemyIntoProjectile = Arena::Attack(0);
  auto cfg = Arena::Attack(4, t.toss);
  // A reference to the live motion, not a copy, so the same name shows the first flight and later
  // the second. While onFinished is set, the landing is still owed.
  const Core::ConstantSpeedInstance& flight = t.enemy->MyCharacterMovement()->speedInstance;
  t.Begin(t.hero, cfg);
  t.ClipEvent(t.hero, 2);
  ASSERT_TRUE(t.w.tw.StepUntil([&] { return flight.Active && flight.isToss && flight.onFinished; }, 10))
      << "the first throw flies";
  t.w.tw.Step(4);  // its blow dealt
  ASSERT_TRUE(flight.Active && flight.onFinished) << "not landed yet";
  const float hp1 = t.enemy->MyStats()->hp;
  // Caught again and thrown once more.
  t.End(t.hero);
  // The candidate of the first grab has long expired, so it has to be set again before the second.
  t.heroHands->SetEnemyToGrapple(t.zombieHands);
  t.heroHands->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, true);
  ASSERT_TRUE(t.heroHands->IsGrappling());
  t.Begin(t.hero, cfg);
  t.ClipEvent(t.hero, 2);
  // Catching the enemy in the air must not lose the landing of the first throw: its 3 points are
  // due when the next throw replaces the motion.
  EXPECT_FLOAT_EQ(hp1 - t.enemy->MyStats()->hp, 3) << "the first throw's landing, as the second starts";
  t.w.tw.StepSeconds(2.5);
  EXPECT_FALSE(flight.Active && flight.onFinished) << "the second landed too";
}

TEST(MotionFamilyTest, AThrownEnemyStruckByTheBorderTakesNoLandingThere) {
  Thrower t;
  // A faster and longer flight than the fixture's, so that the enemy reaches the border at 2.2
  // while still in the air.
  t.toss->boundsInteraction = Core::BoundsInteraction::hitByBounds;
  t.toss->tossVelocity = {9, 5, 0};
  t.toss->tossDuration = 3;
  Core::Border* border = t.MakeBorder(2.2f, false, Arena::Attack(7));
  // The grab attack strikes the held enemy on its entry (the knock-back's record the border
  // takes over), then throws it.
  Core::Character::RunningAnimOptimize grabAttack{"GrabAttack"};
  grabAttack.AttackConfig = Arena::Attack(4, t.toss);
  grabAttack.OnStateEnter(t.hero, 0);
  t.ClipEvent(t.hero, 2);
  const float hp1 = t.enemy->MyStats()->hp;
  bool struck = false;
  for (int i = 0; i < 150; ++i) {
    t.w.tw.Step(1);
    auto rec = t.enemyCombat->enemyAttackInstance;
    // Latched over the whole flight, since a later hit may replace the record. The border shows up
    // as the proxy dealer of the attack.
    struck = struck || (rec && rec->ProxyAttackDealer() == border);
  }
  EXPECT_TRUE(struck) << "hit by the bounds in its flight";
  EXPECT_FLOAT_EQ(t.enemy->MyStats()->hp, hp1) << "the border's hold drops the throw's landing";
  EXPECT_LT(t.EnemyX(), 2.2f);
}

TEST(MotionFamilyTest, AHeldPropIsThrownAsAWeapon) {
  Arena a(6);
  // The oil drum of the game's content, taken into the hero's grab as its pick-up does.
  Engine::GameObject* t = Engine::AssetDatabase::Of(a.w.tw.world()).LoadTemplate("props/OilDrum.template.json");
  ASSERT_NE(t, nullptr);
  Engine::GameObject* drum = a.w.tw->Instantiate(*t);
  drum->transform()->SetPosition({0.6f, 0, 2});
  a.w.tw.Step(2);
  auto* grab = drum->GetComponent<Core::GrabAndThrow>();
  auto* prop = drum->GetComponent<Core::InteractiveObject>();
  ASSERT_TRUE(grab && prop);
  // Use is called directly in place of walking up and pressing the attack, and the steps after it
  // let the grab take hold.
  grab->Use(a.hero);
  a.w.tw.Step(20);
  auto* heroHands = Hands(a.hero);
  ASSERT_TRUE(heroHands->IsGrappling());
  ASSERT_TRUE(a.hero->Weapons()->IsGrabbingWeapon(Core::Character::MoveType::A));
  // The toss keeps its default values, as the checks ask only that the prop is let go, marked used
  // and set moving, and not how far it flies.
  auto toss = Module<Core::Attacks::Toss>();
  a.Begin(a.hero, Arena::Attack(1, toss));
  a.ClipEvent(a.hero, 2);
  EXPECT_FALSE(heroHands->IsGrappling());
  EXPECT_TRUE(grab->used) << "used as the hero's weapon";
  EXPECT_TRUE(prop->hasSpeed) << "and hurled";
  EXPECT_FALSE(a.hero->Weapons()->IsGrabbingWeapon(Core::Character::MoveType::A));
}

}  // namespace
