// The sound manager on the null device with the game's clips: the 0.1 s guard, the pool and its
// handles, fades, cross-fades, stopping, pausing, the stage-sound shortcuts, the music version
// and the mixer.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/settings/SettingsID.h"
#include "tests/game/audio/AudioFixtures.h"

using namespace AudioTesting;
using Core::Audio::ListSearchMode;
using Core::Audio::SoundHandle;

namespace {

// gtest builds the fixture anew for each test, so every test here has its own AudioWorld. SetUp
// stops a test at once when the managers are absent, which lets the bodies use w.sound without
// checking.
struct Sounds : ::testing::Test {
  AudioWorld w;
  void SetUp() override { ASSERT_TRUE(w.sound && w.lists) << "the audio template brings its managers"; }
};

// A refusal comes back as an empty handle, which reads as false, so the same expression tests both
// outcomes.
TEST_F(Sounds, TheSameClipWithinATenthOfASecondPlaysOnceAndAStopLiftsTheGuardButStopAllDoesNot) {
  auto hit = w.Clip("sfx/Hit1");
  ASSERT_TRUE(hit);
  EXPECT_TRUE(w.sound->PlayClip(hit, ClipType::SFX, 1));
  w.tw.StepSeconds(0.05);
  EXPECT_FALSE(w.sound->PlayClip(hit, ClipType::SFX, 1)) << "0.05 s later: refused";
  w.tw.StepSeconds(0.1);
  SoundHandle again = w.sound->PlayClip(hit, ClipType::SFX, 1);
  EXPECT_TRUE(again) << "0.15 s after the first: plays again";
  w.sound->StopClip(again);
  EXPECT_TRUE(w.sound->PlayClip(hit, ClipType::SFX, 1)) << "a stopped clip may start at once";
  // Lets the guard of the play just above lapse; otherwise the next start would be refused before
  // StopAll is even tried.
  w.tw.StepSeconds(0.2);
  EXPECT_TRUE(w.sound->PlayClip(hit, ClipType::SFX, 1));
  w.sound->StopAll();
  EXPECT_FALSE(w.sound->PlayClip(hit, ClipType::SFX, 1)) << "StopAll keeps the guard";
  EXPECT_FALSE(w.sound->PlayClip(Core::Audio::AudioClipPtr{}, ClipType::SFX, 1)) << "no clip, no sound";
}

TEST_F(Sounds, AHandleOfAnEndedSoundNeverControlsTheSoundThatReusesItsObject) {
  SoundHandle first = w.sound->PlayClip(w.Clip("sfx/Fall"), ClipType::SFX, 1);
  ASSERT_TRUE(first);
  AudioClipController* object = first.Get();
  w.tw.StepSeconds(0.5);  // the clip ended; its object went back to the pool
  EXPECT_FALSE(first) << "the handle reads as none";
  SoundHandle second = w.sound->PlayClip(w.Clip("sfx/Die"), ClipType::SFX, 1);
  ASSERT_TRUE(second);
  // The same object now plays another clip, so a handle that knew its sound by address alone would
  // come alive again. StopClip(first) has to tell the two uses apart.
  EXPECT_EQ(second.Get(), object) << "the oldest returned object is reused";
  EXPECT_EQ(w.sound->PoolSize(), 1);
  w.sound->StopClip(first);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"sfx/Die"}) << "the stale handle stopped nothing";
  w.sound->StopClip(second);
  EXPECT_TRUE(w.Playing(ClipType::SFX).empty());
}

