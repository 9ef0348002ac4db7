// The game's id lists and sound tables, the attack and footstep players, and the interface sound
// components and stand-alone players, on the null device.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Messages.h"
#include "engine/ui/EventSystem.h"
#include "game/audio/AnimatorSFXPlayer.h"
#include "game/audio/AudioAttacksPlayer.h"
#include "game/audio/AudioMovementPlayer.h"
#include "game/audio/StandaloneSoundPlayers.h"
#include "game/audio/UISFXSounds.h"
#include "tests/game/audio/AudioFixtures.h"

using namespace AudioTesting;
using Ombrak::Audio::SFXTypes;

namespace {

// A new world with its managers is built for each test; a fatal failure in SetUp skips the test
// body, so the tests use w.sound, w.lists and the SFX list without checking them.
struct Lists : ::testing::Test {
  AudioWorld w;
  void SetUp() override { ASSERT_TRUE(w.sound && w.lists && w.lists->SFXList()); }
};

TEST_F(Lists, AnIdDrawsEachOfItsRecordsAndAPositionOutsideTheListLogs) {
  Engine::Random::InitState(3);
  std::map<std::string, int> drawn;
  // Each lookup by id draws anew among the records of that id; counted by clip name, 300 draws
  // over three records give about 100 each.
  for (int i = 0; i < 300; ++i) drawn[(*w.lists->SFXList())[SFXTypes::Hit]->audioClip]++;
  ASSERT_EQ(drawn.size(), 3u);
  for (auto& [clip, n] : drawn) EXPECT_NEAR(n, 100, 30) << clip;
  EXPECT_EQ((*w.lists->SFXList())[SFXTypes::None], nullptr) << "an id without an entry";
  ASSERT_TRUE(w.lists->SoundtrackList());
  EXPECT_EQ((*w.lists->SoundtrackList())[Ombrak::Audio::SoundtrackTypes::LevelComplete]->vantorAudioClip,
            "music/LevelComplete_New");
  // Cleared first, so the message found below can only come from the lookup that follows.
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
  // table is a copy, so validating it and cutting it down leaves the player's own table alone.
  table.Validate();
  ASSERT_EQ(table.characterXDependentSounds.size(), steps->movementAudioSoundsSO->characterXDependentSounds.size());
  for (size_t i = 0; i < table.characterXDependentSounds.size(); ++i)
    EXPECT_EQ(table.characterXDependentSounds[i].sounds[1].walkClip.audioClip,
              steps->movementAudioSoundsSO->characterXDependentSounds[i].sounds[1].walkClip.audioClip);
  // With only the first family left, Validate has to add the others back at their places: position
  // 4 is Dirido again, and its surface 3 is Water.
  table.characterXDependentSounds.resize(1);
  table.Validate();
  EXPECT_EQ(table.characterXDependentSounds.size(), 5u);
  EXPECT_EQ(table.characterXDependentSounds[4].characterAudioType, Core::CharacterAudioType::Dirido);
  EXPECT_EQ(table.characterXDependentSounds[4].sounds[3].dependentEnum, Core::SurfaceType::Water);

  // A zombie running on sand, which has only a walk of its own there, runs as on firm ground.
  steps->Play(Core::CharacterAudioType::Zombie, Core::SurfaceType::Sand, Core::MovementType::Running, 0.5f);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"steps/Zombie_Run"});
  EXPECT_FLOAT_EQ(w.Controller("steps/Zombie_Run")->PlayVolume(), 0.5f);
  // Same family and surface, but walking has a clip of its own on sand, so no fallback applies: it
  // works per movement type, not for the surface as a whole.
  steps->Play(Core::CharacterAudioType::Zombie, Core::SurfaceType::Sand, Core::MovementType::Walking, 1);
  EXPECT_TRUE(w.Controller("steps/Sand_Walk"));

  const auto* hits = attacks->attacksAudioSoundsSO->GetClipsOnHit(Core::CharacterAudioType::Golem, Core::AttackType::Normal);
  ASSERT_TRUE(hits);
  EXPECT_EQ(hits->front().audioClip, "attacks/Golem_Hit");
  // An attack type without sounds gives an empty list here, not null; null is the answer for a
  // family that the table lacks.
  EXPECT_TRUE(attacks->attacksAudioSoundsSO->GetClipsOnStart(Core::CharacterAudioType::Golem, Core::AttackType::None)->empty());
}

