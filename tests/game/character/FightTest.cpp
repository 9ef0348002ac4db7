// Two real characters trade blows headless: damage, knock-back, records, cooldown, teams.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/Json.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/ChargeAccessor.h"
#include "game/character/HitStateServices.h"
#include "game/character/Controller.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/CombatServices.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::UnitCombat;

namespace {

// The hero stands at x = 0 and the enemy at x = 0.8 on the same z, close enough for their hitboxes
// to meet. The tests lean on this layout: an enemy knocked away from the hero gains x.
struct FightTest : ::testing::Test {
  UnitWorld w;
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  UnitCombat* heroCombat = nullptr;
  UnitCombat* enemyCombat = nullptr;
  void SetUp() override {
    // The generator is shared, so it is seeded before anything spawns; otherwise the rolls would
    // depend on which tests ran earlier.
    Engine::Random::InitState(42);
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    enemy = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
    w.SettleSpawn(enemy);  // a spawning unit is immune
    // A fatal failure in SetUp keeps the test body from running, so the tests can use these
    // pointers without checking them again.
    ASSERT_TRUE(hero && enemy);
    heroCombat = hero->GetComponent<UnitCombat>();
    enemyCombat = enemy->GetComponent<UnitCombat>();
    ASSERT_TRUE(heroCombat && enemyCombat);
    ASSERT_TRUE(heroCombat->MyAttackDealer() && enemyCombat->MyAttackDealer());
  }
  // Loading the same name again gives the same object, and some tests compare the pointers. A
  // loaded attack must therefore not be edited; tests that change damage or modules start from
  // DullAttack instead.
  std::shared_ptr<Core::AttackConfig> Attack(const std::string& name) {
    auto a = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/" + name + ".json");
    // ASSERT needs a function that returns void, so a missing attack is only reported here and the
    // null pointer still goes back to the caller.
    EXPECT_TRUE(a && a->IsValid()) << name;
    return a;
  }
  /// Swings `who`'s hitbox with `attack` for a short window and lets it settle.
  void Swing(UnitCombat* who, const std::shared_ptr<Core::AttackConfig>& attack, int frames = 4) {
    // The attack goes in before the hitbox opens, so that the blow is dealt with it. The window of
    // 0.05 s is three frames at 60 a second, and the default of four steps takes the swing just
    // past it.
    who->MyAttackDealer()->SetAttackConfig(attack);
    who->MyAttackDealer()->EnableAttackCollider(0.05f);
    w.tw.Step(frames);
  }
};

TEST_F(FightTest, HeroHitsEnemyOncePerSwingAndKnocksItBack) {
  float hp0 = enemy->MyStats()->hp;
  auto jab = Attack("Vava_Combo1");
  Swing(heroCombat, jab);
  float afterOne = enemy->MyStats()->hp;
  EXPECT_LT(afterOne, hp0);
  // A lower bound rather than an exact figure: the blow must cost at least half of the configured
  // damage.
  EXPECT_GE(hp0 - afterOne, jab->Damage() * 0.5f);
  ASSERT_TRUE(enemyCombat->enemyAttackInstance);
  // The victim keeps a record of the blow that names both the attack and the dealer behind it; hit
  // states and bounces read it later.
  EXPECT_EQ(enemyCombat->enemyAttackInstance->AttackConfig(), jab);
  EXPECT_EQ(enemyCombat->enemyAttackInstance->Attacker(), heroCombat->MyAttackDealer());

  // Re-swinging the same attack inside the cooldown does nothing more.
  Swing(heroCombat, jab, 2);
  // Exact equality is intended: a blow held back by the cooldown must not touch the health at all.
  EXPECT_EQ(enemy->MyStats()->hp, afterOne);
  w.tw.Step(5);  // the window closes

  // A different attack is not held by the cooldown; the finisher knocks the enemy away.
  float x0 = enemy->transform()->position().x;
  // Thirty frames instead of four, because the push needs time to move the enemy by a measurable
  // distance.
  Swing(heroCombat, Attack("Vava_Combo3"), 30);
  EXPECT_LT(enemy->MyStats()->hp, afterOne);
  EXPECT_GT(enemy->transform()->position().x, x0 + 0.3f) << "knocked back away from the hero";
  // The finisher's falling hit lays the enemy down; it stands up again afterwards.
  auto* laid = enemy->Animator()->States().CurrentRecord(0);
  ASSERT_TRUE(laid);
  // Half a second after the finisher the enemy may still be lying or already be getting up, so
  // both states are accepted.
  EXPECT_TRUE(laid->stateName == "Fall Hit" || laid->stateName == "Stand") << laid->stateName;
}

TEST_F(FightTest, EnemyHitsHeroAndTeammatesDoNotHurtEachOther) {
  // A second zombie on the hero's other side, facing it.
  auto* left = w.Spawn("Zombie", {-0.8f, 0, 2}, 2, 2);
  auto* leftCombat = left->GetComponent<UnitCombat>();
  float heroHp = hero->MyStats()->hp;
  // Only the left zombie swings here, so any health the hero loses comes from it.
  Swing(leftCombat, Attack("Zombie_Attack"));
  EXPECT_LT(hero->MyStats()->hp, heroHp);
  EXPECT_GE(heroHp - hero->MyStats()->hp, 6 * 0.5f);

  // The right-hand zombie's blow passes its teammate untouched.
  auto* mate = w.Spawn("Zombie", {1.5f, 0, 2}, 2, 2);
  float mateHp = mate->MyStats()->hp;
  Swing(enemyCombat, Attack("Brute_Attack"));
  EXPECT_EQ(mate->MyStats()->hp, mateHp);
}

TEST_F(FightTest, VetoesSoftAndHardImmunity) {
  float hp = enemy->MyStats()->hp;
  // The returned token is the only handle for taking this veto out again; left in place it would
  // also stop the swings below.
  auto t = heroCombat->MyAttackDealer()->CanAttackFunc().Add([](Core::Character::IUnit*) { return false; });
  Swing(heroCombat, Attack("Vava_Combo2"));
  EXPECT_EQ(enemy->MyStats()->hp, hp) << "vetoed: taken up without effect";
  heroCombat->MyAttackDealer()->CanAttackFunc().Remove(t);
  w.tw.Step(5);

  // Soft immunity (a standing sprite is taller than wide): damage, no knock-back.
  enemy->SetImmune(5);
  float x0 = enemy->transform()->position().x;
  // The cooldown goes by attack, so the two immune cases use separate configs and the second swing
  // is not held back by the first.
  auto softHit = Core::AttackConfig::DullAttack({});
  softHit->CoreModule()->damage = 5;
  Swing(heroCombat, softHit, 8);
  EXPECT_LT(enemy->MyStats()->hp, hp);
  // Staying within a thousandth of a unit counts as no knock-back. It also keeps x0 valid as the
  // starting point for the next case.
  EXPECT_NEAR(enemy->transform()->position().x, x0, 1e-3f);
  // Read again because the soft hit lowered it; the next case must compare with the health left
  // after that.
  hp = enemy->MyStats()->hp;

  // Without the soft reaction an immune unit takes nothing and is pushed back.
  auto hard = Core::AttackConfig::DullAttack({});
  hard->CoreModule()->damage = 10;
  hard->CoreModule()->enableSoftImmune = false;
  Swing(heroCombat, hard, 10);
  EXPECT_EQ(enemy->MyStats()->hp, hp);
  EXPECT_GT(enemy->transform()->position().x, x0) << "pushed back";
}

// AttackConfigModule lets the object sit in the attack's Modules list, and the hook interface is
// what gets it called. The other recorders below are built the same way.
struct RecordingSetCollider : Core::AttackConfigModule, Core::IOnSetCollider {
  int calls = 0;
  void OnSetCollider(Core::AttackDealer*) override { ++calls; }
};

TEST_F(FightTest, ClipEventRunsTheAttacksSetColliderHooks) {
  auto cfg = Core::AttackConfig::DullAttack({});
  auto rec = std::make_shared<RecordingSetCollider>();
  cfg->Modules.push_back(rec);
  heroCombat->MyAttackDealer()->SetAttackConfig(cfg);
  // Sent by name to the game object, in the way an animation clip's event arrives, so this also
  // covers the lookup of the receiver.
  EXPECT_TRUE(Engine::Messages::Send(*hero->gameObject(), "SetAttackCollider"));
  w.tw.Step(2);
  // One call after two frames shows that the hook runs once per message and not once for each
  // frame the hitbox is open.
  EXPECT_EQ(rec->calls, 1);
}


struct RecordingBounce : Core::AttackConfigModule, Core::IOnBounce {
  std::vector<int> bounces;
  Core::ICombatUnit* victim = nullptr;
  void OnBounce(Core::AttackDealer*, Core::ICombatUnit* v, int bounce) override {
    victim = v;
    bounces.push_back(bounce);
  }
};

TEST_F(FightTest, AKnockBacksBouncesPlayTheAttackersBounceModules) {
  auto cfg = Core::AttackConfig::DullAttack({});
  auto rec = std::make_shared<RecordingBounce>();
  cfg->Modules.push_back(rec);
  heroCombat->MyAttackDealer()->SetAttackConfig(cfg);
  // No swing lands in this test, so the record is made by hand. It is the link from the
  // knocked-back enemy to the attacker's modules; without it there would be no bounce hooks to
  // call.
  enemyCombat->enemyAttackInstance =
      std::make_shared<Core::AttackInstance>(cfg, heroCombat->MyAttackDealer(), nullptr);
  int started = 0;
  auto* movement = enemy->MyCharacterMovement();
  // The address of the counter serves as the owner key of the subscription, and the lambda counts
  // into the same variable.
  movement->OnStartConstantSpeed.Add(
      Engine::Callback<const Core::ConstantSpeedInstance&, const Core::AttackInstance&>::Lambda(
          &started, [&](const Core::ConstantSpeedInstance&, const Core::AttackInstance&) { ++started; }));
  // Thrown down hard onto the floor: it bounces back up at half the speed, twice at most.
  movement->StartConstantSpeed(Core::ConstantSpeedInstance({0, -8, 0}, enemy->transform()->position(), 1, -1, 0.5f,
                                                           {2, 2}, 0.1f, 2, false, false, {}),
                               true);
  // The event is raised inside StartConstantSpeed, before any frame is stepped.
  EXPECT_EQ(started, 1);
  // A hit state drives the push each frame; standing idle, the test does.
  for (int i = 0; i < 120 && rec->bounces.size() < 2; ++i) {
    w.tw.Step();
    movement->SustainConstantSpeed();
    movement->UpdateMove(true);
  }
  // Bounces are numbered from 0. The loop stops as soon as two are recorded, or after 120 frames
  // if they never come, in which case this comparison fails.
  EXPECT_EQ(rec->bounces, (std::vector<int>{0, 1}));
  EXPECT_EQ(rec->victim, enemyCombat);
}

struct RecordingStartEnd : Core::AttackConfigModule, Core::IOnAttackStart, Core::IOnAttackEnd {
  // The log belongs to the test and must be set before the first hook runs. Start and end write to
  // the same list, so their order can be checked.
  std::vector<std::string>* log = nullptr;
  void OnAttackStart(Core::ICombatUnit*) override { log->push_back("start"); }
  void OnAttackEnd(Core::ICombatUnit*) override { log->push_back("end"); }
};

TEST_F(FightTest, AttackStateArmsTheHitboxForItsAttackAndDisarmsItOnExit) {
  using Core::Character::BasicCharacterBehaviour;
  using Core::Character::RunningAnimOptimize;
  std::vector<std::string> log;
  auto cfg = Core::AttackConfig::DullAttack({});
  cfg->CoreModule()->damage = 10;
  cfg->CoreModule()->immuneWithAttack = true;
  auto hooks = std::make_shared<RecordingStartEnd>();
  hooks->log = &log;
  cfg->Modules.push_back(hooks);
  // These records are entered by hand through OnStateEnter, which skips the animator's own
  // transitions and leaves the test in full control of the order.
  RunningAnimOptimize attack("Attack"), bare("Attack"), idle("Idle");
  attack.AttackConfig = cfg;
  attack.clip = "Punch";

  auto* dealer = heroCombat->MyAttackDealer();
  attack.OnStateEnter(hero, 0);
  // The state object outlives the visit: the same pointer is used below to check that leaving has
  // emptied its attack.
  auto* state = dynamic_cast<BasicCharacterBehaviour::AttackState*>(hero->Animator()->States().CurrentState(0));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->AttackConfig, cfg);
  // The record's clip takes precedence over its state name, which is "Attack".
  EXPECT_EQ(state->animation, "Punch");
  EXPECT_EQ(dealer->AttackConfig(), cfg);
  EXPECT_TRUE(hero->IsImmune());