TEST_F(Sounds, AFadeInRisesToTheRecordsVolumeAndAFadeOutTakesTheClipsLastSeconds) {
  Core::CustomAudioClip record{"music/TestStage", "music/TestStage_New", 0.5f};
  SoundHandle in = w.sound->PlayClip(record, ClipType::Soundtrack, true, 0, true, 1.f);
  ASSERT_TRUE(in);
  // Read before a step has run: a fade-in starts from 0, not from the record's volume.
  EXPECT_FLOAT_EQ(w.Volume(in.Get()), 0.f);
  w.tw.StepSeconds(0.5);
  EXPECT_NEAR(w.Volume(in.Get()), 0.25f, 0.03f) << "halfway up to the record's 0.5";
  w.tw.StepSeconds(1);
  EXPECT_FLOAT_EQ(w.Volume(in.Get()), 0.5f) << "the fade-in ends at the record's volume, not above it";

  // A 3 s clip with a 1 s fade-out plays at its volume for 2 s, then fades to 0.
  SoundHandle out = w.sound->PlayClip(w.Clip("music/Stage1_Depot"), ClipType::SFX, 0.8f, false, 0, false, 0.5f, true, 1.f);
  w.tw.StepSeconds(1.9);
  EXPECT_FLOAT_EQ(w.Volume(out.Get()), 0.8f);
  w.tw.StepSeconds(0.6);
  // 2.5 s into the clip, half of the last second is left: 0.8 * 0.5 = 0.4. The volume drops by
  // about 0.013 a frame at 60 frames a second, so the tolerance allows some four frames.
  EXPECT_NEAR(w.Volume(out.Get()), 0.4f, 0.06f);
  w.tw.StepSeconds(0.6);
  EXPECT_FALSE(out) << "ended with its clip";
}

TEST_F(Sounds, ALoopWithACutTimeRestartsBeforeItsTailAndNeverEndsOnItsOwn) {
  SoundHandle loop = w.sound->PlayClip(w.Clip("music/TestStage"), ClipType::Soundtrack, 1, true, 2.f);
  ASSERT_TRUE(loop);
  w.tw.StepSeconds(0.9);
  EXPECT_NEAR(loop->currentTrackTime(), 0.9f, 0.05f);
  w.tw.StepSeconds(0.3);
  // With a clip of 3 s the restart falls at 1 s, so 1.2 s after the start the track reads about
  // 0.2 s.
  EXPECT_LT(loop->currentTrackTime(), 0.3f) << "back to the start at length - 2 s";
  w.tw.StepSeconds(10);
  EXPECT_TRUE(loop);
}

// For music the clip decides: a request for the one in play is ignored, volume included, while
// another clip starts the fade. Callers can thus repeat a request without a restart.
TEST_F(Sounds, MusicCrossFadesOnceAndTheSameMusicGoesOnUndisturbed) {
  w.sound->PlayCrossfade(w.Clip("music/Stage1_Street"), ClipType::Soundtrack, 1, true, 0, 0.5f);
  w.tw.StepSeconds(0.2);
  AudioClipController* street = w.Controller("music/Stage1_Street");
  ASSERT_TRUE(street);
  w.sound->PlayCrossfade(w.Clip("music/Stage1_Street"), ClipType::Soundtrack, 0.3f, true, 0, 0.5f);
  EXPECT_EQ(w.Playing(ClipType::Soundtrack), std::vector<std::string>{"music/Stage1_Street"});
  EXPECT_FLOAT_EQ(street->PlayVolume(), 1.f) << "another volume changes nothing";
  w.sound->PlayCrossfade(w.Clip("music/Stage1_Depot"), ClipType::Soundtrack, 1, true, 0, 0.5f);
  w.tw.StepSeconds(0.25);
  EXPECT_EQ(w.Playing(ClipType::Soundtrack).size(), 2u) << "the old music fades while the new one rises";
  EXPECT_FLOAT_EQ(street->currentTrackTime(), 0.f) << "a fading clip reads no track time";
  w.tw.StepSeconds(0.4);
  EXPECT_EQ(w.Playing(ClipType::Soundtrack), std::vector<std::string>{"music/Stage1_Depot"});
  EXPECT_EQ(w.sound->GetCurrentSoundtrack(), w.Clip("music/Stage1_Depot"));

  // Effects cross-fade every clip of their type, another copy of the same clip too.
  w.sound->PlayClip(w.Clip("stage/Carriage"), ClipType::SFX, 1, true);
  // Gets past the 0.1 s guard, which would otherwise refuse the second copy of the clip.
  w.tw.StepSeconds(0.2);
  w.sound->PlayCrossfade(w.Clip("stage/Carriage"), ClipType::SFX, 1, true, 0, 0.25f);
  w.tw.StepSeconds(0.4);
  // A single entry shows that the first copy was faded out, where music of the same clip would
  // have been left alone.
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"stage/Carriage"});
  EXPECT_EQ(w.Playing(ClipType::Soundtrack).size(), 1u);
}

