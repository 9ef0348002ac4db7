// Supers played by real heroes: each enemy is struck once after the damage delay, those it
// passes over are frozen while it runs; the user pays 30 hp but keeps 1; overlapping supers keep the class-wide
// flag up until the last ends; frozen enemies go free even when they left the team meanwhile.
#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/Controller.h"
#include "game/character/Team.h"
#include "game/combat/CombatServices.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::BasicCharacterBehaviour;
using Core::Character::Controller;
using Core::Character::MoveType;
using Super = BasicCharacterBehaviour::SuperAttackState;

namespace {

std::string StateOf(Unit* u) {
  auto* r = u->Animator()->States().CurrentRecord(0);
  return r ? r->stateName : std::string();
}

/// Presses the super (guard) on `hero`'s controller until its super starts.
void StartSuper(UnitWorld& w, Unit* hero) {
    for (int f = 0; f < 10 && StateOf(hero) != "Super"; ++f) {
      hero->MyController()->AddMove(MoveType::Block, true, false);
      w.tw.Step(1);
    }
    hero->MyController()->AddMove(MoveType::Block, false, false);
    ASSERT_EQ(StateOf(hero), "Super");
}
bool StepUntil(UnitWorld& w, const std::function<bool()>& done, int frames) {
  for (int f = 0; f < frames && !done(); ++f) w.tw.Step(1);
  return done();
}

struct SuperTest : ::testing::Test {
  void SetUp() override {
    Engine::Random::InitState(11);
    Super::IsActive = false;
  }
  void TearDown() override { Super::IsActive = false; }
};

TEST_F(SuperTest, StrikesEachEnemyOnceFreezesThemAndCostsTheUserButNeverKills) {
  for (float hp : {100.f, 20.f}) {
    SCOPED_TRACE(hp);
    UnitWorld w;
    Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 2);
    Unit* near = w.Spawn("Zombie", {3, 0, 2}, 2, 2);
    Unit* far = w.Spawn("Zombie", {-6, 0, 2}, 2, 2);
    for (Unit* u : {hero, near, far}) w.SettleSpawn(u);
    w.game.Roster(1).Add(hero);
    for (Unit* e : {near, far}) w.game.Roster(2).Add(e);
    hero->MyStats()->SetHP(hp, true, false);
    const float hp0 = near->MyStats()->hp;
    // An enemy immune to supers is passed over but frozen; the others, however far, are struck once.
    far->SetImmuneOnSuper(5);
    StartSuper(w, hero);
    EXPECT_TRUE(Super::IsActive);
    ASSERT_TRUE(StepUntil(w, [&] { return near->MyStats()->hp < hp0; }, 60));
    const float struck = near->MyStats()->hp;
    ASSERT_TRUE(StepUntil(w, [&] { return far->MyController()->ControllerBlocked(); }, 30)) << "frozen";
    EXPECT_TRUE(StepUntil(w, [&] { return StateOf(hero) != "Super"; }, 200));
    EXPECT_EQ(near->MyStats()->hp, struck) << "struck once";
    EXPECT_EQ(far->MyStats()->hp, hp0) << "passed over";
    EXPECT_FALSE(Super::IsActive);
    EXPECT_FALSE(far->MyController()->ControllerBlocked()) << "released at the super's end";
    EXPECT_FLOAT_EQ(hero->MyStats()->hp, hp == 100.f ? 70.f : 1.f);
    EXPECT_EQ(Core::CombatServices::Count("IncrementSuper"), 1);
  }
}