  float hp = enemy->MyStats()->hp;
  // No SetAttackConfig call is needed, since entering the state has already handed the attack to
  // the dealer. The damage below proves it.
  dealer->EnableAttackCollider(0.05f);
  w.tw.Step(4);
  EXPECT_LT(enemy->MyStats()->hp, hp);

  // Leaving runs the end hooks once and switches the volume off; a record without an
  // attack arms nothing.
  idle.OnStateEnter(hero, 0);
  EXPECT_FALSE(state->AttackConfig);
  w.tw.Step(6);
  EXPECT_FALSE(dealer->ColliderOn());
  bare.OnStateEnter(hero, 0);
  EXPECT_FALSE(state->AttackConfig);
  idle.OnStateEnter(hero, 0);
  // A second fresh entry with the same attack starts it again.
  attack.OnStateEnter(hero, 0);
  idle.OnStateEnter(hero, 0);
  // Two pairs and nothing else: the bare record and the repeated entries into Idle ran no hooks.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "end", "start", "end"}));
}


struct RecordingHit : Core::AttackConfigModule, Core::IOnAttackHit, Core::IOnDizzyAttackHit {
  int hits = 0, dizzy = 0;
  void OnAttackHit(Core::AttackDealer*, Core::ICombatUnit*) override { ++hits; }
  void OnDizzyAttackHit(Core::ICombatUnit*) override { ++dizzy; }
};