TEST_F(Sounds, StoppingByTypeAllAndEffectsOnlyAndPausingMusic) {
  // All four loop, so whatever leaves the list below was stopped and did not just run out.
  w.sound->PlayClip(w.Clip("music/TestStage"), ClipType::Soundtrack, 1, true);
  w.sound->PlayClip(w.Clip("voice/DoctorTaunt"), ClipType::VoiceOver, 1, true);
  w.sound->PlayClip(w.Clip("stage/Carriage"), ClipType::SFX, 1, true);
  w.sound->PlayClip(w.Clip("stage/HospitalBedRide"), ClipType::SFX, 1, true);
  // This stop and StopAll take their sounds off the list at once although a fade of 0.25 s is
  // asked for; StopClip with a fade keeps its clip listed until the fade ends.
  w.sound->StopAllSFX(true, 0.25f);
  EXPECT_TRUE(w.Playing(ClipType::SFX).empty());
  EXPECT_EQ(w.sound->PlayingClips().size(), 2u) << "music and voice play on";

  w.tw.StepSeconds(0.5);
  w.sound->PauseClip(ClipType::Soundtrack, true);
  // The track time is taken while paused and used twice: it must stand still for 2 s, then go on
  // from the same value, 0.5 s further after 0.5 s.
  const float at = w.sound->GetCurrentClipTime(ClipType::Soundtrack);
  w.tw.StepSeconds(2);
  EXPECT_FLOAT_EQ(w.sound->GetCurrentClipTime(ClipType::Soundtrack), at) << "paused";
  w.sound->PauseClip(ClipType::Soundtrack, false);
  w.tw.StepSeconds(0.5);
  EXPECT_NEAR(w.sound->GetCurrentClipTime(ClipType::Soundtrack), at + 0.5f, 0.05f) << "resumed where it stopped";

  w.sound->StopClip(ClipType::VoiceOver, false, 0, ListSearchMode::First);
  EXPECT_TRUE(w.Playing(ClipType::VoiceOver).empty());
  w.sound->StopAll(true, 0.25f);
  EXPECT_TRUE(w.sound->PlayingClips().empty()) << "the list empties at once";
  EXPECT_FALSE(w.sound->GetCurrentSoundtrack());
  EXPECT_FLOAT_EQ(w.sound->GetCurrentClipTime(ClipType::Soundtrack), 0.f);
}

TEST_F(Sounds, TheLogLineOfEveryStopIsADebugLine) {
  Engine::Log::Clear();
  w.sound->StopClip(w.sound->PlayClip(w.Clip("music/TestStage"), ClipType::Soundtrack, 1, true));
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Debug, "STOP MUSIC #74 bug tracker log"));
  EXPECT_FALSE(Engine::Log::Contains(Engine::LogLevel::Info, "STOP MUSIC"));
}

