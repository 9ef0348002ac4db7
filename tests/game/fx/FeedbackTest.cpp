// Feedback: once per type per dealer per frame, presets found by type and variant with the
// documented fallbacks, rumble patterns on a scripted gamepad, the blocker's frame without
// shakes, and a hero's blow rumbling the hero's pad.
#include <gtest/gtest.h>

#include "engine/input/PlayerInput.h"
#include "engine/input/ScriptedInput.h"
#include "engine/settings/SettingsProvider.h"
#include "engine/time/Time.h"
#include "game/character/TestStage.h"
#include "game/combat/CombatServices.h"
#include "game/core/settings/SettingsID.h"
#include "game/fx/VibrationController.h"
#include "tests/game/fx/FxFixtures.h"

using namespace FxTesting;
using Core::FeedbackType;
using Core::FeedbackTypeVariant;

namespace {

/// The stage camera's shake, as the presets reach it.
class RecordingShake : public Engine::Component, public Core::ICameraShake {
 public:
  // Counts calls alone; the position and strengths passed to AddShake are dropped, so a test can
  // tell whether a shake came, not how strong it was.
  int shakes = 0;
  void AddShake(Engine::Vector3, float, float) override { ++shakes; }
  // Registering as the ICameraShake service is what lets presets find this component, so it has to
  // be added before the feedback a test wants counted.
  void Awake() override { world()->services().Provide<Core::ICameraShake>(this); }
};

// A hero's attack dealer and a scripted pad, each used directly. The pad is never paired with the
// hero here, so tests hand it to PlayFeedback themselves; the path from hero to pad is covered by
// the stage test at the end.
struct Feedback : ::testing::Test {
  FxWorld w;
  Core::AttackDealer* dealer = nullptr;
  Engine::Gamepad* pad = nullptr;
  void SetUp() override {
    ASSERT_TRUE(w.feel);
    auto* hero = w.Spawn("Vava", {0, 0, 2});
    dealer = hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
    pad = Engine::ScriptedInput::Of(w.tw.world()).AddGamepad();
    ASSERT_TRUE(dealer && pad);
  }
};

TEST_F(Feedback, EachTypePlaysOncePerDealerAndFrameAndDisableTheRestTakesThemAll) {
  using S = Core::CombatServices;
  // The calls up to the next Step share one frame, so their order matters: the first takes
  // Vibrations for this dealer and the second finds it taken.
  EXPECT_TRUE(S::Register(FeedbackType::Vibrations, dealer));
  EXPECT_FALSE(S::Register(FeedbackType::Vibrations, dealer)) << "the second hit of the frame";
  EXPECT_TRUE(S::Register(FeedbackType::Shake, dealer)) << "another type still plays";
  EXPECT_TRUE(S::Register(FeedbackType::Vibrations, nullptr)) << "no dealer, no limit";
  w.tw.Step();
  EXPECT_TRUE(S::Register(FeedbackType::Vibrations, dealer)) << "a new frame";
  EXPECT_TRUE(S::Register(FeedbackType::DisableTheRest, dealer));
  // Shake was not registered in this frame, only in the one before, so the refusal can come from
  // DisableTheRest alone.
  EXPECT_FALSE(S::Register(FeedbackType::Shake, dealer));
  EXPECT_TRUE(S::Register(FeedbackType::DisableTheRest, dealer)) << "always accepted itself";
}

TEST_F(Feedback, RumblePatternsByVariantScaledByTheLevelAndNotRestartedWhileRunning) {
  // The level is the player's setting, low and high are the motor speeds expected after scaling by
  // it, and seconds is how long the pattern runs.
  struct Case {
    FeedbackTypeVariant variant;
    float level, low, high, seconds;
  };
  // Default at level 0.5 gives 0.1 and 0.2, half of an unscaled 0.2 and 0.4. High at level 0 keeps
  // both motors still from the start.
  for (const Case& c : {Case{FeedbackTypeVariant::Low, 1, 0.1f, 0.2f, 0.3f}, Case{FeedbackTypeVariant::Medium, 1, 0.2f, 0.4f, 0.4f},
                        Case{FeedbackTypeVariant::Default, 0.5f, 0.1f, 0.2f, 0.4f}, Case{FeedbackTypeVariant::High, 1, 0.8f, 1.0f, 0.8f},
                        Case{FeedbackTypeVariant::High, 0, 0, 0, 0.8f}}) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    Core::GameSettings(w.tw.world()).GetOrCreate<float>(SettingsID::vibrationsLevel, 1)->SetValue(c.level);
    w.feel->PlayFeedback(FeedbackType::Vibrations, c.variant, nullptr, pad);
    EXPECT_NEAR(pad->lowFrequencyMotorSpeed(), c.low, 1e-5);
    EXPECT_NEAR(pad->highFrequencyMotorSpeed(), c.high, 1e-5);
    // A request meanwhile neither restarts nor extends the running one.
    w.tw.StepSeconds(c.seconds * 0.5);
    w.feel->PlayFeedback(FeedbackType::Shake, FeedbackTypeVariant::High, nullptr, pad);
    EXPECT_NEAR(pad->lowFrequencyMotorSpeed(), c.low, 1e-5);
    // Ends 0.05 s past the pattern's own length. For Low the second request comes at 0.15 s and
    // the check at 0.35 s; the same 0.3 s pattern begun again at 0.15 s would still be running.
    w.tw.StepSeconds(c.seconds * 0.5 + 0.05);
    EXPECT_EQ(pad->lowFrequencyMotorSpeed(), 0.f);
    EXPECT_EQ(pad->highFrequencyMotorSpeed(), 0.f);
    w.tw.Step();
  }
}