TEST_F(FightTest, HitStateTakesTheReceivedAttackTurnsToTheHitterAndHandsItOn) {
  using Core::Character::BasicCharacterBehaviour;
  using Core::Character::RunningAnimOptimize;
  // The switch is static and so shared by all tests. The destructor puts the old value back even
  // when an ASSERT leaves the test early. While it is off, the hits counted below come from
  // entering the hit state.
  struct StandInOff {
    bool was = UnitCombat::HitModulesOnReception;
    StandInOff() { UnitCombat::HitModulesOnReception = false; }
    ~StandInOff() { UnitCombat::HitModulesOnReception = was; }
  } standInOff;
  auto cfg = Core::AttackConfig::DullAttack({});
  auto rec = std::make_shared<RecordingHit>();
  cfg->Modules.push_back(rec);
  auto* a = enemy->Animator();
  RunningAnimOptimize hit("Hit"), idle("Idle");

  // Without a record the hit arms nothing.
  enemyCombat->enemyAttackInstance.reset();
  // Entering without a record must be harmless, and it also supplies the state object that the
  // later checks keep using.
  hit.OnStateEnter(enemy, 0);
  auto* state = dynamic_cast<BasicCharacterBehaviour::GetHitState*>(a->States().CurrentState(0));
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->AttackConfig);
  EXPECT_EQ(rec->hits, 0);
  idle.OnStateEnter(enemy, 0);

  // Hit selects 10-19 spare the dizzy hooks; others run them.
  struct Case { int select; int dizzy; };
  // 12 and 19 lie inside the sparing range, 5 and 20 outside it; 19 and 20 pin down its upper
  // edge.
  for (Case c : {Case{5, 1}, Case{12, 0}, Case{19, 0}, Case{20, 1}}) {
    rec->hits = rec->dizzy = 0;
    // Each round needs a new record, because leaving the hit state at the end of the previous
    // round cleared it.
    enemyCombat->enemyAttackInstance =
        std::make_shared<Core::AttackInstance>(cfg, heroCombat->MyAttackDealer(), nullptr);
    // Must be set before the state is entered, since the choice of hooks is made on entry.
    a->HitSelect = c.select;
    hit.OnStateEnter(enemy, 0);
    EXPECT_EQ(state->AttackConfig, cfg);
    EXPECT_EQ(rec->hits, 1) << c.select;
    EXPECT_EQ(rec->dizzy, c.dizzy) << c.select;
    // A pending trigger would mean that another hit follows, and the record would then be kept
    // instead of cleared on leaving.
    a->SetHitTrigger(false);
    idle.OnStateEnter(enemy, 0);
    EXPECT_FALSE(enemyCombat->enemyAttackInstance) << "a finished hit clears the record";
  }

  // An enemy hit from behind faces the hitter; a fresh trigger keeps the record for the next hit.
  enemy->MyCharacterMovement()->ForceFlipToRight();
  enemyCombat->enemyAttackInstance = std::make_shared<Core::AttackInstance>(cfg, heroCombat->MyAttackDealer(), nullptr);
  hit.OnStateEnter(enemy, 0);
  // The enemy stands at x = 0.8 and the hero at 0, so facing the hero means a negative direction.
  EXPECT_LT(enemyCombat->VisualDirectionX(), 0) << "faces the hero on its left";
  a->SetHitTrigger(true);
  idle.OnStateEnter(enemy, 0);
  EXPECT_TRUE(enemyCombat->enemyAttackInstance);

  // A chain of throw hits takes the attack once.
  RunningAnimOptimize thrown("Throw Hit");
  rec->hits = 0;
  a->HitSelect = 5;
  // These entries use the record that the pending trigger kept alive above. The first one takes
  // the attack, and the next two must not run its hooks again.
  for (int i = 0; i < 3; ++i) thrown.OnStateEnter(enemy, 0);
  EXPECT_EQ(rec->hits, 1);
}


