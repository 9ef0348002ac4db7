// The game's id lists and sound tables, the attack and footstep players, and the interface sound
// components and stand-alone players, on the null device.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Messages.h"
#include "engine/ui/EventSystem.h"
#include "game/audio/AudioAttacksPlayer.h"
#include "game/audio/AudioMovementPlayer.h"
#include "game/audio/StandaloneSoundPlayers.h"
#include "game/audio/UISFXSounds.h"
#include "tests/game/audio/AudioFixtures.h"

using namespace AudioTesting;
using Ombrak::Audio::SFXTypes;

namespace {

struct Lists : ::testing::Test {
  AudioWorld w;
  void SetUp() override { ASSERT_TRUE(w.sound && w.lists && w.lists->SFXList()); }
};

TEST_F(Lists, AnIdDrawsEachOfItsRecordsAndAPositionOutsideTheListLogs) {
  Engine::Random::InitState(3);
  std::map<std::string, int> drawn;
  for (int i = 0; i < 300; ++i) drawn[(*w.lists->SFXList())[SFXTypes::Hit]->audioClip]++;
  ASSERT_EQ(drawn.size(), 3u);
  for (auto& [clip, n] : drawn) EXPECT_NEAR(n, 100, 30) << clip;
  EXPECT_EQ((*w.lists->SFXList())[SFXTypes::None], nullptr) << "an id without an entry";
  ASSERT_TRUE(w.lists->SoundtrackList());
  EXPECT_EQ((*w.lists->SoundtrackList())[Ombrak::Audio::SoundtrackTypes::LevelComplete]->vantorAudioClip,
            "music/LevelComplete_New");
  Engine::Log::Clear();
  EXPECT_EQ(w.lists->SFXList()->At(-1), nullptr);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "Wrong objID: -1"));
}

TEST_F(Lists, TheTablesKeepOneEntryPerFamilyAndKeyAndStepsFallBackToTheDefaultSurface) {
  auto* steps = Engine::ServiceRegistry::Find<Core::Audio::AudioMovementPlayer>(nullptr);
  auto* attacks = Engine::ServiceRegistry::Find<Core::Audio::AudioAttacksPlayer>(nullptr);
  ASSERT_TRUE(steps && steps->movementAudioSoundsSO && attacks && attacks->attacksAudioSoundsSO);
  // The authored tables already hold the shape Validate keeps.
  auto table = *steps->movementAudioSoundsSO;
  table.Validate();
  ASSERT_EQ(table.characterXDependentSounds.size(), steps->movementAudioSoundsSO->characterXDependentSounds.size());
  for (size_t i = 0; i < table.characterXDependentSounds.size(); ++i)
    EXPECT_EQ(table.characterXDependentSounds[i].sounds[1].walkClip.audioClip,
              steps->movementAudioSoundsSO->characterXDependentSounds[i].sounds[1].walkClip.audioClip);
  table.characterXDependentSounds.resize(1);
  table.Validate();
  EXPECT_EQ(table.characterXDependentSounds.size(), 5u);
  EXPECT_EQ(table.characterXDependentSounds[4].characterAudioType, Core::CharacterAudioType::Dirido);
  EXPECT_EQ(table.characterXDependentSounds[4].sounds[3].dependentEnum, Core::SurfaceType::Water);

  // A zombie running on sand, which has only a walk of its own there, runs as on firm ground.
  steps->Play(Core::CharacterAudioType::Zombie, Core::SurfaceType::Sand, Core::MovementType::Running, 0.5f);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"steps/Zombie_Run"});
  EXPECT_FLOAT_EQ(w.Controller("steps/Zombie_Run")->PlayVolume(), 0.5f);
  steps->Play(Core::CharacterAudioType::Zombie, Core::SurfaceType::Sand, Core::MovementType::Walking, 1);
  EXPECT_TRUE(w.Controller("steps/Sand_Walk"));

  const auto* hits = attacks->attacksAudioSoundsSO->GetClipsOnHit(Core::CharacterAudioType::Golem, Core::AttackType::Normal);
  ASSERT_TRUE(hits);
  EXPECT_EQ(hits->front().audioClip, "attacks/Golem_Hit");
  EXPECT_TRUE(attacks->attacksAudioSoundsSO->GetClipsOnStart(Core::CharacterAudioType::Golem, Core::AttackType::None)->empty());
}

