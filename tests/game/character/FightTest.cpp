// Two real characters trade blows headless: damage, knock-back, records, cooldown, teams.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/Json.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/ChargeAccessor.h"
#include "game/character/Controller.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::UnitCombat;

namespace {

struct FightTest : ::testing::Test {
  UnitWorld w;
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  UnitCombat* heroCombat = nullptr;
  UnitCombat* enemyCombat = nullptr;
  void SetUp() override {
    Engine::Random::InitState(42);
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    enemy = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
    ASSERT_TRUE(hero && enemy);
    heroCombat = hero->GetComponent<UnitCombat>();
    enemyCombat = enemy->GetComponent<UnitCombat>();
    ASSERT_TRUE(heroCombat && enemyCombat);
    ASSERT_TRUE(heroCombat->MyAttackDealer() && enemyCombat->MyAttackDealer());
  }
  std::shared_ptr<Core::AttackConfig> Attack(const std::string& name) {
    auto a = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/" + name + ".json");
    EXPECT_TRUE(a && a->IsValid()) << name;
    return a;
  }
  /// Swings `who`'s hitbox with `attack` for a short window and lets it settle.
  void Swing(UnitCombat* who, const std::shared_ptr<Core::AttackConfig>& attack, int frames = 4) {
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
  EXPECT_GE(hp0 - afterOne, jab->Damage() * 0.5f);
  ASSERT_TRUE(enemyCombat->enemyAttackInstance);
  EXPECT_EQ(enemyCombat->enemyAttackInstance->AttackConfig(), jab);
  EXPECT_EQ(enemyCombat->enemyAttackInstance->Attacker(), heroCombat->MyAttackDealer());

  // Re-swinging the same attack inside the cooldown does nothing more.
  Swing(heroCombat, jab, 2);
  EXPECT_EQ(enemy->MyStats()->hp, afterOne);
  w.tw.Step(5);  // the window closes

  // A different attack is not held by the cooldown; the finisher knocks the enemy away.
  float x0 = enemy->transform()->position().x;
  Swing(heroCombat, Attack("Vava_Combo3"), 30);
  EXPECT_LT(enemy->MyStats()->hp, afterOne);
  EXPECT_GT(enemy->transform()->position().x, x0 + 0.3f) << "knocked back away from the hero";
  // The finisher's falling hit lays the enemy down; it stands up again afterwards.
  auto* laid = enemy->Animator()->States().CurrentRecord(0);
  ASSERT_TRUE(laid);
  EXPECT_TRUE(laid->stateName == "Fall Hit" || laid->stateName == "Stand") << laid->stateName;
}

TEST_F(FightTest, EnemyHitsHeroAndTeammatesDoNotHurtEachOther) {
  // A second zombie on the hero's other side, facing it.
  auto* left = w.Spawn("Zombie", {-0.8f, 0, 2}, 2, 2);
  auto* leftCombat = left->GetComponent<UnitCombat>();
  float heroHp = hero->MyStats()->hp;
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
  auto t = heroCombat->MyAttackDealer()->CanAttackFunc().Add([](Core::Character::IUnit*) { return false; });
  Swing(heroCombat, Attack("Vava_Combo2"));
  EXPECT_EQ(enemy->MyStats()->hp, hp) << "vetoed: taken up without effect";
  heroCombat->MyAttackDealer()->CanAttackFunc().Remove(t);
  w.tw.Step(5);

  // Soft immunity (a standing sprite is taller than wide): damage, no knock-back.
  enemy->SetImmune(5);
  float x0 = enemy->transform()->position().x;
  auto softHit = Core::AttackConfig::DullAttack({});
  softHit->CoreModule()->damage = 5;
  Swing(heroCombat, softHit, 8);
  EXPECT_LT(enemy->MyStats()->hp, hp);
  EXPECT_NEAR(enemy->transform()->position().x, x0, 1e-3f);
  hp = enemy->MyStats()->hp;

  // Without the soft reaction an immune unit takes nothing and is pushed back.
  auto hard = Core::AttackConfig::DullAttack({});
  hard->CoreModule()->damage = 10;
  hard->CoreModule()->enableSoftImmune = false;
  Swing(heroCombat, hard, 10);
  EXPECT_EQ(enemy->MyStats()->hp, hp);
  EXPECT_GT(enemy->transform()->position().x, x0) << "pushed back";
}

struct RecordingSetCollider : Core::AttackConfigModule, Core::IOnSetCollider {
  int calls = 0;
  void OnSetCollider(Core::AttackDealer*) override { ++calls; }
};

TEST_F(FightTest, ClipEventRunsTheAttacksSetColliderHooks) {
  auto cfg = Core::AttackConfig::DullAttack({});
  auto rec = std::make_shared<RecordingSetCollider>();
  cfg->Modules.push_back(rec);
  heroCombat->MyAttackDealer()->SetAttackConfig(cfg);
  EXPECT_TRUE(Engine::Messages::Send(*hero->gameObject(), "SetAttackCollider"));
  w.tw.Step(2);
  EXPECT_EQ(rec->calls, 1);
}


struct RecordingStartEnd : Core::AttackConfigModule, Core::IOnAttackStart, Core::IOnAttackEnd {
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
  RunningAnimOptimize attack("Attack"), bare("Attack"), idle("Idle");
  attack.AttackConfig = cfg;
  attack.clip = "Punch";

  auto* dealer = heroCombat->MyAttackDealer();
  attack.OnStateEnter(hero, 0);
  auto* state = dynamic_cast<BasicCharacterBehaviour::AttackState*>(hero->Animator()->States().CurrentState(0));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->AttackConfig, cfg);
  EXPECT_EQ(state->animation, "Punch");
  EXPECT_EQ(dealer->AttackConfig(), cfg);
  EXPECT_TRUE(hero->IsImmune());

