// A blow meets the victim's filter: each case sets up two or more reasons to act and checks that
// the earlier filter decides, on real characters in a headless world.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CombatFeedback.h"
#include "game/combat/IGrappleStatus.h"
#include "game/combat/MotionModules.h"
#include "game/combat/SetCollider.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::BasicCharacterBehaviour;
using Core::Character::UnitCombat;

namespace {

// Sits in the attack's own module list and answers as an on-hit hook, so the code under test finds
// it the way it finds real hooks. The count only grows; Hit() compares it before and after a blow.
struct RecordingOnHit : Core::AttackConfigModule, Core::IOnAttackHit {
  int calls = 0;
  void OnAttackHit(Core::AttackDealer*, Core::ICombatUnit*) override { ++calls; }
};
struct RecordingOnImmune : Core::AttackConfigModule, Core::IOnImmuneHit {
  int calls = 0;
  void OnImmuneHit(Core::AttackDealer*, Core::ICombatUnit*) override { ++calls; }
};

// Added as a component to a unit's game object when a case needs it. `predicted` is set on a
// victim and `grappling` on an attacker; both start false, so adding it alone changes no answer.
class GrappleStatus : public Engine::Component, public Core::IGrappleStatus {
 public:
  bool predicted = false, grappling = false;
  bool IsPredictedTobeGrappled() const override { return predicted; }
  bool IsGrappling() const override { return grappling; }
};

// What one blow did, seen from outside the filter. Fields default to false, so a row lists them in
// declaration order and a new field belongs at the end, where existing rows leave it false. Add it
// to the printer too, or a mismatch shows two equal-looking values.
struct Outcome {
  // The return value of HandleAttack. It can be true with nothing else set, as when a super takes
  // up the blow.
  bool handled = false;
  bool damaged = false;
  bool hitAnimation = false;
  bool onHitHooks = false;
  bool pushedBack = false;
  bool immuneEffect = false;
  bool wasHit = false;
  bool operator==(const Outcome&) const = default;
};
// googletest finds this by argument-dependent lookup when it prints a failed comparison, so it has
// to stay in the namespace of Outcome.
std::ostream& operator<<(std::ostream& o, const Outcome& r) {
  return o << "{handled " << r.handled << ", damaged " << r.damaged << ", hit " << r.hitAnimation << ", hooks "
           << r.onHitHooks << ", pushed " << r.pushedBack << ", immuneFx " << r.immuneEffect << ", wasHit "
           << r.wasHit << "}";
}

// Members are public because the case table's free lambdas rearrange them between SetUp() and
// Hit().
struct ReceptionTest : ::testing::Test {
  // Declared before the world so that units let go of them first.
  Core::Character::RunningAnimOptimize freezeRecord{"Freeze Hit"}, blockRecord{"Block"}, attackRecord{"Attack"};
  UnitWorld w;
  Unit* hero = nullptr;
  Unit* zombie = nullptr;
  Unit* mate = nullptr;
  std::shared_ptr<Core::AttackConfig> attack;
  std::shared_ptr<RecordingOnHit> onHit;
  std::shared_ptr<RecordingOnImmune> onImmune;
  // The blow: `attacker` strikes `victim` through `dealer` (the attacker's own by default).
  Unit* attacker = nullptr;
  Unit* victim = nullptr;
  Core::AttackDealer* dealer = nullptr;

