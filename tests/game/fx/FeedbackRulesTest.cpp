// Feedback rules on the game's managers and content: the settings the feedback reads exist with
// their defaults and come from the provider the scene names; the generic feedback of a hit by its
// damage; stopping presets; muting a continuous rumble; a state behaviour of a hero's animator
// playing its preset when the state is entered.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/ClassRegistry.h"
#include "engine/input/PlayerInput.h"
#include "engine/input/ScriptedInput.h"
#include "engine/settings/SettingsProvider.h"
#include "engine/time/Time.h"
#include "game/character/TestStage.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CoreModule.h"
#include "game/core/settings/SettingsID.h"
#include "game/fx/PlayFeelPresetAnimator.h"
#include "game/fx/VibrationController.h"
#include "tests/game/fx/FxFixtures.h"

using namespace FxTesting;
using Core::FeedbackType;
using Core::FeedbackTypeVariant;

namespace {

class CountingShake : public Engine::Component, public Core::ICameraShake {
 public:
  int shakes = 0;
  void AddShake(Engine::Vector3, float, float) override { ++shakes; }
  void Awake() override { world()->services().Provide<Core::ICameraShake>(this); }
};

TEST(FeedbackSettings, TheManagersSceneDataNamesTheGamesSettingsWhichHoldBothDefaults) {
  FxWorld w;
  ASSERT_TRUE(w.feel && w.feel->blocker);
  Engine::SettingsProvider& game = Core::GameSettings(w.tw.world());
  EXPECT_EQ(w.feel->providerName, "GameSettings");
  EXPECT_EQ(w.feel->provider, &game);
  EXPECT_EQ(w.feel->blocker->provider, &game) << "the blocker reads its owner's provider";
  ASSERT_TRUE(w.feel->vibrationController.Get());
  EXPECT_EQ(w.feel->vibrationController->provider, &game);
  auto* shakes = game.Get<bool>(SettingsID::shakes);
  auto* level = game.Get<float>(SettingsID::vibrationsLevel);
  ASSERT_TRUE(shakes && level);
  EXPECT_TRUE(shakes->Value());
  EXPECT_FLOAT_EQ(level->Value(), 1);
}

struct FeedbackRules : ::testing::Test {
  FxWorld w;
  Engine::Gamepad* pad = nullptr;
  Core::Character::TestStage stage;
  Core::Character::Unit* zombie = nullptr;
  CountingShake* camera = nullptr;
  void SetUp() override {
    ASSERT_TRUE(w.feel);
    Engine::Random::InitState(5);
    pad = Engine::ScriptedInput::Of(w.tw.world()).AddGamepad();
    stage = Core::Character::TestStage::Build(w.tw.world());
    ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u && stage.input);
    stage.input->PairDevice(pad);
    zombie = stage.enemies[0];
    zombie->MyController()->SetEnabled(false);
    camera = w.tw.Create("Camera")->AddComponent<CountingShake>();
    w.tw.Step(40);
    ASSERT_EQ(stage.hero->GetComponent<Core::Character::UnitCombat>()->Gamepad(), pad);
  }
  /// Waits out any rumble and the frame's registry.
  void Settle() {
    w.tw.StepSeconds(1);
    w.tw.Step();
  }
};

TEST_F(FeedbackRules, AnOrdinaryHitsGenericFeedbackFollowsItsDamage) {
  auto config = w.Asset<Core::AttackConfig>("attacks/Vava_Combo1.json");
  ASSERT_TRUE(config && config->CoreModule() && config->CoreModule()->useGenericFeedbackOnHit);
  struct Case {
    bool heroAttacks;
    float damage;
    float low, high;  // the hero's pad
    int shakes;
  };
  const Case cases[] = {
      {true, 17, 0.1f, 0.2f, 0},   // up to 17: Low only
      {true, 18, 0.2f, 0.4f, 1},   // above: Medium and a Low shake
      {false, 15, 0.1f, 0.2f, 0},  // a hero hit for up to 15: Low
      {false, 16, 0.2f, 0.4f, 0},  // above: Medium
  };
  const float damage = config->CoreModule()->damage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Settle();
    config->CoreModule()->damage = c.damage;
    const int before = camera->shakes;
    Core::Character::Unit* attacker = c.heroAttacks ? stage.hero : zombie;
    Core::Character::Unit* victim = c.heroAttacks ? zombie : stage.hero;
    w.feel->OnHitFeedback().OnHit(config.get(), attacker, victim);
    EXPECT_NEAR(pad->lowFrequencyMotorSpeed(), c.low, 1e-5);
    EXPECT_NEAR(pad->highFrequencyMotorSpeed(), c.high, 1e-5);
    EXPECT_EQ(camera->shakes - before, c.shakes);
  }
  config->CoreModule()->damage = damage;
  // Without the generic feedback on, nothing.
  Settle();
  config->CoreModule()->useGenericFeedbackOnHit = false;
  w.feel->OnHitFeedback().OnHit(config.get(), stage.hero, zombie);
  EXPECT_EQ(pad->lowFrequencyMotorSpeed(), 0.f);
  config->CoreModule()->useGenericFeedbackOnHit = true;
}

