// Sources and the mixer on the silent device: positions follow real time, gains follow the
// mixer's decibel parameters.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {
// `seconds` of a constant level at 1000 Hz, so mixed output reads the voice's gain directly.
std::shared_ptr<AudioClip> Constant(float seconds, float level = 0.5f) {
  // Each frame has two samples, left and right. A level of 0.5 is stored as 16384; level must stay
  // below 1, because 32768 does not fit an int16_t.
  int frames = static_cast<int>(seconds * 1000);
  return AudioClip::FromSamples("const", std::vector<int16_t>(frames * 2, static_cast<int16_t>(level * 32768)), 1000);
}
// RefreshVoices has to come before Mix, so that changes to a source or the mixer since the last
// step reach the voices. One stereo frame is mixed into a zeroed buffer and its left sample is
// returned.
float MixedLevel(AudioSystem& s) {
  float out[2] = {0, 0};
  s.RefreshVoices();
  s.Mix(out, 1, 1000000);  // a tiny step so the mix does not move the voices
  return out[0];
}
// The order of the members matters: the source and the audio system are both taken from tw, so it
// must be constructed first. One step is 0.1 s.
struct AudioTest : ::testing::Test {
  Testing::TestWorld tw{0.1};
  AudioSource* src = tw.Create("speaker")->AddComponent<AudioSource>();
  AudioSystem& sys = AudioSystem::Of(tw.world());
};
}  // namespace

TEST(AudioMixer, DecibelParametersScaleGroupsDownTheTree) {
  AudioMixer m;
  struct Case {
    float master, sfx, expected;
  } cases[] = {{0, 0, 1.f}, {-6.0206f, 0, 0.5f}, {-6.0206f, -6.0206f, 0.25f}, {0, -80, 0.f}, {-80, 0, 0.f}, {-200, 0, 0.f}};
  // -6.0206 dB halves the amplitude, as 10^(-6.0206 / 20) = 0.5, and gains multiply down the tree:
  // 0.5 * 0.5 = 0.25. At -80 the gain counts as 0, and -200 is clamped to that.
  for (auto c : cases) {
    ASSERT_TRUE(m.SetFloat("MasterVol", c.master));
    ASSERT_TRUE(m.SetFloat("SFXVol", c.sfx));
    EXPECT_NEAR(m.FindGroup("SFX")->EffectiveVolume(), c.expected, 1e-3f) << c.master << " " << c.sfx;
    // Soundtrack is not below SFX, so only the master value counts here. The max repeats the clamp
    // for the -200 case.
    EXPECT_NEAR(m.FindGroup("Soundtrack")->EffectiveVolume(), AudioMixer::DbToLinear(std::max(c.master, -80.f)), 1e-3f);
  }
  float db = 1;
  EXPECT_TRUE(m.GetFloat("MasterVol", db));
  EXPECT_FLOAT_EQ(db, -80.f);  // clamped
  EXPECT_FALSE(m.SetFloat("NoSuchVol", 0));
  EXPECT_FALSE(m.GetFloat("NoSuchVol", db));
  EXPECT_EQ(m.FindGroup("Soundtrack")->parent(), m.master());
  EXPECT_FLOAT_EQ(AudioMixer::LinearToDb(0), -80.f);
  EXPECT_NEAR(AudioMixer::LinearToDb(0.5f), -6.0206f, 1e-3f);
}

TEST_F(AudioTest, PlaysOnRealTimeEndsAndRestarts) {
  src->clip = Constant(1.0f);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  Time::SetTimeScale(0);  // a paused game does not pause sound
  // Five steps of 0.1 s reach 0.5 s. The next six pass the clip's end at 1.0 s, where the source
  // stops and its time goes back to 0.
  tw.Step(5);
  EXPECT_NEAR(src->time(), 0.5f, 0.02f);
  tw.Step(6);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.f);
  // A position set while stopped is where the next Play begins.
  src->SetTime(0.25f);
  src->Play();
  EXPECT_NEAR(src->time(), 0.25f, 1e-3f);
  Time::SetTimeScale(1);
}

TEST_F(AudioTest, LoopPauseStopAndPitch) {
  src->clip = Constant(1.0f);
  src->loop = true;
  src->Play();
  // 1.5 s of a looping 1 s clip leaves the position at 0.5 s.
  tw.Step(15);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.5f, 0.02f);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  tw.Step(5);
  EXPECT_NEAR(src->time(), 0.5f, 0.02f);
  src->UnPause();
  src->pitch = 2.f;
  // At pitch 2 one step covers 0.2 s of the clip: 0.5 + 0.2 = 0.7.
  tw.Step(1);
  EXPECT_NEAR(src->time(), 0.7f, 0.02f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.f);
}