// Whom a super strikes and when it freezes: an immune enemy standing up is struck all the same;
// one immune in another state is passed over while it lasts, then struck, or frozen when immune to
// supers as well; a kill
// leaves the enemy immune for 10 s; a repeated exit keeps the frozen blocked until the real one.
TEST_F(SuperTest, ImmunityStandingUpAKillAndARepeatedExit) {
  enum class Kind { ImmuneStandingUp, ImmuneIdle, ImmuneIdleSuperImmune, Killed, RepeatedExit };
  for (Kind kind : {Kind::ImmuneStandingUp, Kind::ImmuneIdle, Kind::ImmuneIdleSuperImmune, Kind::Killed,
                    Kind::RepeatedExit}) {
    SCOPED_TRACE(static_cast<int>(kind));
    UnitWorld w;
    Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 2);
    // Behind the hero, out of the super's own swing: struck by the super alone.
    Unit* zombie = w.Spawn("Zombie", {-6, 0, 2}, 2, 2);
    for (Unit* u : {hero, zombie}) w.SettleSpawn(u);
    w.game.Roster(1).Add(hero);
    w.game.Roster(2).Add(zombie);
    const float hp0 = zombie->MyStats()->hp;
    if (kind == Kind::Killed) zombie->MyStats()->SetHP(1, true, false);
    if (kind == Kind::RepeatedExit) zombie->SetImmuneOnSuper(5);
    if (kind == Kind::ImmuneStandingUp) {
      zombie->SetImmune(5);
      zombie->MyAnimator()->Play(Engine::StringToHash("Stand"), 0, 0);
      w.tw.Step(2);
      ASSERT_EQ(StateOf(zombie), "Stand");
      ASSERT_TRUE(zombie->IsImmune()) << "getting up is protected";
    }
    // Immune past the super's strike, in no stand-up.
    const bool superImmune = kind == Kind::ImmuneIdleSuperImmune;
    if (superImmune) zombie->SetImmuneOnSuper(5);
    const float immuneUntil = Engine::Time::time() + 0.3f;
    if (kind == Kind::ImmuneIdle || superImmune) zombie->SetImmune(0.3f);
    StartSuper(w, hero);
    Controller* frozen = zombie->MyController();
    switch (kind) {
      case Kind::ImmuneStandingUp:
        EXPECT_TRUE(StepUntil(w, [&] { return zombie->MyStats()->hp < hp0; }, 5)) << "struck while standing up";
        break;
      case Kind::ImmuneIdle:
      case Kind::ImmuneIdleSuperImmune: {
        // Neither struck nor frozen while it lasts; once it ends the super strikes it late, or
        // freezes it when it is immune to supers as well.
        while (Engine::Time::time() < immuneUntil - 0.02f) {
          EXPECT_FALSE(frozen->ControllerBlocked()) << "immune: not frozen yet";
          EXPECT_EQ(zombie->MyStats()->hp, hp0) << "immune: passed over";
          w.tw.Step(1);
        }
        EXPECT_TRUE(StepUntil(w, [&] { return frozen->ControllerBlocked() || zombie->MyStats()->hp < hp0; }, 10));
        EXPECT_EQ(StateOf(hero), "Super");
        EXPECT_EQ(frozen->ControllerBlocked(), superImmune);
        EXPECT_EQ(zombie->MyStats()->hp < hp0, !superImmune) << "struck late";
        break;
      }
      case Kind::Killed: {
        ASSERT_TRUE(StepUntil(w, [&] { return zombie->MyStats()->hp <= 0; }, 120));
        const float struckAt = Engine::Time::time();
        EXPECT_NEAR(zombie->immuneEndTime - struckAt, 10, 0.1f);
        w.tw.StepSeconds(9.5);
        EXPECT_TRUE(zombie->IsImmune()) << "still immune 9.5 s on";
        w.tw.StepSeconds(0.7);
        EXPECT_FALSE(zombie->IsImmune());
        break;
      }
      case Kind::RepeatedExit: {
        ASSERT_TRUE(StepUntil(w, [&] { return frozen->ControllerBlocked(); }, 10));
        // Immune now, so the super no longer blocks it anew each frame: only its first block holds it.
        zombie->SetImmune(5);
        // The super is played again from its start: its exit repeats and it goes on.
        hero->MyAnimator()->Play(Engine::StringToHash("Super"), 0, 0);
        w.tw.Step(2);
        ASSERT_EQ(StateOf(hero), "Super");
        EXPECT_TRUE(frozen->ControllerBlocked()) << "kept frozen over the repeated exit";
        ASSERT_TRUE(StepUntil(w, [&] { return StateOf(hero) != "Super"; }, 300));
        EXPECT_FALSE(frozen->ControllerBlocked()) << "released at the real exit";
        break;
      }
    }
  }
}