// The rule under test is keyed by unit and kind of sound together and lasts one frame; changing
// the unit, the kind or the frame lets a request through.
TEST_F(Lists, AUnitPlaysEachKindOfAttackSoundOncePerFrameAndNoUnitIsNeverRefused) {
  auto* attacks = Engine::ServiceRegistry::Find<Core::Audio::AudioAttacksPlayer>(nullptr);
  ASSERT_TRUE(attacks);
  Core::Character::Unit* zombie = w.Spawn("Zombie");
  Core::Character::Unit* hero = w.Spawn("Vava", {3, 0, 0});
  ASSERT_TRUE(zombie && hero);
  // Every request carries a clip of its own, so only the per-frame rule can refuse one.
  using Clips = std::vector<Core::CustomAudioClip>;
  // Each record holds the first version, the new version and the volume; the new version is left
  // empty throughout.
  const Clips swing{{"attacks/Zombie_Swing", "", 0.5f}}, thud{{"attacks/Default_HitThud", "", 1}};
  const Clips heroSwing{{"attacks/Golem_Swing", "", 1}}, zombieHit{{"attacks/Knight_Swing", "", 1}};
  const Clips looseA{{"attacks/Dirido_Hit", "", 0.7f}}, looseB{{"attacks/Knight_Hit", "", 0.6f}};
  attacks->Play(zombie, "SoundOnStart", &swing);
  // Same unit and kind in the same frame, so this is dropped although its clip differs.
  attacks->Play(zombie, "SoundOnStart", &thud);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"attacks/Zombie_Swing"}) << "one start sound a frame";
  EXPECT_FLOAT_EQ(w.Controller("attacks/Zombie_Swing")->PlayVolume(),
                  0.5f * zombie->Playstyle()->AudioConfiguration().VolumeMultiplier());
  attacks->Play(hero, "SoundOnStart", &heroSwing);
  attacks->Play(zombie, "SoundOnHit", &zombieHit);
  // Two requests of one kind in one frame without a unit: if null were tracked like a unit, the
  // second would be dropped.
  attacks->Play(nullptr, "SoundOnHit", &looseA);
  attacks->Play(nullptr, "SoundOnHit", &looseB);
  EXPECT_EQ(w.Playing(ClipType::SFX), (std::vector<std::string>{"attacks/Zombie_Swing", "attacks/Golem_Swing",
                                                                 "attacks/Knight_Swing", "attacks/Dirido_Hit",
                                                                 "attacks/Knight_Hit"}))
      << "another unit, another kind and requests without a unit all play in the same frame";
  EXPECT_FLOAT_EQ(w.Controller("attacks/Golem_Swing")->PlayVolume(),
                  hero->Playstyle()->AudioConfiguration().VolumeMultiplier());
  EXPECT_FLOAT_EQ(w.Controller("attacks/Dirido_Hit")->PlayVolume(), 0.7f) << "no unit: factor 1";
  EXPECT_FLOAT_EQ(w.Controller("attacks/Knight_Hit")->PlayVolume(), 0.6f);
  w.tw.Step();
  attacks->Play(zombie, "SoundOnStart", &thud);
  EXPECT_TRUE(w.Controller("attacks/Default_HitThud")) << "the next frame plays again";
}