TEST_F(FeedbackRules, AHerosRealBlowOverSeventeenAlsoShakesTheCameraOnceItsRumbleIsTaken) {
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  stage.hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
  // One blow on the pad; the rumble and shakes of the frame it lands, and the attack that hit.
  struct Felt {
    float low = 0, high = 0;
    int shakes = 0;
    std::shared_ptr<Core::AttackConfig> config;
  };
  const float fullHp = zombie->MyStats()->hp;
  auto blow = [&] {
    Settle();
    zombie->MyStats()->hp = fullHp;  // three blows of this size would put it down
    zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
    w.tw.Step(2);
    const float hp = zombie->MyStats()->hp;
    const int shakes = camera->shakes;
    input.Press(pad, "buttonSouth");
    Felt f;
    for (int i = 0; i < 30 && zombie->MyStats()->hp == hp; ++i) {
      w.tw.Step();
      if (i == 1) input.Release(pad, "buttonSouth");
    }
    input.Release(pad, "buttonSouth");
    f.low = pad->lowFrequencyMotorSpeed();
    f.high = pad->highFrequencyMotorSpeed();
    f.shakes = camera->shakes - shakes;
    if (auto* hit = zombie->MyCombat()->EnemyAttackInstance()) f.config = hit->AttackConfig();
    EXPECT_LT(zombie->MyStats()->hp, hp) << "the blow landed";
    return f;
  };
  const Felt first = blow();
  ASSERT_TRUE(first.config && first.config->CoreModule());
  Core::Attacks::CoreModule& core = *first.config->CoreModule();
  const float damage = core.damage;
  for (float d : {17.f, 18.f}) {
    SCOPED_TRACE(d);
    core.damage = d;
    const Felt f = blow();
    // The blow's own on-hit preset has taken the hero's rumble for that frame (Low): the generic
    // Medium above 17 is refused, its Low shake is not.
    EXPECT_NEAR(f.low, 0.1f, 1e-5);
    EXPECT_NEAR(f.high, 0.2f, 1e-5);
    EXPECT_EQ(f.shakes, d > 17 ? 1 : 0);
  }
  core.damage = damage;
}

TEST_F(FeedbackRules, StoppingATypeStopsOnlyItsPresetsAndStoppingAllStopsEvery) {
  w.feel->PlayFeedback(FeedbackType::Slowdown, FeedbackTypeVariant::Default, nullptr);
  ASSERT_NEAR(Engine::Time::timeScale(), 0.25f, 1e-5);
  w.feel->StopFeedback(FeedbackType::Shake);
  EXPECT_NEAR(Engine::Time::timeScale(), 0.25f, 1e-5) << "another type goes on";
  w.feel->StopFeedback(FeedbackType::Slowdown);
  EXPECT_NEAR(Engine::Time::timeScale(), 1, 1e-5);
  w.feel->PlayFeedback(FeedbackType::SuperOnStart, FeedbackTypeVariant::Default, nullptr);
  ASSERT_LT(Engine::Time::timeScale(), 1);
  w.feel->StopAllFeedback();
  EXPECT_NEAR(Engine::Time::timeScale(), 1, 1e-5);
}

TEST_F(FeedbackRules, AContinuousRumbleIsMutedForOneFrameOnlyWhileRumbleIsOff) {
  Core::HapticsFeedback* haptics = nullptr;
  for (auto& e : w.feel->feedbacks)
    if (e.FeedbackType() == FeedbackType::Vibrations && e.Haptics()) haptics = e.Haptics();
  ASSERT_TRUE(haptics) << "looked up in the rumble preset when the manager started";
  const float min = haptics->minAmplitude, max = haptics->maxAmplitude;
  ASSERT_GT(max, 0.f);
  auto* level = Core::GameSettings(w.tw.world()).Get<float>(SettingsID::vibrationsLevel);
  ASSERT_TRUE(level);
  w.feel->blocker->BlockHaptics(haptics);
  EXPECT_FLOAT_EQ(haptics->maxAmplitude, max) << "rumble is on";
  w.tw.Step(2);
  level->SetValue(0);
  w.feel->blocker->BlockHaptics(haptics);
  EXPECT_EQ(haptics->minAmplitude, 0.f);
  EXPECT_EQ(haptics->maxAmplitude, 0.f);
  EXPECT_EQ(w.feel->blocker->hapticsToDisable, haptics);
  w.feel->blocker->BlockHaptics(haptics);  // already muted: no second routine keeps the zeros
  w.tw.Step(2);
  EXPECT_FLOAT_EQ(haptics->minAmplitude, min);
  EXPECT_FLOAT_EQ(haptics->maxAmplitude, max);
  EXPECT_EQ(w.feel->blocker->hapticsToDisable, nullptr);
  level->SetValue(1);
}