TEST_F(Lists, AUnitPlaysEachKindOfAttackSoundOncePerFrameAndNoUnitIsNeverRefused) {
  auto* attacks = Engine::ServiceRegistry::Find<Core::Audio::AudioAttacksPlayer>(nullptr);
  ASSERT_TRUE(attacks);
  Core::Character::Unit* zombie = w.Spawn("Zombie");
  Core::Character::Unit* hero = w.Spawn("Vava", {3, 0, 0});
  ASSERT_TRUE(zombie && hero);
  const std::vector<Core::CustomAudioClip> swing{{"attacks/Zombie_Swing", "", 0.5f}};
  const std::vector<Core::CustomAudioClip> thud{{"attacks/Default_HitThud", "", 1}};
  attacks->Play(zombie, "SoundOnStart", &swing);
  attacks->Play(zombie, "SoundOnStart", &thud);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"attacks/Zombie_Swing"}) << "one start sound a frame";
  EXPECT_FLOAT_EQ(w.Controller("attacks/Zombie_Swing")->PlayVolume(),
                  0.5f * zombie->Playstyle()->AudioConfiguration().volumeMultiplier);
  attacks->Play(zombie, "SoundOnHit", &thud);
  attacks->Play(hero, "SoundOnStart", &thud);
  attacks->Play(nullptr, "SoundOnHit", &swing);
  EXPECT_EQ(w.Playing(ClipType::SFX).size(), 2u) << "another kind plays; the guard holds the same clip";
  w.tw.StepSeconds(0.2);
  attacks->Play(zombie, "SoundOnStart", &thud);
  attacks->Play(nullptr, "SoundOnHit", &swing);
  EXPECT_TRUE(w.Controller("attacks/Default_HitThud") && w.Controller("attacks/Zombie_Swing"))
      << "a later frame plays again; no unit: no per-frame rule";
}

TEST_F(Lists, InterfaceSoundsPlayTheirIdsFromTheSelectionEventsOfTheScene) {
  Engine::GameObject* button = w.tw.Create("Button");
  auto* sounds = button->AddComponent<Core::UIButtonSounds>();
  auto* handler = button->AddComponent<Core::UISelectionHandler>();
  handler->onSelect.calls.push_back({button, "PlayOnSelect"});
  handler->onDeselect.calls.push_back({button, "PlayOnBack"});
  ASSERT_TRUE(sounds->ButtonSelection());
  auto* events = w.tw.Create("EventSystem")->AddComponent<Engine::EventSystem>();
  events->SetSelectedGameObject(button);
  events->SetSelectedGameObject(nullptr);
  EXPECT_EQ(w.Playing(ClipType::SFX), (std::vector<std::string>{"ui/Selection", "ui/Cancel"}));
  Core::AudioSettings::playOriginalSoundtrack = true;
  w.tw.StepSeconds(0.2);
  Engine::Messages::Send(*button, "PlayOnClick");
  EXPECT_TRUE(w.Controller("ui/Accept_New")) << "interface sounds take the new version with the original music";
}

TEST_F(Lists, TheInterfacePlayerQuietsQuickClicksAndWithoutAnIntervalPlaysOnceAFrame) {
  Engine::GameObject* go = w.tw.Create("UISounds");
  auto* source = go->AddComponent<Engine::AudioSource>();
  source->volume = 0.8f;
  auto* ui = go->AddComponent<Core::UISoundsManager>();
  ui->buttonClicked = "ui/Accept";
  ui->minTimeInterval = 0.2f;
  EXPECT_FLOAT_EQ(ui->defaultVolume, 0.8f);
  auto& audio = Engine::AudioSystem::Of(w.tw.world());
  const int before = audio.playingVoices();
  ui->PlayButtonClicked();
  EXPECT_FLOAT_EQ(source->volume, 0.8f);
  w.tw.StepSeconds(0.1);
  ui->PlayButtonClicked();
  EXPECT_NEAR(source->volume, 0.2f, 0.01f) << "half the interval later: a quarter of the volume";

  ui->minTimeInterval = 0;
  w.tw.StepSeconds(0.5);
  const int idle = audio.playingVoices();
  ui->PlayButtonClicked();
  ui->PlayButtonClicked();
  ui->PlayButtonClicked();
  EXPECT_EQ(audio.playingVoices(), idle + 1) << "one sound this frame";
  EXPECT_FLOAT_EQ(source->volume, 0.8f);
  w.tw.Step();
  ui->PlayButtonClicked();
  EXPECT_EQ(audio.playingVoices(), idle + 2) << "and one the next";
  EXPECT_GE(idle, before);
}

TEST_F(Lists, TheMusicPlayerDoesNotRestartTheClipItHolds) {
  Engine::GameObject* go = w.tw.Create("Music");
  auto* source = go->AddComponent<Engine::AudioSource>();
  auto* music = go->AddComponent<Core::SoundtrackManager>();
  music->credits = "music/Credits";
  music->PlayCredits();
  w.tw.StepSeconds(0.5);
  music->PlayCredits();
  EXPECT_GT(source->time(), 0.4f) << "goes on";
  EXPECT_TRUE(source->loop);
  music->levelComplete = "music/LevelComplete";
  music->PlayLevelComplete();
  EXPECT_EQ(source->clip, w.Clip("music/LevelComplete"));
  EXPECT_FALSE(source->loop);
}

}  // namespace