TEST_F(FightTest, StandingUpProtectsAndDizzinessEndsByTimeOrStruggle) {
  using Core::Character::BasicCharacterBehaviour;
  using Core::Character::RunningAnimOptimize;
  RunningAnimOptimize stand("Stand"), idle("Idle");
  // Protection is given only while this flag is down. Below it is raised during the stand-up, and
  // leaving the state clears it, so it cannot carry over to the next one.
  hero->SkipImmune = false;
  stand.OnStateEnter(hero, 0);
  w.tw.Step(1);
  EXPECT_TRUE(hero->IsImmune()) << "protected while getting up";
  hero->SkipImmune = true;
  idle.OnStateEnter(hero, 0);
  EXPECT_FALSE(hero->SkipImmune) << "the skip lasts one stand-up";

  auto key = std::make_shared<Core::Character::StunSource>();
  key->dizzyTimePeriod = 1;
  // Built directly instead of being entered through the animator, so nothing else updates it: each
  // OnStateUpdate here is one deliberate check.
  BasicCharacterBehaviour::DizzyState dizzy(hero, {"Dizzy"}, key, 0.5f);
  auto* a = hero->Animator();
  auto* stats = hero->MyStats();
  auto* ctr = hero->MyController();
  ASSERT_TRUE(a && stats && ctr);
  stats->useInputToRelease = true;
  stats->inputCountToRelease = 10;
  struct Case { int inputs; bool awake; };
  // The daze breaks only above 5 inputs, half of the 10 configured: 5 is still dizzy, 6 is awake.
  for (Case c : {Case{4, false}, Case{5, false}, Case{6, true}}) {
    // Set again for each row, because a row that wakes the hero has lowered it.
    a->Dizzy = true;
    dizzy.OnStateEnter(false);
    EXPECT_EQ(ctr->InputCount, 0) << "struggling starts over";
    // Has to come after OnStateEnter, which resets the counter to zero.
    ctr->InputCount = c.inputs;
    dizzy.OnStateUpdate();
    EXPECT_EQ(!a->Dizzy, c.awake) << c.inputs;
    dizzy.OnStateExit(false);
  }
  // Without struggling the daze ends after its period.
  stats->useInputToRelease = false;
  a->Dizzy = true;
  dizzy.OnStateEnter(false);
  // The elapsed time is written directly instead of stepping frames. With a period of 1 s, 0.9 is
  // still dizzy and exactly 1 ends it, so the limit is inclusive.
  dizzy.activeTime = 0.9f;
  dizzy.OnStateUpdate();
  EXPECT_TRUE(a->Dizzy);
  dizzy.activeTime = 1.f;
  dizzy.OnStateUpdate();
  EXPECT_FALSE(a->Dizzy);
}