TEST_F(FeedbackRules, AHerosSuperStatePlaysItsStartPresetAfterItsDelay) {
  auto* animator = stage.hero->GetComponentInChildren<Engine::Animator>();
  ASSERT_TRUE(animator);
  // The start preset is the only one of the super that runs the game at half speed.
  auto halfSpeed = [] { return std::fabs(Engine::Time::timeScale() - 0.5f) < 1e-4f; };
  animator->Play("Super", 0, 0);
  w.tw.Step();
  ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Super"));
  const float entered = Engine::Time::time();
  EXPECT_FALSE(halfSpeed()) << "waits its delay";
  ASSERT_TRUE(w.tw.StepUntil(halfSpeed, 20));
  EXPECT_NEAR(Engine::Time::time() - entered, 0.1f, 0.03f);
  w.feel->StopAllFeedback();
}

TEST_F(FeedbackRules, AStateBehavioursDisableTheRestAlsoRefusesTheGenericFeedbackOfItsUnitsBlowThatFrame) {
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  auto* animator = stage.hero->GetComponentInChildren<Engine::Animator>();
  ASSERT_TRUE(animator && animator->runtimeAnimatorController());
  // The hero's attack states get a behaviour that uses up every type of its unit; it fires when
  // the delay the test sets runs out.
  auto controller = std::make_shared<Engine::AnimatorController>(*animator->runtimeAnimatorController());
  for (auto& s : controller->layers[0].states) {
    if (s.name != "Attack" && s.name.rfind("Combo", 0) != 0) continue;
    auto proto = Engine::ClassRegistry::Create<Engine::StateMachineBehaviour>("Core.PlayFeelPresetAnimator");
    auto* feel = dynamic_cast<Core::PlayFeelPresetAnimator*>(proto.get());
    ASSERT_TRUE(feel);
    feel->feedbackTypeObjs = {{FeedbackType::DisableTheRest, FeedbackTypeVariant::Disable}};
    feel->delay = 1000;
    s.behaviours.push_back({"Core.PlayFeelPresetAnimator", std::move(proto)});
  }
  animator->SetController(controller);
  w.tw.Step(10);
  stage.hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
  // Entered as the current state or as a blend's destination: either calls the behaviour.
  auto attackState = [&] {
    for (const auto& info : {animator->GetCurrentAnimatorStateInfo(0), animator->GetNextAnimatorStateInfo(0)})
      for (const char* n : {"Attack", "Combo1", "Combo2", "Combo3"})
        if (info.IsName(n)) return true;
    return false;
  };
  // One blow at 18 damage, whose generic feedback shakes the camera once, on a fresh enemy each
  // time so that every blow runs alike; the frames from the attack state's start to that shake.
  std::shared_ptr<Core::AttackConfig> config;
  float damage = 0;
  auto blow = [&](int& shakes) {
    Settle();
    zombie->gameObject()->SetActive(false);
    zombie = w.Spawn("Zombie", stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0}, 2);
    zombie->MyController()->SetEnabled(false);
    w.SettleSpawn(zombie);
    // Physics steps at its own rate: each blow starts where a physics step meets a frame.
    for (int i = 0; i < 12 && std::fabs(Engine::Time::time() - Engine::Time::fixedTime()) > 1e-3f; ++i) w.tw.Step();
    const float hp = zombie->MyStats()->hp;
    const int before = camera->shakes;
    input.Press(pad, "buttonSouth");
    int entered = -1, shook = -1;
    for (int i = 0; i < 40 && shook < 0; ++i) {
      w.tw.Step();
      if (i == 1) input.Release(pad, "buttonSouth");
      if (entered < 0 && attackState()) entered = i;
      if (camera->shakes > before) shook = i;
      if (!config && zombie->MyStats()->hp < hp)
        if (auto* hit = zombie->MyCombat()->EnemyAttackInstance()) {
          config = hit->AttackConfig();
          damage = config->CoreModule()->damage;
          config->CoreModule()->damage = 18;
        }
    }
    input.Release(pad, "buttonSouth");
    EXPECT_LT(zombie->MyStats()->hp, hp) << "the blow landed";
    shakes = camera->shakes - before;
    return entered >= 0 && shook > entered ? shook - entered : -1;
  };
  int shakes = 0;
  blow(shakes);  // learns the blow's attack and sets it to 18
  ASSERT_TRUE(config && config->CoreModule());
  const int frames = blow(shakes);
  ASSERT_GT(frames, 0) << "the generic feedback shook the camera during the attack";
  ASSERT_EQ(shakes, 1);
  ASSERT_EQ(blow(shakes), frames) << "every blow alike";

  // Now the behaviour registers in the frame the blow's generic feedback comes.
  int tuned = 0;
  for (auto* b : animator->GetBehaviours<Core::PlayFeelPresetAnimator>())
    if (b->feedbackTypeObjs.size() == 1u && b->feedbackTypeObjs[0].feedbackType == FeedbackType::DisableTheRest) {
      b->delay = (static_cast<float>(frames) - 0.5f) * static_cast<float>(w.tw.frameDelta());
      ++tuned;
    }
  ASSERT_GT(tuned, 0);
  EXPECT_EQ(blow(shakes), -1) << "no shake";
  EXPECT_EQ(shakes, 0) << "refused: the attacker's types are used up for that frame";
  config->CoreModule()->damage = damage;
}

}  // namespace
