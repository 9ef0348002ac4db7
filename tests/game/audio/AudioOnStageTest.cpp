// Sounds through the real path on the test stage: its music, a hero's steps and blows, and a
// run that names no missing clip.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/ScriptedInput.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "tests/game/audio/AudioFixtures.h"

using namespace AudioTesting;

namespace {

TEST(AudioOnStage, TheStagePlaysItsMusicAndAHerosStepsAndBlowsSoundWithoutAMissingClip) {
  AudioWorld w(false);
  Engine::Log::Clear();
  Engine::Random::InitState(5);
  Engine::Keyboard* keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
  w.tw.Step();
  w.sound = Engine::ServiceRegistry::Find<SoundManager>(nullptr);
  ASSERT_TRUE(w.sound) << "the stage's audio template";
  Core::Character::Unit* zombie = stage.enemies[0];
  zombie->MyController()->SetEnabled(false);
  w.tw.Step(40);
  EXPECT_EQ(w.Playing(ClipType::Soundtrack), std::vector<std::string>{"music/TestStage_New"}) << "the stage's music";

  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  const auto walked = HeardWhile(w, 60, [&](int i) {
    if (i == 0) input.Press(keys, "rightArrow");
  });
  input.Release(keys, "rightArrow");
  EXPECT_TRUE(walked.count("steps/Default_Walk")) << "the hero's family on the stage's default surface";

  w.tw.Step(10);
  stage.hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
  zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  const float hpBefore = zombie->MyStats()->hp;
  const auto fought = HeardWhile(w, 30, [&](int i) {
    if (i == 0) input.Press(keys, "a");
    if (i == 2) input.Release(keys, "a");
  });
  EXPECT_LT(zombie->MyStats()->hp, hpBefore) << "the blow landed";
  EXPECT_TRUE(fought.count("attacks/Default_Swing")) << "the hero's start sound";
  EXPECT_TRUE(fought.count("attacks/Zombie_Hit")) << "the victim's family's hit sound";
  EXPECT_FALSE(Engine::Log::Contains("Missing audio clip")) << "every named clip exists";
}

}  // namespace
