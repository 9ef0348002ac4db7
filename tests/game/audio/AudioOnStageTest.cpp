// Sounds through the real path on the test stage: its music, a hero's steps and blows, and a
// run that names no missing clip.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/ScriptedInput.h"
#include "game/audio/SoundtrackPlay.h"
#include "game/character/TestStage.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/settings/SettingsID.h"
#include "game/character/UnitCombat.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/combat/CharacterGOActivator.h"
#include "tests/game/audio/AudioFixtures.h"

using namespace AudioTesting;

namespace {

// One run goes through music, steps, a blow and a death in that order. The log is cleared before
// the stage is built, so the last check on missing clips covers the building too, and the fixed
// seed makes the random draws repeat.
TEST(AudioOnStage, TheStagePlaysItsMusicAndAHerosStepsAndBlowsSoundWithoutAMissingClip) {
  AudioWorld w(false);
  Engine::Log::Clear();
  Engine::Random::InitState(5);
  Engine::Keyboard* keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
  w.tw.Step();
  // The world was made with false and w.sound is filled by hand here: this manager comes with the
  // stage and is looked up after a first step has run.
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
  // Puts the enemy 0.8 to the right, the side the hero has just walked towards. Health is read
  // after the move, as the check compares before and after rather than a fixed damage.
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
  EXPECT_TRUE(fought.count("HitSpark")) << "the spark effect's own sound";

  // A last blow: the zombie's dying state plays its own sound 0.3 s of game time after it began.
  zombie->MyStats()->SetHP(1, true, false);
  // Lets the first exchange run out; the enemy is then placed again because the blow and these 40
  // steps may have moved it.
  w.tw.Step(40);
  zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  int diedAt = -1, soundAt = -1;
  // Both moments are indexes of the same loop, so their difference is a number of frames. The loop
  // stops at the sound or after 120 steps; with no sound, soundAt stays -1, the difference turns
  // negative and the check on 0.3 s fails.
  for (int i = 0; i < 120 && soundAt < 0; ++i) {
    if (i == 0) input.Press(keys, "a");
    if (i == 2) input.Release(keys, "a");
    w.tw.Step();
    if (diedAt < 0 && CharacterTesting::StateOf(zombie).find("Die") != std::string::npos) diedAt = i;
    if (soundAt < 0 && w.Controller("sfx/InfectedDie")) soundAt = i;
  }
  ASSERT_GE(diedAt, 0) << "the zombie went down";
  // With a frame of 1/60 s, 18 frames give 0.3 s, and the 0.04 s of slack is about two frames
  // either way.
  EXPECT_NEAR((soundAt - diedAt) * w.tw.frameDelta(), 0.3, 0.04);
  EXPECT_FALSE(Engine::Log::Contains("Missing audio clip")) << "every named clip exists";
}

}  // namespace

namespace {

TEST(AudioOnStage, AChargingAuraSoundsItsChargingClipFirstAndItsReadyClipOnceCharged) {
  AudioWorld w;
  ASSERT_TRUE(w.sound);
  Core::Character::Unit* hero = w.Spawn("Vava");
  ASSERT_TRUE(hero && hero->Playstyle() && !hero->Playstyle()->StunSources().empty());
  auto* activator = hero->GetComponentInChildren<Core::CharacterGOActivator>(true);
  ASSERT_TRUE(activator);
  w.tw.Step(5);
  // The charge switches the stun source's object on and the aura layer in; the aura counts how
  // long the object stays on.
  activator->SetActive(hero->Playstyle()->StunSources().front(), true, false);
  hero->Animator()->AuraCharingTime = 0.5f;
  float charging = -1, ready = -1;
  // t is advanced after the step, so a sound is dated by the start of its frame, which the 0.05 s
  // tolerance covers. If the ready clip has not come by 3.5 s, ready stays -1 and its check fails.
  for (float t = 0; t < 3.5f && ready < 0; t += static_cast<float>(w.tw.frameDelta())) {
    w.tw.Step();
    if (charging < 0 && w.Controller("stage/AuraCharging")) charging = t;
    if (ready < 0 && w.Controller("stage/AuraReady")) ready = t;
  }
  EXPECT_NEAR(charging, w.sound->AuraSoundStartTime, 0.05f) << "the charging clip as the aura builds up";
  EXPECT_NEAR(ready, w.sound->AuraReadySoundStartTime, 0.05f) << "the ready clip once charged";
}

}  // namespace

namespace {

TEST(AudioOnStage, TheStagesMusicPlayerIsReadFromItsSceneFileAndPlaysTheChosenVersionWithItsCut) {
  struct Case {
    bool original;
    const char* clip;
    float cut;
  };
  // A new world per case, with the choice applied before the stage is built, so the music player
  // already finds it when it starts. The record names both versions in either case; the flag picks
  // the clip, and each version has its own cut: 0.25 s for the new one, 0.5 s for the original.
  for (const Case& c : {Case{false, "music/TestStage_New", 0.25f}, Case{true, "music/TestStage", 0.5f}}) {
    AudioWorld w(false);
    Core::GameSettings(w.tw.world()).GetOrCreate<bool>(SettingsID::originalSoundtrackID, false)->SetAndApply(c.original);
    auto stage = Core::Character::TestStage::Build(w.tw.world());
    w.tw.Step();
    w.sound = Engine::ServiceRegistry::Find<SoundManager>(nullptr);
    ASSERT_TRUE(w.sound);
    auto players = w.tw.world().FindObjectsOfType<Core::SoundtrackPlay>();
    ASSERT_EQ(players.size(), 1u) << "one music player, from the stage's file";
    EXPECT_EQ(players[0]->gameObject()->name(), "Music");
    EXPECT_FALSE(players[0]->audioSettings) << "the stage's managers apply the settings themselves";
    const Core::CustomAudioClip& record = players[0]->audioClipC;
    EXPECT_EQ(record.AudioClip(), "music/TestStage");
    EXPECT_EQ(record.VantorAudioClip(), "music/TestStage_New");
    w.tw.Step(40);
    EXPECT_EQ(w.Playing(ClipType::Soundtrack), std::vector<std::string>{c.clip}) << "original " << c.original;
    AudioClipController* music = w.Controller(c.clip);
    ASSERT_TRUE(music);
    EXPECT_FLOAT_EQ(music->_cutTime, c.cut);
    EXPECT_FLOAT_EQ(music->PlayVolume(), record.VolumeMultiplier());
    EXPECT_TRUE(music->_source->loop);
  }
}

}  // namespace