TEST_F(SuperTest, OverlappingSupersKeepTheFlagAndAnEnemyThatLeftTheTeamGoesFree) {
  UnitWorld w;
  Unit* vava = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  Unit* zombie = w.Spawn("Zombie", {5, 0, 2}, 2, 2);
  // An enemy with a super of its own, as bosses have: the hero's moves on its body.
  Unit* brute = w.Spawn("Brute", {-6, 0, 2}, 2, 2);
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  brute->MyAnimator()->SetController(
      Engine::AnimationAssets::LoadController((db.root() / "characters/animator/Vava.controller.json").string()));
  for (Unit* u : {vava, zombie, brute}) w.SettleSpawn(u);
  w.game.Roster(1).Add(vava);
  for (Unit* e : {zombie, brute}) w.game.Roster(2).Add(e);
  zombie->SetImmuneOnSuper(5);  // passed over, so frozen
  brute->SetImmuneOnSuper(5);
  StartSuper(w, vava);
  ASSERT_TRUE(StepUntil(w, [&] { return zombie->MyController()->ControllerBlocked(); }, 5));
  // The frozen zombie leaves the roster (decommissioned) while the super runs.
  w.game.Roster(2).Remove(zombie);
  w.game.Roster(2).Remove(brute);
  // No second player super may start while one runs; an enemy's is played straight.
  brute->MyAnimator()->Play(Engine::StringToHash("Super"), 0, 0);
  w.tw.Step(1);
  ASSERT_EQ(StateOf(brute), "Super");
  EXPECT_EQ(Super::Running(), 2);
  ASSERT_TRUE(StepUntil(w, [&] { return StateOf(vava) != "Super"; }, 60));
  EXPECT_EQ(StateOf(brute), "Super") << "the second still runs";
  EXPECT_TRUE(Super::IsActive) << "the first to end leaves the flag to the other";
  EXPECT_FALSE(zombie->MyController()->ControllerBlocked()) << "freed by the super that froze it";
  ASSERT_TRUE(StepUntil(w, [&] { return StateOf(brute) != "Super"; }, 60));
  EXPECT_FALSE(Super::IsActive);
  EXPECT_EQ(Super::Running(), 0);
}

TEST_F(SuperTest, AUserPutBackInItsPoolMidSuperEndsItsCountAndFreesTheFrozen) {
  UnitWorld w;
  Unit* vava = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  Unit* zombie = w.Spawn("Zombie", {5, 0, 2}, 2, 2);
  for (Unit* u : {vava, zombie}) w.SettleSpawn(u);
  w.game.Roster(1).Add(vava);
  w.game.Roster(2).Add(zombie);
  zombie->SetImmuneOnSuper(5);
  StartSuper(w, vava);
  ASSERT_TRUE(StepUntil(w, [&] { return zombie->MyController()->ControllerBlocked(); }, 5));
  vava->gameObject()->SetActive(false);
  EXPECT_EQ(Super::Running(), 0);
  EXPECT_FALSE(Super::IsActive);
  EXPECT_FALSE(zombie->MyController()->ControllerBlocked());
}

}  // namespace

namespace {

// One hero's super blocks every hero's super button until it ends.
TEST_F(SuperTest, OneHerosSuperBlocksEveryHerosSuperUntilItEnds) {
  UnitWorld w;
  Unit* vava = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  Unit* zeziz = w.Spawn("Zeziz", {-3, 0, 2}, 1, 2);
  for (Unit* u : {vava, zeziz}) w.SettleSpawn(u);
  w.game.Roster(1).Add(vava);
  w.game.Roster(1).Add(zeziz);
  ASSERT_TRUE(zeziz->Animator()->CanSuper());
  StartSuper(w, vava);
  EXPECT_TRUE(zeziz->Animator()->isSuperActive) << "written on every player's bridge";
  EXPECT_FALSE(zeziz->Animator()->CanSuper());
  ASSERT_TRUE(StepUntil(w, [&] { return StateOf(vava) != "Super"; }, 300));
  EXPECT_FALSE(zeziz->Animator()->isSuperActive);
  EXPECT_FALSE(vava->Animator()->isSuperActive);
}

}  // namespace