TEST_F(Sounds, TheStageShortcutsPlayTheirClipsAndTheAuraReadyClipOnlyOnceCharged) {
  struct Case {
    std::function<void()> play;
    const char* clip;
    float volume;
  };
  SoundManager& m = *w.sound;
  // The volumes are read from the manager's own fields, so a retuned level needs no change here.
  // The rows name 13 different clips, which matters because no time passes between them: a
  // repeated clip would meet the guard, which StopAll keeps.
  const Case cases[] = {
      {[&] { m.PlayPickUpSound(true); }, "stage/FoodPickUp", m.foodPickUpVolume},
      {[&] { m.PlayPickUpSound(false); }, "stage/OtherPickUp", m.otherPickUpVolume},
      {[&] { m.PlayAuraSound(false); }, "stage/AuraCharging", m.AuraVolume},
      {[&] { m.PlayAuraSound(true); }, "stage/AuraReady", m.AuraReadyVolume},
      {[&] { m.PlayBodyBagFallSound(); }, "stage/BodyBagFall", m.BodyBagFallVolume},
      {[&] { m.PlayOpenCaseSound(); }, "stage/OpenCase", m.OpenCaseSoundVolume},
      {[&] { m.PlayGiloutineMoveSound(true); }, "stage/GiloutineUp", m.GiloutineVolumeUp},
      {[&] { m.PlayGiloutineMoveSound(false); }, "stage/GiloutineDown", m.GiloutineVolumeDown},
      {[&] { m.PlayGiloutineHitSound(); }, "stage/GiloutineHit", m.GiloutineVolumeHit},
      {[&] { m.PlayElevatorOpenSound(); }, "stage/ElevatorOpen", m.ElevatorVolume},
      {[&] { m.PlayElevatorCloseSound(); }, "stage/ElevatorClose", m.ElevatorVolume},
      {[&] { m.PlayHospitalBedRideSound(); }, "stage/HospitalBedRide", m.HospitalBedRideSoundVolume},
      {[&] { m.PlayPlaneIntroLV5Sound(); }, "stage/PlaneIntroLV5", m.PlaneIntroLV5SoundVolume},
  };
  for (const Case& c : cases) {
    m.StopAll();
    c.play();
    AudioClipController* played = w.Controller(c.clip);
    ASSERT_TRUE(played) << c.clip;
    EXPECT_EQ(w.Playing(ClipType::SFX).size(), 1u) << c.clip;
    EXPECT_FLOAT_EQ(played->PlayVolume(), c.volume) << c.clip;
  }
  EXPECT_LT(m.AuraSoundStartTime, m.AuraReadySoundStartTime) << "charging sounds first, ready after";
  m.StopAll();
  // The bed ride has just played as one of the rows, so its guard has to lapse before it can start
  // again.
  w.tw.StepSeconds(0.2);
  SoundHandle carriage = m.PlayCarriageSound();
  SoundHandle bed = m.PlayHospitalBedRideSound();
  w.tw.StepSeconds(3);
  ASSERT_TRUE(carriage) << "the carriage loops";
  ASSERT_TRUE(bed) << "the bed ride loops";
  for (const SoundHandle* h : {&carriage, &bed}) EXPECT_TRUE((*h)->_source->loop);
}

TEST_F(Sounds, DelayedSoundsWaitInGameTimeAndLightningWaitsForItsRepeatTime) {
  auto* go = w.tw.Create("Main Camera");
  go->SetTag("MainCamera");
  go->AddComponent<Engine::Camera>();
  // One unit past the minimum camera x, the position the lightning depends on; the camera is
  // tagged so that it can be found as the main one.
  go->transform()->SetPosition({w.sound->MinimumCameraPosX + 1, 0, 0});
  w.sound->PlayLightningSound();
  w.sound->PlayLightningSound();
  // The checks stand 0.1 s before and 0.1 s after the delay. Both calls came in the same frame, so
  // a single entry means that the second brought no thunder of its own.
  w.tw.StepSeconds(w.sound->LightningSoundDelay - 0.1);
  EXPECT_FALSE(w.Controller("stage/Lightning")) << "the thunder follows after its delay";
  w.tw.StepSeconds(0.2);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"stage/Lightning"}) << "once: the repeat time holds";

  // The delay lives in a routine, which has to be handed to StartRoutine to run.
  w.sound->StartRoutine(w.sound->PlayClipDelayed(w.Clip("sfx/Fall"), ClipType::SFX, 0.3f, 1));
  Engine::Time::SetTimeScale(0);
  w.tw.StepSeconds(1);
  EXPECT_FALSE(w.Controller("sfx/Fall")) << "a paused game holds it";
  // The scale is global state, so it is set back before the wait goes on: 0.35 s of game time
  // covers the 0.3 s delay, and the second spent at scale 0 counted for nothing.
  Engine::Time::SetTimeScale(1);
  w.tw.StepSeconds(0.35);
  EXPECT_TRUE(w.Controller("sfx/Fall"));
}