TEST_F(FightTest, AnimatorStateRecordNamesItsAttackInData) {
  Core::Character::RunningAnimOptimize record;
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  // The attack is given as a path, and the database's context is what lets the reader turn it into
  // a loaded asset.
  Engine::Serialization::FromJson(record, R"({"stateName": "Attack", "clip": "Combo1", "AttackConfig": "attacks/Vava_Combo1.json"})",
                   "record.json", &db.context());
  // Compares pointers: the record must share the database's object, not hold a copy with equal
  // values.
  EXPECT_EQ(record.AttackConfig, Attack("Vava_Combo1"));
  EXPECT_EQ(record.clip, "Combo1");
}

}  // namespace

namespace {

std::string ClipOf(Unit* u) {
  auto* r = u->Animator()->States().CurrentRecord(0);
  // Falls back to the state's name for records without a clip, and to an empty string when layer 0
  // has no record. Callers can therefore compare with names such as "Idle" without a null check.
  return r ? r->clip.empty() ? r->stateName : r->clip : std::string();
}

/// Presses A every few frames until the hero's third swing is over, watching both sides.
struct ComboRun {
  // Sets only tell which clips and states were seen at some point, not in what order or for how
  // long.
  std::set<std::string> heroClips, enemyStates;
  int framesWithOpenHitbox = 0;
  void Run(FightTest& t, int maxFrames = 240) {
    bool thirdStarted = false;
    for (int f = 0; f < maxFrames; ++f) {
      // A press late in each swing chains the next one; none once the finisher runs.
      if (!thirdStarted && f % 6 == 0) t.hero->MyController()->AddMove(Core::Character::MoveType::A, true);
      t.w.tw.Step(1);
      const std::string clip = ClipOf(t.hero);
      heroClips.insert(clip);
      // Latched, because the clip name changes again once the finisher is over, and presses must
      // not resume then and start another combo.
      thirdStarted |= clip == "Combo3";
      // Adds 1 for each frame that ends with the hitbox open.
      framesWithOpenHitbox += t.heroCombat->MyAttackDealer()->ColliderOn();
      auto* r = t.enemy->Animator()->States().CurrentRecord(0);
      if (r) enemyStates.insert(r->stateName);
      // The enemy is also idle before the first blow, so Idle counts as the end only after Stand
      // has been seen. If it never gets up, the frame limit ends the loop and the caller's checks
      // fail.
      if (thirdStarted && enemyStates.count("Stand") && ClipOf(t.enemy) == "Idle") break;
    }
  }
};

}  // namespace