TEST_F(AudioTest, GainFollowsVolumeMuteAndMixerGroup) {
  src->clip = Constant(10.f, 0.5f);
  src->outputAudioMixerGroup = sys.mixer().FindGroup("Soundtrack");
  src->volume = 0.5f;
  src->Play();
  // Clip level 0.5 times volume 0.5 gives 0.25; the -6.0206 dB below halves it to 0.125.
  EXPECT_NEAR(MixedLevel(sys), 0.25f, 1e-3f);
  sys.mixer().SetFloat("SoundtrackVol", -6.0206f);
  EXPECT_NEAR(MixedLevel(sys), 0.125f, 1e-3f);
  sys.mixer().SetFloat("MasterVol", -80.f);
  EXPECT_NEAR(MixedLevel(sys), 0.f, 1e-6f);
  sys.mixer().SetFloat("MasterVol", 0.f);
  src->mute = true;
  EXPECT_NEAR(MixedLevel(sys), 0.f, 1e-6f);
  EXPECT_TRUE(src->isPlaying());  // muted sounds still run
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
  src->clip = Constant(5.f);
  src->Play();
  src->PlayOneShot(Constant(0.3f), 0.5f);
  src->PlayOneShot(Constant(0.3f), 0.5f);
  EXPECT_EQ(sys.playingVoices(), 3);
  // The clip plays at 0.5, and each one-shot adds 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(MixedLevel(sys), 0.5f + 0.25f + 0.25f, 1e-3f);
  // 0.4 s outlasts both 0.3 s one-shots, so only the 5 s clip is left.
  tw.Step(4);
  EXPECT_EQ(sys.playingVoices(), 1);
  src->PlayOneShot(nullptr);
  src->gameObject()->SetActive(false);  // disabling stops everything
  EXPECT_EQ(sys.playingVoices(), 0);
}

TEST(AudioClip, LoadsWavWithLengthAndRejectsBadFiles) {
  // The process id in the name keeps test processes that run side by side from sharing the file.
  auto path = (std::filesystem::temp_directory_path() / fmt::format("brawler_clip_{}.wav", getpid())).string();
  {
    // 0.5 s of 8-bit mono at 8 kHz: SDL converts it to 16-bit stereo.
    const int n = 4000;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    // The RIFF size counts everything after its own eight bytes, which is 36 header bytes plus n
    // samples. The format fields say PCM, one channel, 8000 samples and 8000 bytes a second, one
    // byte per frame, 8 bits.
    std::fwrite("RIFF", 1, 4, f), u32(36 + n), std::fwrite("WAVEfmt ", 1, 8, f), u32(16), u16(1), u16(1), u32(8000),
        u32(8000), u16(1), u16(8), std::fwrite("data", 1, 4, f), u32(n);
    // Unsigned 8-bit sound is silent at 128, so this is a square wave swinging 60 to either side.
    for (int i = 0; i < n; ++i) std::fputc(128 + (i % 20 < 10 ? 60 : -60), f);
    std::fclose(f);
  }
  auto clip = AudioClip::Load(path);
  // Removed before the assertion, so a failed load leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->name(), fmt::format("brawler_clip_{}", getpid()));
  Log::Clear();
  EXPECT_EQ(AudioClip::Load("/no/such.wav"), nullptr);
  EXPECT_EQ(AudioClip::Load(std::string(BRAWLER_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf"), nullptr);
  EXPECT_TRUE(Log::Contains("neither .wav nor .ogg"));
}

TEST_F(AudioTest, OggMusicStreamsTheSameSamplesAsADecodedCopy) {
  const std::string path = std::string(BRAWLER_SOURCE_DIR) + "/assets/tests/audio/loop.ogg";
  auto whole = AudioClip::Load(path);
  auto streamed = AudioClip::Load(path, AudioClipLoadType::Streaming);
  ASSERT_TRUE(whole);
  ASSERT_TRUE(streamed);
  EXPECT_NEAR(whole->length(), 1.0f, 0.01f);
  EXPECT_NEAR(streamed->length(), whole->length(), 1e-3f);
  EXPECT_TRUE(streamed->pcm().empty());  // nothing decoded ahead
  EXPECT_EQ(streamed->frequency(), 44100);

  auto* other = tw.Create("other")->AddComponent<AudioSource>();
  src->clip = whole;
  other->clip = streamed;
  src->SetTime(0.3f);
  other->SetTime(0.3f);
  src->Play();
  other->Play();
  // The same 64 frames from each source alone.
  std::vector<float> a(128, 0.f), b(128, 0.f);
  // Both sources run from 0.3 s, and muting picks which one is heard in each of the two mixes.
  other->mute = true;
  sys.RefreshVoices();
  sys.Mix(a.data(), 64, 44100);
  // The first mix and the running voices move the play positions, so both are set back before the
  // second one.
  src->SetTime(0.3f);
  other->SetTime(0.3f);  // back to the same window, read by seeking the stream
  src->mute = true;
  other->mute = false;
  sys.RefreshVoices();
  sys.Mix(b.data(), 64, 44100);
  float energy = 0, diff = 0;
  for (int i = 0; i < 128; ++i) energy += std::fabs(a[i]), diff += std::fabs(a[i] - b[i]);
  // Without a minimum of sound, two silent buffers would pass as equal. The difference may be up
  // to 1% of the summed level.
  EXPECT_GT(energy, 1.f);
  EXPECT_LT(diff, energy * 0.01f);
}