  // Runs once per row as well as once per test, so it has to restore whatever a row may have
  // changed. The world itself is not rebuilt.
  void SetUp() override {
    Engine::Random::InitState(7);
    Core::CombatFeedback::Reset();
    // A static flag shared by all units: left on, it would turn later soft-immune rows into
    // pushes.
    BasicCharacterBehaviour::SuperAttackState::IsActive = false;
    w.game.bonusLevel = false;
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    zombie = w.Spawn("Zombie", {1, 0, 2}, 2, 0);
    mate = w.Spawn("Zombie", {2, 0, 2}, 2, 2);
    // Waits on the last unit spawned; the zombie must be past its own spawn by then too, or the
    // plain blow would meet immunity.
    w.SettleSpawn(mate);  // a spawning unit is immune
    ASSERT_TRUE(hero && zombie && mate);
    attack = Core::AttackConfig::DullAttack({});
    attack->CoreModule()->damage = 10;
    onHit = std::make_shared<RecordingOnHit>();
    onImmune = std::make_shared<RecordingOnImmune>();
    // The fixture keeps its own pointers to both recorders, so their counts can be read after the
    // attack has run them.
    attack->Modules.push_back(onHit);
    attack->Modules.push_back(onImmune);
    // The default pairing. Rows that need the hero as victim call Strike() again.
    Strike(hero, zombie);
  }
  // Also called by hand at the start of a row. Clearing the pointers at the end makes a second
  // call in a row harmless, since there is then nothing to destroy.
  void TearDown() override {
    BasicCharacterBehaviour::SuperAttackState::IsActive = false;
    Core::CombatFeedback::Reset();
    // Each case starts on an empty floor: a unit left from the last one may be in grab reach.
    for (Unit* u : {hero, zombie, mate})
      if (u) Engine::DestroyImmediate(u->gameObject());
    hero = zombie = mate = nullptr;
  }
  static UnitCombat* Combat(Unit* u) { return u->GetComponent<UnitCombat>(); }
  // Resets the dealer along with the pair, so call it before changing `dealer` or anything on the
  // victim: Immune() called first would protect the wrong unit.
  void Strike(Unit* from, Unit* to) {
    attacker = from;
    victim = to;
    dealer = Combat(from)->MyAttackDealer();
  }
  // Takes readings, delivers the blow straight to the victim's combat component without waiting
  // for a collider contact, then turns the readings into flags. It can be called repeatedly,
  // because the counters are compared and not read as totals.
  Outcome Hit() {
    // Set at the last moment, so a row may still switch the dealer or the attack.
    dealer->SetAttackConfig(attack);
    auto* vc = Combat(victim);
    float hp = victim->MyStats()->hp;
    size_t queued = victim->Animator()->QueuedCount();
    int hooks = onHit->calls;
    int fx = Core::CombatFeedback::Count("ImmuneEffect");
    int wasHit = Core::CombatFeedback::Count("WasHit");
    Outcome r;
    r.handled = vc->HandleAttack(dealer->AttackCollider.Get());
    r.damaged = victim->MyStats()->hp < hp;
    // A longer queue means the blow asked for an animation; the state itself is entered later.
    r.hitAnimation = victim->Animator()->QueuedCount() > queued;
    // A normal hit leaves this false: in the table, only the soft-immune reactions run the hooks
    // within HandleAttack.
    r.onHitHooks = onHit->calls > hooks;
    // The state after the blow and not a difference, so a push still running from an earlier blow
    // would count here as well.
    r.pushedBack = victim->MyCharacterMovement()->HasActiveConstantSpeedBehaviour();
    r.immuneEffect = Core::CombatFeedback::Count("ImmuneEffect") > fx;
    r.wasHit = Core::CombatFeedback::Count("WasHit") > wasHit;
    if (r.immuneEffect) {
      EXPECT_GT(onImmune->calls, 0) << "the flash runs the attack's immune-hit hooks";
    }
    return r;
  }
};

// One row: `setUp` runs on a fresh fixture, and its name labels a failure.
struct Case {
  const char* name;
  std::function<void(ReceptionTest&)> setUp;
  Outcome expected;
};

// handled, damaged, hit animation, on-hit hooks, pushed back, immune effect, was-hit flag
constexpr Outcome kHit{true, true, true, false, false, false, false};
// The blow leaves no trace at all, which sets an ignored blow apart from an immune one.
constexpr Outcome kIgnored{};
// The answer of full immunity: the blow is not taken up, yet the victim is pushed and flashes.
constexpr Outcome kPushed{false, false, false, false, true, true, false};

void Immune(ReceptionTest& t) { t.victim->SetImmune(5); }
// Lasts 1, so the motion is still active when Hit() looks for it right after the blow.
std::shared_ptr<Core::Throwback> Knockback() {
  auto k = std::make_shared<Core::Throwback>();
  k->throwbackVelocity = {4, 0, 0};
  k->throwbackDuration = 1;
  return k;
}
// Turns off the soft reaction on the attack as well. With Immune() alone the victim still takes
// damage; with this the answer is a push, so a row that expects something else shows that an
// earlier rule decided.
void HardImmune(ReceptionTest& t) {
  Immune(t);
  t.attack->CoreModule()->enableSoftImmune = false;
}

// Rows follow the order of the filter. Many add a later reason on purpose: if rules were swapped,
// that reason would give a different outcome and the row would fail.
const std::vector<Case> kCases = {
    {"a plain blow", [](ReceptionTest&) {}, kHit},
    {"the victim's own hitbox", [](ReceptionTest& t) { t.dealer = ReceptionTest::Combat(t.victim)->MyAttackDealer(); },
     kIgnored},
    {"an inactive hitbox, even on an immune victim",
     [](ReceptionTest& t) {
       t.dealer->SetActive(false);
       HardImmune(t);
     },
     kIgnored},
    {"a teammate's blow, before immunity and vetoes",
     [](ReceptionTest& t) {
       t.Strike(t.mate, t.zombie);
       HardImmune(t);
       // Asked first, this veto would report the blow as handled, as the veto row further down
       // shows.
       t.dealer->CanAttackFunc().Add([](Core::Character::IUnit*) { return false; });
     },
     kIgnored},
    {"an attack ignored on a bonus level, before the ground rule",
     [](ReceptionTest& t) {
       // The attack's flag and the level's flag are both needed; the next row sets only the
       // attack's and is hit.
       t.attack->CoreModule()->ignoreOnBonusLvl = true;
       t.w.game.bonusLevel = true;
       t.victim->Animator()->InGround = true;
     },
     kIgnored},
    {"the same attack elsewhere than on a bonus level", [](ReceptionTest& t) { t.attack->CoreModule()->ignoreOnBonusLvl = true; },
     kHit},
    {"a unit stuck in the ground, before immunity",
     [](ReceptionTest& t) {
       t.victim->Animator()->InGround = true;
       HardImmune(t);
     },
     kIgnored},
    {"a unit stuck in the ground, struck by an in-ground hitter",
     [](ReceptionTest& t) {
       t.victim->Animator()->InGround = true;
       // With this module the ground rule no longer applies, and the same victim takes a full hit.
       t.attack->Modules.push_back(std::make_shared<Core::Attacks::InGroundHitter>());
     },
     kHit},
    {"a player in a super takes up the blow, before immunity",
     [](ReceptionTest& t) {
       t.Strike(t.zombie, t.hero);
       t.hero->Animator()->isSuperActive = true;
       HardImmune(t);
     },
     {true, false, false, false, false, false, false}},
    {"an enemy in a super is hit normally",
     [](ReceptionTest& t) { t.victim->Animator()->isSuperActive = true; }, kHit},
    {"soft immunity: damage and on-hit hooks, no hit animation", Immune,
     {true, true, false, true, false, false, false}},
    {"a soft-immune victim is knocked back by the attack's hooks",
     [](ReceptionTest& t) {
       // The push comes from the Throwback running as an on-hit hook and not from the immunity
       // push: the blow is handled and there is no flash.
       Immune(t);
       t.attack->Modules.push_back(Knockback());
     },
     {true, true, false, true, true, false, false}},
    {"a soft-immune victim in the middle of its own attack keeps its ground",
     [](ReceptionTest& t) {
       // Entering the record by hand puts the victim in its attack. The hooks still run, but the
       // throwback does not move it.
       t.attackRecord.OnStateEnter(t.victim, 0);
       Immune(t);
       t.attack->Modules.push_back(Knockback());
     },
     {true, true, false, true, false, false, false}},
    {"soft immunity does not hold off a lethal blow",
     [](ReceptionTest& t) {
       Immune(t);
       // One point left against 10 damage: the blow would kill, so the full hit replaces the soft
       // reaction.
       t.victim->MyStats()->SetHP(1, true, false);
     },
     kHit},
    {"no soft reaction to a grab throw",
     [](ReceptionTest& t) {
       Immune(t);
       // Replaces the whole trigger list, so the throw is the only kind that can be drawn.
       t.attack->CoreModule()->getHitTrigger = {{Core::HitTrigger::HitSelect::GrabThrowHit, {}}};
     },
     kPushed},
    {"no soft reaction while about to be grabbed",
     [](ReceptionTest& t) {
       Immune(t);
       t.victim->gameObject()->AddComponent<GrappleStatus>()->predicted = true;
     },
     kPushed},
    {"no soft reaction while a super runs anywhere",
     [](ReceptionTest& t) {
       Immune(t);
       BasicCharacterBehaviour::SuperAttackState::IsActive = true;
     },
     kPushed},
    {"no soft reaction while frozen",
     [](ReceptionTest& t) {
       t.freezeRecord.OnStateEnter(t.victim, 0);
       Immune(t);
     },
     kPushed},
    {"an attack that ignores immunity", [](ReceptionTest& t) {
       Immune(t);
       t.attack->CoreModule()->ignoreImmune = true;
     },
     kHit},
    {"an immune player is pushed back without the flash",
     [](ReceptionTest& t) {
       t.Strike(t.zombie, t.hero);
       // The slot is what makes the hero count as a player here; the push stays and only the flash
       // goes.
       t.hero->hasPlayerSlot = true;
       HardImmune(t);
     },
     {false, false, false, false, true, false, false}},
    {"an immune enemy whose visual blocks the flash is pushed back without it",
     [](ReceptionTest& t) {
       t.victim->MyCharacterVisual()->BlockImmuneEffect(true);
       HardImmune(t);
     },
     {false, false, false, false, true, false, false}},
    {"an immune enemy struck by a grappling attacker is pushed back without the flash",
     [](ReceptionTest& t) {
       t.attacker->gameObject()->AddComponent<GrappleStatus>()->grappling = true;
       HardImmune(t);
     },
     {false, false, false, false, true, false, false}},
    {"a player held by a set piece is not hit at all",
     [](ReceptionTest& t) {
       t.Strike(t.zombie, t.hero);
       t.hero->hasPlayerSlot = true;
       // The fixture's address serves as the key of the block. It is not released here, since
       // TearDown() destroys the hero.
       t.hero->MyController()->SetControllerBlocked(&t, Core::Character::Controller::BlockMode::StartBlock);
     },
     kIgnored},
    {"a veto takes the blow up after the was-hit flag",
     [](ReceptionTest& t) {
       t.Strike(t.zombie, t.hero);
       t.hero->hasPlayerSlot = true;
       // Was-hit is true although no damage follows, so the flag is raised before the vetoes are
       // asked.
       t.dealer->CanAttackFunc().Add([](Core::Character::IUnit*) { return false; });
     },
     {true, false, false, false, false, false, true}},
    {"a player with a slot is hit and flagged", [](ReceptionTest& t) {
       t.Strike(t.zombie, t.hero);
       t.hero->hasPlayerSlot = true;
     },
     {true, true, true, false, false, false, true}},
    {"blocking: no damage, still the hit reaction",
     [](ReceptionTest& t) { t.blockRecord.OnStateEnter(t.victim, 0); },
     {true, false, true, false, false, false, false}},
    {"damage resistance: no damage, still the hit reaction",
     [](ReceptionTest& t) { t.victim->SetResistant(5); },
     {true, false, true, false, false, false, false}},
};

TEST_F(ReceptionTest, FilterDecidesInOrder) {
  for (auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // googletest has already run SetUp() for the first row, so its units are removed before new
    // ones are spawned.
    TearDown();
    SetUp();
    c.setUp(*this);
    // EXPECT and not ASSERT, so one wrong row does not hide the ones after it.
    EXPECT_EQ(Hit(), c.expected);
  }
}

TEST_F(ReceptionTest, BlockedAndResistedBlowsAreStillRecorded) {
  blockRecord.OnStateEnter(zombie, 0);
  ASSERT_TRUE(Hit().handled);
  auto& rec = Combat(zombie)->enemyAttackInstance;
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->AttackConfig(), attack);
  EXPECT_EQ(rec->Attacker(), dealer);
  // The attacker is told its attack succeeded even though the block let no damage through.
  EXPECT_TRUE(hero->Animator()->LastAttackWasSuccesful());
  EXPECT_EQ(zombie->lastRecivedAttack.first.get(), attack.get());
}