TEST_F(Sounds, WithTheOriginalSoundtrackChosenMusicPlaysItsFirstVersionAndEffectsTheirNewOne) {
  const Core::CustomAudioClip music{"music/TestStage", "music/TestStage_New", 0.8f};
  const Core::CustomAudioClip accept{"ui/Accept", "ui/Accept_New", 1};
  // The flag works in opposite ways: for music true picks the record's first clip, for effects
  // true picks the second. The second PlayMusic call checks that asking again for the music in
  // play adds no copy.
  for (bool original : {true, false}) {
    w.sound->StopAll();
    w.tw.StepSeconds(0.2);
    Core::AudioSettings::playOriginalSoundtrack = original;
    w.sound->PlayMusic(music);
    w.sound->PlayMusic(music);
    w.sound->PlayClip(accept, ClipType::SFX);
    EXPECT_EQ(w.Playing(ClipType::Soundtrack),
              std::vector<std::string>{original ? "music/TestStage" : "music/TestStage_New"})
        << "one version of the record plays";
    EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{original ? "ui/Accept_New" : "ui/Accept"});
  }

  // Switching the version on the settings cross-fades to the other version of the same record.
  auto* settings = w.sound->gameObject()->GetComponent<Core::AudioSettings>();
  ASSERT_TRUE(settings);
  settings->SoundtracksC = {music};
  // The loop leaves the flag false with the new version playing, so this is a real change of
  // version, and 0.7 s later only the original is left.
  settings->SetOriginalSoundtrack(true);
  w.tw.StepSeconds(0.7);
  EXPECT_EQ(w.Playing(ClipType::Soundtrack), std::vector<std::string>{"music/TestStage"});

  // A record whose chosen clip is empty plays nothing, even with the other version filled.
  w.sound->StopAll();
  w.tw.StepSeconds(0.2);
  // The flag is still true from the switch above, and for an effect that picks the second clip, so
  // this check depends on its place after it.
  EXPECT_FALSE(w.sound->PlayClip(Core::CustomAudioClip{"ui/Accept", "", 1}, ClipType::SFX));
}

TEST_F(Sounds, TheSettingsVolumesReachTheMixerAtOnceAndMuteSilencesTheMaster) {
  auto& mixer = Engine::AudioSystem::Of(w.tw.world()).mixer();
  auto& settings = Core::GameSettings(w.tw.world());
  // The mixer holds decibels and the settings a linear volume: 0.5 becomes about -6 dB and 0.25
  // about -12 dB. No step runs between setting and reading, so the change must arrive within
  // SetAndApply.
  settings.GetOrCreate<float>(SettingsID::soundtrackVolID, 1.f)->SetAndApply(0.5f);
  settings.GetOrCreate<float>(SettingsID::SFXVolID, 1.f)->SetAndApply(0.25f);
  float db = 0;
  ASSERT_TRUE(mixer.GetFloat("SoundtrackVol", db));
  EXPECT_NEAR(db, Engine::AudioMixer::LinearToDb(0.5f), 1e-3);
  ASSERT_TRUE(mixer.GetFloat("SFXVol", db));
  EXPECT_NEAR(db, Engine::AudioMixer::LinearToDb(0.25f), 1e-3);
  EXPECT_NEAR(mixer.FindGroup("Soundtrack")->EffectiveVolume(), 0.5f, 1e-3);
  EXPECT_EQ(w.sound->GetAudioGroup(ClipType::Soundtrack), mixer.FindGroup("Soundtrack"));
  SoundHandle music = w.sound->PlayClip(w.Clip("music/TestStage"), ClipType::Soundtrack, 1, true);
  EXPECT_EQ(music->_source->outputAudioMixerGroup, mixer.FindGroup("Soundtrack")) << "routed by its type";
  w.sound->Mute();
  EXPECT_TRUE(w.sound->Muted());
  ASSERT_TRUE(mixer.GetFloat("MasterVol", db));
  EXPECT_FLOAT_EQ(db, -80);
  w.sound->Unmute();
  ASSERT_TRUE(mixer.GetFloat("MasterVol", db));
  EXPECT_FLOAT_EQ(db, 0);
}