TEST_F(FightTest, PressesRunTheThreeHitComboThatHurtsKnocksBackAndLaysTheEnemyDown) {
  enemy->MyCharacterMovement()->ForceFlipToLeft();
  const float hp0 = enemy->MyStats()->hp;
  const float x0 = enemy->transform()->position().x;
  // Summed from the attack data, so retuning the damage does not break the test.
  const float configured = Attack("Vava_Combo1")->Damage() + Attack("Vava_Combo2")->Damage() + Attack("Vava_Combo3")->Damage();
  ComboRun run;
  run.Run(*this);
  for (const char* clip : {"Combo1", "Combo2", "Combo3"}) EXPECT_TRUE(run.heroClips.count(clip)) << clip;
  EXPECT_GT(run.framesWithOpenHitbox, 0) << "the clips' events open the hitbox";
  EXPECT_FALSE(heroCombat->MyAttackDealer()->ColliderOn()) << "and the swings close it";
  // An exact match works as a count as well: a missed swing, a double hit or a critical would each
  // change the total.
  EXPECT_FLOAT_EQ(hp0 - enemy->MyStats()->hp, configured) << "each swing lands once, none critical";
  EXPECT_GT(enemy->transform()->position().x, x0 + 0.3f) << "knocked back away from the hero";
  EXPECT_GT(hero->transform()->position().x, 0.2f) << "the second swing's dash carries the hero along the ground";
  EXPECT_TRUE(run.enemyStates.count("Hit"));
  EXPECT_TRUE(run.enemyStates.count("Fall Hit")) << "the finisher lays the enemy down";
  EXPECT_TRUE(run.enemyStates.count("Stand")) << "and it gets up again";
}

TEST_F(FightTest, TheFinishersOwnStartSoundReplacesTheTablesSound) {
  // These counts are static and would otherwise include sounds from earlier tests.
  Core::Character::HitStateServices::Reset();
  ComboRun run;
  run.Run(*this);
  ASSERT_TRUE(run.heroClips.count("Combo3"));
  const std::string name = hero->UnitName();
  EXPECT_EQ(Core::CombatServices::Count("Sound:SoundOnStart", name), 1) << "the finisher's own clips";
  // Together with the one above this accounts for three swings: one sound from the finisher
  // itself, two from the table.
  EXPECT_EQ(Core::Character::HitStateServices::Count("AttackSound:SoundOnStart", name), 2)
      << "the table's start sound for the first two swings only";
}