TEST_F(Lists, AnIdListedTwiceUsesItsFirstEntryAndAMissingFamilyPlaysNothing) {
  Ombrak::Audio::SFXList list;
  // Two entries under the same id, each with a single record, so the clip name tells which entry
  // answered.
  list.objs = {{SFXTypes::Hit, {{"sfx/Hit1", "", 1}}}, {SFXTypes::Hit, {{"sfx/Hit2", "", 1}}}};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list[SFXTypes::Hit]->AudioClip(), "sfx/Hit1");
  // A plain integer selects the lookup by position, which does not compare ids.
  EXPECT_EQ(list[1]->AudioClip(), "sfx/Hit2") << "by position every entry is reached";
  Engine::Log::Clear();
  EXPECT_EQ(list[2], nullptr);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "Wrong objID: 2"));

  // The game's tables without the zombie family: its steps and attacks yield nothing.
  auto* steps = Engine::ServiceRegistry::Find<Core::Audio::AudioMovementPlayer>(nullptr);
  auto* attacks = Engine::ServiceRegistry::Find<Core::Audio::AudioAttacksPlayer>(nullptr);
  ASSERT_TRUE(steps && steps->movementAudioSoundsSO && attacks && attacks->attacksAudioSoundsSO);
  // The edits go into copies that replace the tables the players hold; the loaded tables stay as
  // they are.
  auto movement = std::make_shared<Core::MovementAudioSoundsSO>(*steps->movementAudioSoundsSO);
  auto table = std::make_shared<Core::AttacksAudioSoundsSO>(*attacks->attacksAudioSoundsSO);
  auto isZombie = [](const auto& f) { return f.characterAudioType == Core::CharacterAudioType::Zombie; };
  // Families behind the erased one shift one place towards the front, so an enum value need not
  // match its position any more; lookups must go by characterAudioType.
  std::erase_if(movement->characterXDependentSounds, isZombie);
  std::erase_if(table->characterXDependentSounds, isZombie);
  steps->movementAudioSoundsSO = movement;
  attacks->attacksAudioSoundsSO = table;
  steps->Play(Core::CharacterAudioType::Zombie, Core::SurfaceType::Default, Core::MovementType::Walking, 1);
  EXPECT_EQ(table->GetClipsOnStart(Core::CharacterAudioType::Zombie, Core::AttackType::Normal), nullptr);
  EXPECT_EQ(table->GetClipsOnHit(Core::CharacterAudioType::Zombie, Core::AttackType::Normal), nullptr);
  // The list passed here is null, which the player has to accept without playing.
  attacks->Play(nullptr, "SoundOnStart", table->GetClipsOnStart(Core::CharacterAudioType::Zombie, Core::AttackType::Normal));
  EXPECT_TRUE(w.sound->PlayingClips().empty());
  steps->Play(Core::CharacterAudioType::Golem, Core::SurfaceType::Default, Core::MovementType::Walking, 1);
  EXPECT_TRUE(w.Controller("steps/Golem_Walk")) << "the other families still step";
}

TEST_F(Lists, AStepWhoseFirstVersionIsEmptyFallsBackToTheDefaultSurface) {
  auto* steps = Engine::ServiceRegistry::Find<Core::Audio::AudioMovementPlayer>(nullptr);
  ASSERT_TRUE(steps && steps->movementAudioSoundsSO);
  auto movement = std::make_shared<Core::MovementAudioSoundsSO>(*steps->movementAudioSoundsSO);
  // Uses the enum value as an index, which relies on the table holding one entry per family at its
  // own place.
  auto& zombie = movement->characterXDependentSounds[static_cast<int>(Core::CharacterAudioType::Zombie)];
  for (auto& surface : zombie.sounds)
    if (surface.dependentEnum == Core::SurfaceType::Metal) surface.walkClip = {"", "steps/Metal_Walk", 1};
  steps->movementAudioSoundsSO = movement;
  steps->Play(Core::CharacterAudioType::Zombie, Core::SurfaceType::Metal, Core::MovementType::Walking, 1);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"steps/Zombie_Walk"})
      << "steps play the first version only, so an entry with only the new one counts as unset";
}