  float hp = enemy->MyStats()->hp;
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
  hit.OnStateEnter(enemy, 0);
  auto* state = dynamic_cast<BasicCharacterBehaviour::GetHitState*>(a->States().CurrentState(0));
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->AttackConfig);
  EXPECT_EQ(rec->hits, 0);
  idle.OnStateEnter(enemy, 0);

  // Hit selects 10-19 spare the dizzy hooks; others run them.
  struct Case { int select; int dizzy; };
  for (Case c : {Case{5, 1}, Case{12, 0}, Case{19, 0}, Case{20, 1}}) {
    rec->hits = rec->dizzy = 0;
    enemyCombat->enemyAttackInstance =
        std::make_shared<Core::AttackInstance>(cfg, heroCombat->MyAttackDealer(), nullptr);
    a->HitSelect = c.select;
    hit.OnStateEnter(enemy, 0);
    EXPECT_EQ(state->AttackConfig, cfg);
    EXPECT_EQ(rec->hits, 1) << c.select;
    EXPECT_EQ(rec->dizzy, c.dizzy) << c.select;
    a->SetHitTrigger(false);
    idle.OnStateEnter(enemy, 0);
    EXPECT_FALSE(enemyCombat->enemyAttackInstance) << "a finished hit clears the record";
  }

  // An enemy hit from behind faces the hitter; a fresh trigger keeps the record for the next hit.
  enemy->MyCharacterMovement()->ForceFlipToRight();
  enemyCombat->enemyAttackInstance = std::make_shared<Core::AttackInstance>(cfg, heroCombat->MyAttackDealer(), nullptr);
  hit.OnStateEnter(enemy, 0);
  EXPECT_LT(enemyCombat->VisualDirectionX(), 0) << "faces the hero on its left";
  a->SetHitTrigger(true);
  idle.OnStateEnter(enemy, 0);
  EXPECT_TRUE(enemyCombat->enemyAttackInstance);

  // A chain of throw hits takes the attack once.
  RunningAnimOptimize thrown("Throw Hit");
  rec->hits = 0;
  a->HitSelect = 5;
  for (int i = 0; i < 3; ++i) thrown.OnStateEnter(enemy, 0);
  EXPECT_EQ(rec->hits, 1);
}


TEST_F(FightTest, StandingUpProtectsAndDizzinessEndsByTimeOrStruggle) {
  using Core::Character::BasicCharacterBehaviour;
  using Core::Character::RunningAnimOptimize;
  RunningAnimOptimize stand("Stand"), idle("Idle");
  hero->SkipImmune = false;
  stand.OnStateEnter(hero, 0);
  w.tw.Step(1);
  EXPECT_TRUE(hero->IsImmune()) << "protected while getting up";
  hero->SkipImmune = true;
  idle.OnStateEnter(hero, 0);
  EXPECT_FALSE(hero->SkipImmune) << "the skip lasts one stand-up";

  auto key = std::make_shared<Core::Character::StunSource>();
  key->dizzyTimePeriod = 1;
  BasicCharacterBehaviour::DizzyState dizzy(hero, {"Dizzy"}, key, 0.5f);
  auto* a = hero->Animator();
  auto* stats = hero->MyStats();
  auto* ctr = hero->MyController();
  ASSERT_TRUE(a && stats && ctr);
  stats->useInputToRelease = true;
  stats->inputCountToRelease = 10;
  struct Case { int inputs; bool awake; };
  for (Case c : {Case{4, false}, Case{5, false}, Case{6, true}}) {
    a->Dizzy = true;
    dizzy.OnStateEnter(false);
    EXPECT_EQ(ctr->InputCount, 0) << "struggling starts over";
    ctr->InputCount = c.inputs;
    dizzy.OnStateUpdate();
    EXPECT_EQ(!a->Dizzy, c.awake) << c.inputs;
    dizzy.OnStateExit(false);
  }
  // Without struggling the daze ends after its period.
  stats->useInputToRelease = false;
  a->Dizzy = true;
  dizzy.OnStateEnter(false);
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
  Engine::Serialization::FromJson(record, R"({"stateName": "Attack", "clip": "Combo1", "AttackConfig": "attacks/Vava_Combo1.json"})",
                   "record.json", &db.context());
  EXPECT_EQ(record.AttackConfig, Attack("Vava_Combo1"));
  EXPECT_EQ(record.clip, "Combo1");
}

}  // namespace

TEST_F(FightTest, PressingAttackRunsTheComboThroughTheAnimatorAndTheVictimPlaysItsHit) {
  auto clipOf = [](Unit* u) {
    auto* r = u->Animator()->States().CurrentRecord(0);
    return r ? r->clip.empty() ? r->stateName : r->clip : std::string();
  };
  float hp0 = enemy->MyStats()->hp;
  bool sawCombo1 = false, sawCombo2 = false, sawHit = false;
  for (int f = 0; f < 90 && !sawCombo2; ++f) {
    // Pressing every few frames: the first press starts the combo, a later one chains it.
    if (f % 6 == 0) hero->MyController()->AddMove(Core::Character::MoveType::A, true);
    w.tw.Step(1);
    if (!sawCombo1 && clipOf(hero) == "Combo1") {
      // No attack module opens the hitbox on the clip event yet; open it as one would.
      heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
      sawCombo1 = true;
    }
    sawCombo2 |= clipOf(hero) == "Combo2";
    sawHit |= clipOf(enemy) == "Hit";
  }
  EXPECT_TRUE(sawCombo1);
  EXPECT_TRUE(sawCombo2) << "a press late in the first swing chains the second";
  EXPECT_TRUE(sawHit);
  EXPECT_LT(enemy->MyStats()->hp, hp0);
}