TEST_F(Feedback, AMissingVariantPlaysTheTypesFirstPresetAndAnUnknownTypeNothing) {
  Engine::Log::Clear();
  w.feel->PlayFeedback(FeedbackType::Slowdown, FeedbackTypeVariant::High, dealer);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Slowdown - High: not found!"));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Instead of the High variant, the Default effect was played"));
  EXPECT_NEAR(Engine::Time::timeScale(), 0.25f, 1e-5) << "the slow-down preset plays";
  w.tw.StepSeconds(0.7);
  EXPECT_NEAR(Engine::Time::timeScale(), 1, 1e-5) << "and gives the time back";
  // The first half logged a fallback message, which would make the last check below fail if it
  // stayed in the log.
  Engine::Log::Clear();
  w.feel->PlayFeedback(FeedbackType::SuperZeziz_A_30, FeedbackTypeVariant::Default, dealer);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("SuperZeziz_A_30 - Default: not found!"));
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("Instead of"));
}

TEST_F(Feedback, WithShakesOffAPresetPlaysWithoutItsShakeWhichIsBackAFrameLater) {
  auto* shake = w.tw.Create("Camera")->AddComponent<RecordingShake>();
  auto* setting = Core::GameSettings(w.tw.world()).GetOrCreate<bool>(SettingsID::shakes, true);
  w.feel->PlayFeedback(FeedbackType::Shake, FeedbackTypeVariant::Low, nullptr);
  EXPECT_EQ(shake->shakes, 1);
  setting->SetValue(false);
  // No dealer is given, so the limit of one per frame does not apply. With one, this second play
  // in the same frame could be refused as a repeat and the count would stay at 1 whatever the
  // setting.
  w.feel->PlayFeedback(FeedbackType::Shake, FeedbackTypeVariant::Low, nullptr);
  EXPECT_EQ(shake->shakes, 1) << "stripped while shakes are off";
  // The flag is cleared on the loaded preset itself, which later plays share, so it must come back
  // on or they would lose their shake too.
  auto preset = w.Asset<Core::FeedbackPresetSO>("effects/feedback/ShakeLow.json");
  EXPECT_FALSE(preset->feedbacks[0]->active);
  w.tw.Step(2);
  EXPECT_TRUE(preset->feedbacks[0]->active) << "switched back on a frame later";
}

TEST(FeedbackOnStage, AHerosOrdinaryBlowOnThePadRumblesItLow) {
  FxWorld w;
  // Seeded before the stage is built, so that random rolls repeat from run to run.
  Engine::Random::InitState(5);
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  Engine::Gamepad* pad = input.AddGamepad();
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u && stage.input);
  stage.input->PairDevice(pad);
  Core::Character::Unit* zombie = stage.enemies[0];
  zombie->MyController()->SetEnabled(false);
  w.tw.Step(40);
  ASSERT_EQ(stage.hero->GetComponent<Core::Character::UnitCombat>()->Gamepad(), pad) << "the hero plays on the pad";
  // A critical blow could bring other feedback than the ordinary one measured here.
  stage.hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
  zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  input.Press(pad, "buttonSouth");
  float low = 0, high = 0;
  // Stops at the first frame in which the enemy's hp changes, or after 30. The speeds are
  // overwritten each frame, so they end as those of the landing frame. The button is held for two
  // frames and then released.
  for (int i = 0; i < 30 && zombie->MyStats()->hp == hp; ++i) {
    w.tw.Step();
    if (i == 1) input.Release(pad, "buttonSouth");
    low = pad->lowFrequencyMotorSpeed();
    high = pad->highFrequencyMotorSpeed();
  }
  // Must come before the speed checks: after a miss the values would be those of the thirtieth
  // frame and say nothing about a blow.
  ASSERT_LT(zombie->MyStats()->hp, hp);
  EXPECT_NEAR(low, 0.1f, 1e-5);
  EXPECT_NEAR(high, 0.2f, 1e-5);
}

}  // namespace