TEST_F(Lists, AnAnimationStateWithBothFlagsPlaysOnEntryAndAgainOnExit) {
  // The layer starts in Idle, so Shout is entered and left only when the test says so, and with a
  // delay of 0 the sound starts without waiting.
  const char* json = R"({
    "name": "Shout",
    "layers": [ { "defaultState": "Idle", "states": [
      { "name": "Idle" },
      { "name": "Shout", "behaviours": [ { "class": "AnimatorSFXPlayer",
        "fields": { "audio": "Fall", "delay": 0, "playOnStart": true, "playOnExit": true } } ] }
    ] } ]
  })";
  auto controller = Engine::AnimationAssets::ParseController(json, "shout.controller.json");
  ASSERT_TRUE(controller);
  Core::Character::Unit* zombie = w.Spawn("Zombie");
  ASSERT_TRUE(zombie);
  Engine::GameObject* voice = w.tw.Create("Voice");
  // The animator sits on a child of the zombie, so the behaviour has to find its unit among the
  // parents.
  voice->transform()->SetParent(zombie->transform(), false);
  auto* animator = voice->AddComponent<Engine::Animator>();
  animator->SetController(controller);
  w.tw.Step();
  ASSERT_EQ(animator->GetBehaviours<AnimatorSFXPlayer>().size(), 1u);
  int heard = 0;
  // Counts starts, not frames: the clip was absent before the step and is in play after it. A clip
  // started again while still playing would go unnoticed.
  auto listen = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      const bool before = w.Controller("sfx/Fall") != nullptr;
      w.tw.Step();
      if (!before && w.Controller("sfx/Fall")) ++heard;
    }
  };
  animator->CrossFadeInFixedTime("Shout", 0);
  listen(3);
  EXPECT_EQ(heard, 1) << "on entry";
  // Gives the entry sound time to end, without which the exit sound would not count as a new
  // start; a repeat during Shout would push the final count above 2.
  listen(20);
  animator->CrossFadeInFixedTime("Idle", 0);
  listen(3);
  EXPECT_EQ(heard, 2) << "and on exit";
  EXPECT_EQ(animator->GetBehaviours<AnimatorSFXPlayer>()[0]->unit.Get(), zombie) << "the unit above the animator";
}

TEST_F(Lists, InterfaceSoundsPlayTheirIdsFromTheSelectionEventsOfTheScene) {
  Engine::GameObject* button = w.tw.Create("Button");
  auto* sounds = button->AddComponent<Core::UIButtonSounds>();
  auto* handler = button->AddComponent<Core::UISelectionHandler>();
  // Each call names a target object and a message, which is how the handler reaches
  // UIButtonSounds.
  handler->onSelect.calls.push_back({button, "PlayOnSelect"});
  handler->onDeselect.calls.push_back({button, "PlayOnBack"});
  ASSERT_TRUE(sounds->ButtonSelection());
  auto* events = w.tw.Create("EventSystem")->AddComponent<Engine::EventSystem>();
  events->SetSelectedGameObject(button);
  // Selecting nothing deselects the button, which fires onDeselect and with it PlayOnBack.
  events->SetSelectedGameObject(nullptr);
  EXPECT_EQ(w.Playing(ClipType::SFX), (std::vector<std::string>{"ui/Selection", "ui/Cancel"}));
  // A static setting that outlives the world; AudioWorld's destructor sets it back to false for
  // the next test.
  Core::AudioSettings::playOriginalSoundtrack = true;
  w.tw.StepSeconds(0.2);
  Engine::Messages::Send(*button, "PlayOnClick");
  EXPECT_TRUE(w.Controller("ui/Accept_New")) << "interface sounds take the new version with the original music";
}

TEST_F(Lists, TheInterfacePlayerQuietsQuickClicksAndWithoutAnIntervalPlaysOnceAFrame) {
  Engine::GameObject* go = w.tw.Create("UISounds");
  auto* source = go->AddComponent<Engine::AudioSource>();
  // Set before UISoundsManager is added, since the component takes its defaultVolume from the
  // source, as checked below.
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
  // 0.1 s of the 0.2 s interval is a half; squared that is 0.25, and 0.25 times the default 0.8
  // gives 0.2.
  EXPECT_NEAR(source->volume, 0.2f, 0.01f) << "half the interval later: a quarter of the volume";

  ui->minTimeInterval = 0;
  w.tw.StepSeconds(0.5);
  // Earlier clicks may still be sounding, so voices are counted against this baseline rather than
  // from zero.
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
  // A restart would have put the position back to 0; most of the 0.5 s played shows that it did
  // not.
  EXPECT_GT(source->time(), 0.4f) << "goes on";
  EXPECT_TRUE(source->loop);
  music->levelComplete = "music/LevelComplete";
  music->PlayLevelComplete();
  EXPECT_EQ(source->clip, w.Clip("music/LevelComplete"));
  EXPECT_FALSE(source->loop);
}