// Asked for both, the player drops the fade-in: at 0.5 s the volume is already 0.8, where a
// fade-in would read 0.4.
TEST_F(Sounds, BothFadesAtOnceLetTheFadeOutWinNeverSilent) {
  // A 3 s clip with a 1 s fade-in and a 1 s fade-out at volume 0.8.
  SoundHandle h = w.sound->PlayClip(w.Clip("music/Stage1_Depot"), ClipType::SFX, 0.8f, false, 0, true, 1.f, true, 1.f);
  ASSERT_TRUE(h);
  w.tw.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(w.Volume(h.Get()), 0.8f) << "no fade-in: it starts at its volume";
  w.tw.StepSeconds(1);
  EXPECT_FLOAT_EQ(w.Volume(h.Get()), 0.8f) << "at its volume before the fade-out";
  w.tw.StepSeconds(1);
  EXPECT_NEAR(w.Volume(h.Get()), 0.4f, 0.06f) << "falling over the last second";
  w.tw.StepSeconds(0.6);
  EXPECT_FALSE(h) << "ended with its clip";
}

TEST_F(Sounds, ADestroyedSoundObjectIsDroppedFromThePoolAndReplaced) {
  SoundHandle first = w.sound->PlayClip(w.Clip("sfx/Fall"), ClipType::SFX, 1);
  ASSERT_TRUE(first);
  // The id is noted while the object lives; a new object could get the old address, so an address
  // would prove nothing.
  const Engine::ObjectId dead = first->gameObject()->GetId();
  w.tw.StepSeconds(0.5);  // back in the pool
  ASSERT_FALSE(first);
  // The handle reads as none by now, but its controller field still leads to the pooled object.
  // The step afterwards gives the destruction time to happen.
  w.tw.world().Destroy(first.controller->gameObject());
  w.tw.Step();
  // Three different clips pass the guard with no wait, and as they play side by side none can
  // reuse another's object.
  for (const char* clip : {"sfx/Die", "sfx/Fall", "sfx/InfectedDie"}) {
    SoundHandle next = w.sound->PlayClip(w.Clip(clip), ClipType::SFX, 1);
    ASSERT_TRUE(next) << clip << ": a new sound object stands in";
    EXPECT_FALSE(next->gameObject()->GetId() == dead);
  }
  // The destroyed object still counts: 1 + 3 = 4.
  EXPECT_EQ(w.sound->PoolSize(), 4) << "three new objects, the dead one never handed out";
  EXPECT_EQ(w.Playing(ClipType::SFX).size(), 3u);

  // One destroyed while it plays leaves the list; its clip's guard lapses as usual.
  AudioClipController* playing = w.Controller("sfx/Die");
  ASSERT_TRUE(playing);
  w.tw.world().Destroy(playing->gameObject());
  w.tw.StepSeconds(0.2);
  EXPECT_TRUE(w.sound->PlayClip(w.Clip("sfx/Die"), ClipType::SFX, 1));
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"sfx/Die"});
}