TEST_F(FightTest, CriticalsComeFromTheHerosOwnSeededRoll) {
  // The same seed gives the same rolls; the roll only ever sets the flag.
  auto rolls = [](uint64_t seed) {
    // Each call builds its own world and seeds before the spawn, so whatever the spawn draws is
    // part of the repeatable sequence too.
    UnitWorld world;
    Engine::Random::InitState(seed);
    Unit* u = world.Spawn("Vava", {0, 0, 2}, 1, 0);
    auto* roll = u->RandomCritical();
    auto* dealer = u->GetComponent<UnitCombat>()->MyAttackDealer();
    roll->enableSmashCrushEffect = true;
    roll->criticalChance = 50;
    std::string out;
    for (int i = 0; i < 24; ++i) {
      // Lowered before each roll; otherwise the first critical would stay set and every later
      // letter would be C.
      dealer->SetIsCriticalDamage(false);
      roll->CriticalRandomizer(dealer);
      out += dealer->IsCriticalDamage() ? 'C' : '.';
    }
    return out;
  };
  const std::string a = rolls(42);
  EXPECT_EQ(a, rolls(42));
  // The seeds are fixed, so this and the two checks below give the same result on every run.
  EXPECT_NE(a, rolls(43));
  EXPECT_NE(a.find('C'), std::string::npos);
  EXPECT_NE(a.find('.'), std::string::npos);

  // The heroes' data has criticals on; the fixture took the set-up critical away.
  auto* roll = hero->RandomCritical();
  ASSERT_TRUE(roll);
  EXPECT_TRUE(roll->enableSmashCrushEffect);
  EXPECT_FALSE(heroCombat->MyAttackDealer()->IsCriticalDamage());

  // Always critical: the first window's roll makes the first blow finish a common enemy.
  roll->enableSmashCrushEffect = true;
  roll->SetAlwaysCrit(true);
  enemy->MyCharacterMovement()->ForceFlipToLeft();
  bool critBeforeHit = false;
  for (int f = 0; f < 60 && enemy->MyStats()->hp > 0; ++f) {
    if (f % 6 == 0) hero->MyController()->AddMove(Core::Character::MoveType::A, true);
    w.tw.Step(1);
    // Sampled after each frame and latched, because the flag need not still be up when the loop
    // ends.
    critBeforeHit |= heroCombat->MyAttackDealer()->IsCriticalDamage();
  }
  EXPECT_TRUE(critBeforeHit);
  EXPECT_LE(enemy->MyStats()->hp, 0) << "a critical finishes a common enemy";
}

TEST_F(FightTest, TheEnemysSwingHurtsTheHeroUnlessItBlocks) {
  enemy->MyCharacterMovement()->ForceFlipToLeft();
  // One press through the enemy's controller, then 40 frames for the whole swing, so the state
  // machine opens the hitbox and not the test.
  auto swingFromEnemy = [&] {
    enemy->MyController()->AddMove(Core::Character::MoveType::A, true);
    for (int f = 0; f < 40; ++f) w.tw.Step(1);
  };
  // SetUp settles only the enemy, so the hero may still be in its spawn state, where the press for
  // the block could be lost. The loop is bounded in case Idle never comes.
  for (int f = 0; f < 60 && ClipOf(hero) != "Idle"; ++f) w.tw.Step(1);  // past the spawn
  // Blocking: the blow lands on the guard.
  const float hp0 = hero->MyStats()->hp;
  hero->MyController()->AddMove(Core::Character::MoveType::B, true);
  w.tw.Step(2);
  ASSERT_EQ(ClipOf(hero), "Block");
  enemy->MyController()->AddMove(Core::Character::MoveType::A, true);
  bool enemyAttacked = false;
  for (int f = 0; f < 20; ++f) {
    w.tw.Step(1);
    enemyAttacked |= enemyCombat->MyAttackDealer()->ColliderOn();
  }
  // Without this check the next one would also pass if the enemy had never swung.
  EXPECT_TRUE(enemyAttacked);
  EXPECT_EQ(hero->MyStats()->hp, hp0) << "blocking takes no damage";

  // Off guard, the next swing hurts.
  for (int f = 0; f < 60; ++f) w.tw.Step(1);
  // The B press was not repeated, so within these 60 frames the guard has to have dropped by
  // itself.
  ASSERT_NE(ClipOf(hero), "Block");
  swingFromEnemy();
  // hp0 is still the right baseline because the blocked blow cost nothing; the loss must equal
  // exactly one zombie attack.
  EXPECT_FLOAT_EQ(hp0 - hero->MyStats()->hp, Attack("Zombie_Attack")->Damage());
}