TEST_F(Lists, TheStandAlonePlayersPlayTheClipsOfTheirSceneEventsOnTheirOwnSource) {
  auto& audio = Engine::AudioSystem::Of(w.tw.world());
  Engine::GameObject* uiGo = w.tw.Create("UISounds");
  // The source is added before the player, which plays through the source on its own object; the
  // two players thus have separate ones.
  uiGo->AddComponent<Engine::AudioSource>();
  auto* ui = uiGo->AddComponent<Core::UISoundsManager>();
  ui->buttonSelected = "ui/Selection";
  ui->buttonDud = "ui/Cancel";
  ui->goodChoice = "music/Credits";  // a long clip tells this one apart
  ui->minTimeInterval = 0;
  Engine::GameObject* fxGo = w.tw.Create("Sounds");
  fxGo->AddComponent<Engine::AudioSource>();
  auto* fx = fxGo->AddComponent<Core::SoundsManager>();
  fx->hits = {"sfx/Hit1"};
  fx->dying = {"sfx/Die", "", 0.5f};
  fx->hittingTheGround = {"sfx/Fall", "", 1};

  // Each scene event plays one clip; the short ones are over 0.5 s later, the long one is not.
  struct Case {
    Engine::GameObject* go;
    const char* message;
    bool long_;
  };
  const Case cases[] = {
      {uiGo, "PlayButtonSelected", false}, {uiGo, "PlayButtonDud", false}, {uiGo, "GoodChoice", true},
      {fxGo, "PlayOnHit", false},          {fxGo, "PlayDyingSound", false}, {fxGo, "PlayHittingTheGround", false},
  };
  for (const Case& c : cases) {
    // Lets the short clips of the case before run out. The long one may still sound, so the
    // baseline is read again for each case.
    w.tw.StepSeconds(4);
    const int idle = audio.playingVoices();
    Engine::Messages::Send(*c.go, c.message);
    EXPECT_EQ(audio.playingVoices(), idle + 1) << c.message;
    w.tw.StepSeconds(0.5);
    // Half a second later a short clip has dropped back to idle while the long one still counts as
    // idle + 1, which tells GoodChoice from the other button sounds.
    EXPECT_EQ(audio.playingVoices(), idle + (c.long_ ? 1 : 0)) << c.message;
  }
  EXPECT_TRUE(w.sound->PlayingClips().empty()) << "outside the sound manager's pool";

  // Missing clips play nothing; a dying record plays its first version only.
  w.tw.StepSeconds(4);
  const int idle = audio.playingVoices();
  // Four ways to have no clip follow: an empty list, a record with only its new version, an empty
  // name and an emptied field. None may add a voice.
  fx->hits.clear();
  fx->dying = {"", "sfx/Die", 1};
  fx->PlayOnHit();
  fx->PlayDyingSound();
  fx->Play("", 1);
  ui->buttonDud.clear();
  ui->PlayButtonDud();
  EXPECT_EQ(audio.playingVoices(), idle);
  // A valid clip on the same component still adds a voice, so the unchanged count above is not due
  // to a source that stopped working.
  fx->Play("sfx/Hit2", 0.5f);
  EXPECT_EQ(audio.playingVoices(), idle + 1);
}

TEST_F(Lists, TheMusicPlayerLoopsSoundtracksPlaysGameOverOnceAndPauses) {
  Engine::GameObject* go = w.tw.Create("Music");
  auto* source = go->AddComponent<Engine::AudioSource>();
  auto* music = go->AddComponent<Core::SoundtrackManager>();
  music->afterCredits = "music/AfterCredits";
  music->gameOver = "music/GameOver";
  music->PlaySoundtrack("music/TestStage");
  EXPECT_EQ(source->clip, w.Clip("music/TestStage"));
  EXPECT_TRUE(source->loop && source->isPlaying());
  Engine::Messages::Send(*go, "PlayAfterCredits");
  EXPECT_EQ(source->clip, w.Clip("music/AfterCredits"));
  EXPECT_TRUE(source->loop);
  // Replaces a looping clip, so the loop flag has to be cleared here and not just left at its
  // default.
  Engine::Messages::Send(*go, "PlayGameOver");
  EXPECT_EQ(source->clip, w.Clip("music/GameOver"));
  EXPECT_FALSE(source->loop);
  w.tw.StepSeconds(0.5);
  Engine::Messages::Send(*go, "Pause");
  EXPECT_TRUE(source->isPaused());
  const float at = source->time();
  w.tw.StepSeconds(1);
  EXPECT_FLOAT_EQ(source->time(), at) << "held where it paused";
  music->PlaySoundtrack("");
  EXPECT_EQ(source->clip, w.Clip("music/GameOver")) << "no clip: nothing changes";
}

}  // namespace