TEST_F(Sounds, StoppingByClipByRecordAndByTypeFirstLastAll) {
  const Core::CustomAudioClip accept{"ui/Accept", "ui/Accept_New", 1};
  // Starts from a known list whose order is the order of starting. The 0.2 s let the guard lapse,
  // since StopAll keeps it and the same clips are played each time. Looping keeps them listed
  // while time passes.
  auto playFour = [&] {
    w.sound->StopAll();
    w.tw.StepSeconds(0.2);
    w.sound->PlayClip(w.Clip("stage/Carriage"), ClipType::SFX, 1, true);
    w.sound->PlayClip(w.Clip("stage/HospitalBedRide"), ClipType::SFX, 1, true);
    w.sound->PlayClip(w.Clip("stage/ElevatorOpen"), ClipType::SFX, 1, true);
    w.sound->PlayClip(w.Clip("music/TestStage"), ClipType::Soundtrack, 1, true);
  };
  playFour();
  w.sound->StopClip(w.Clip("stage/HospitalBedRide"));
  EXPECT_EQ(w.Playing(ClipType::SFX), (std::vector<std::string>{"stage/Carriage", "stage/ElevatorOpen"}));
  w.sound->StopClip(w.Clip("stage/Carriage"), true, 0.25f);
  w.tw.StepSeconds(0.1);
  EXPECT_EQ(w.Playing(ClipType::SFX).size(), 2u) << "a fading clip stays listed until its fade ends";
  w.tw.StepSeconds(0.3);
  EXPECT_EQ(w.Playing(ClipType::SFX), std::vector<std::string>{"stage/ElevatorOpen"});

  // A record stops the version PlayClip picked under the flag.
  for (bool original : {false, true}) {
    w.sound->StopAll();
    w.tw.StepSeconds(0.2);
    Core::AudioSettings::playOriginalSoundtrack = original;
    w.sound->PlayClip(accept, ClipType::SFX, true);
    ASSERT_EQ(w.Playing(ClipType::SFX).size(), 1u);
    // The record is resolved again at the stop, so the flag must not change between play and stop.
    w.sound->StopClip(accept);
    EXPECT_TRUE(w.Playing(ClipType::SFX).empty()) << "original " << original;
  }
  // The flag is static and would outlive this test's world.
  Core::AudioSettings::playOriginalSoundtrack = false;

  struct Case {
    ListSearchMode mode;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {ListSearchMode::First, {"stage/HospitalBedRide", "stage/ElevatorOpen"}},
      {ListSearchMode::Last, {"stage/Carriage", "stage/HospitalBedRide"}},
      {ListSearchMode::All, {}},
  };
  // First removes the sound started earliest, Last the latest: of Carriage, HospitalBedRide and
  // ElevatorOpen they take Carriage and ElevatorOpen.
  for (const Case& c : cases) {
    playFour();
    w.sound->StopClip(ClipType::SFX, false, 0, c.mode);
    EXPECT_EQ(w.Playing(ClipType::SFX), c.left) << static_cast<int>(c.mode);
    EXPECT_EQ(w.Playing(ClipType::Soundtrack), std::vector<std::string>{"music/TestStage"}) << "other types play on";
  }
}

TEST_F(Sounds, FinishedPlayingHearsAClipThatEndsOnItsOwnButNotAStop) {
  std::vector<std::string> ended;
  w.sound->FinishedPlaying.Add(Engine::Callback<Core::Audio::AudioClipPtr>::Lambda(
      &w, [&](Core::Audio::AudioClipPtr c) { ended.push_back(Core::Audio::AudioClips::PathOf(w.tw.world(), c.get())); },
      "Ended"));
  w.sound->PlayClip(w.Clip("sfx/Fall"), ClipType::SFX, 1);
  w.sound->StopClip(w.sound->PlayClip(w.Clip("sfx/Die"), ClipType::SFX, 1));
  w.sound->StopClip(w.sound->PlayClip(w.Clip("sfx/InfectedDie"), ClipType::SFX, 1), true, 0.05f);
  w.tw.StepSeconds(1);
  // The order is that of ending, not starting: the 0.05 s fade is over before sfx/Fall has run its
  // length.
  EXPECT_EQ(ended, (std::vector<std::string>{"sfx/InfectedDie", "sfx/Fall"}))
      << "a fade-out runs to its end; a stop is no end";
}

TEST_F(Sounds, APauseMovesTheEndTimeByItsLength) {
  // A 3 s clip, paused after 1 s for 2 s, ends 5 s after it began.
  SoundHandle music = w.sound->PlayClip(w.Clip("music/Stage1_Depot"), ClipType::Soundtrack, 1);
  ASSERT_TRUE(music);
  w.tw.StepSeconds(1);
  w.sound->PauseClip(ClipType::Soundtrack, true);
  EXPECT_TRUE(music->IsPaused());
  EXPECT_FLOAT_EQ(w.Volume(music.Get()), 0.f);
  w.tw.StepSeconds(2);
  w.sound->PauseClip(ClipType::Soundtrack, false);
  EXPECT_FALSE(music->IsPaused());
  EXPECT_FLOAT_EQ(w.Volume(music.Get()), 1.f);
  // 1 + 2 + 1.8 = 4.8 s on the clock, just short of the moved end at 5 s; the next 0.4 s pass it.
  w.tw.StepSeconds(1.8);
  EXPECT_TRUE(music) << "still 0.2 s to go";
  w.tw.StepSeconds(0.4);
  EXPECT_FALSE(music);
}

}  // namespace