TEST_F(ReceptionTest, SameAttackWaitsOutItsCooldown) {
  // colliderDuration -1 (no set-collider module) gives max(minCooldown, 0.2); a window of
  // 1.2 s gives 0.6 s; minCooldown raises it.
  struct Row {
    float colliderDuration;  // < 0: no module
    float minCooldown;
    float ignoredAt, hitAt;
  };
  // Third row: half of 5 s would be 2.5 s, yet the blow lands at 1.1 s, so the cooldown is capped
  // near 1 s. Fourth row: half of 0.1 s is 0.05 s, and minCooldown lifts it to 0.4 s, between 0.35
  // and 0.45.
  const Row rows[] = {{-1, 0, 0.15f, 0.25f}, {1.2f, 0, 0.5f, 0.7f}, {5, 0, 0.9f, 1.1f}, {0.1f, 0.4f, 0.35f, 0.45f}};
  for (auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "window " << row.colliderDuration << " minCooldown " << row.minCooldown);
    TearDown();
    SetUp();
    attack->CoreModule()->minCooldown = row.minCooldown;
    if (row.colliderDuration >= 0) {
      auto sc = std::make_shared<Core::Attacks::SetCollider>();
      sc->colliderDuration = row.colliderDuration;
      attack->Modules.push_back(sc);
    }
    ASSERT_TRUE(Hit().handled);
    float t0 = Engine::Time::time();
    auto other = Core::AttackConfig::DullAttack({});
    w.tw.StepUntil([&] { return Engine::Time::time() - t0 >= row.ignoredAt; });
    // An ignored blow must not restart the cooldown. In the first row a restart at 0.15 s would
    // last until 0.35 s, and the blow at 0.25 s would fail.
    EXPECT_EQ(Hit(), kIgnored);
    w.tw.StepUntil([&] { return Engine::Time::time() - t0 >= row.hitAt; });
    EXPECT_TRUE(Hit().handled);
    // A different attack of the same attacker is not held back by the blow just taken.
    std::swap(attack, other);
    // Follows an accepted blow with no step between, so a cooldown kept per attacker would reject
    // it.
    EXPECT_TRUE(Hit().handled);
  }
}

}  // namespace
