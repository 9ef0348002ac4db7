/*
 * Steps a director through a four-second timeline in a test world and checks what reaches the
 * bound objects: activation, signals, animation and audio requests. The fixture binds tracks to
 * objects by name and installs a recording audio player; tests then advance whole frames and
 * compare the director's time, the recorded calls and the number of stopped events. Along the way
 * they pause, seek, stop, loop or swap the timeline while it is running. The last test needs no
 * world: it parses bad timeline data and looks for the logged reasons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/animation/AnimationTestSupport.h"
#include "engine/testing/TestWorld.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineSystem.h"

using namespace Engine;
using namespace AnimTest;
using Engine::Testing::TestWorld;

namespace {

TimelineAssetPtr Intro() {
  // Loaded on first use and then shared by the tests, so nothing may modify it. A failed load
  // would be kept as well, which is why SetUp asserts on it.
  static auto t = TimelineAsset::Load(AssetPath("intro.timeline.json"));
  return t;
}

// Records what the audio tracks asked for.
class FakeAudio : public IAudioClipPlayer {
 public:
  std::vector<std::string> calls;
  // Handles count up from 1, so "stop 1" in the records refers to the first Play call.
  int next = 1;
  int Play(const std::string& clip, float volume, double offset, bool loop, GameObject* source) override {
    calls.push_back(fmt::format("play {} {} {} {} {}", clip, volume, offset, loop, source ? source->name() : "none"));
    return next++;
  }
  void Stop(int h) override { calls.push_back(fmt::format("stop {}", h)); }
  void SetPaused(int h, bool p) override { calls.push_back(fmt::format("{} {}", p ? "pause" : "resume", h)); }
};

// Swaps the director's timeline on the first cue it hears.
class Switcher : public Component {
 public:
  PlayableDirector* director = nullptr;
  TimelineAssetPtr next;
  int switches = 0;
  void OnCue(const std::string&) {
    // The count goes up with each cue, but just the first one switches. Without this test the new
    // timeline's own cue would start it over again.
    if (switches++ == 0) director->Play(next);
  }
};
ENGINE_REGISTER_MESSAGE(Switcher, OnCue);

// The intro timeline: Logo on over [1, 3), cues at 0, 2 and 2.75 s, the hero walking from
// 0.5 s for 1 s, music over [0, 3); 4 s long. Frames of 0.25 s.
class PlayableDirectorTest : public ::testing::Test {
 protected:
  FakeAudio audio;  // outlives the world, as the audio module must
  // Must stay below audio: members are destroyed in reverse order, so the world goes first while
  // its player still exists.
  TestWorld tw{0.25};
  GameObject* host = nullptr;
  PlayableDirector* dir = nullptr;
  Receiver* cues = nullptr;
  GameObject* logo = nullptr;
  GameObject* hero = nullptr;
  Receiver* heroRx = nullptr;
  GameObject* music = nullptr;
  int stoppedCount = 0;

  void SetUp() override {
    ASSERT_TRUE(Intro());
    Log::Clear();
    host = tw.Create("Intro");
    cues = host->AddComponent<Receiver>();
    logo = tw.Create("Logo");
    hero = tw.Create("Hero");
    heroRx = hero->AddComponent<Receiver>();
    music = tw.Create("Music");
    dir = host->AddComponent<PlayableDirector>();
    dir->playableAsset = Intro();
    // Bindings are looked up by track name, so these names must match those in the timeline data.
    // The "Director" track sends its signals to host, where cues records them.
    dir->SetGenericBinding("Logo", logo);
    dir->SetGenericBinding("Director", host);
    dir->SetGenericBinding("Hero", hero);
    dir->SetGenericBinding("Music", music);
    TimelineSystem::Of(tw.world()).SetAudioPlayer(&audio);
    dir->stopped += Callback<PlayableDirector&>::Lambda(this, [this](PlayableDirector&) { ++stoppedCount; });
  }
};

TEST_F(PlayableDirectorTest, PlaysActivationSignalsAnimationAndEnds) {
  EXPECT_DOUBLE_EQ(dir->duration(), 4.0);
  tw.Step();  // starts on its own, t = 0.25
  EXPECT_EQ(dir->state(), PlayState::Playing);
  EXPECT_DOUBLE_EQ(dir->time(), 0.25);
  EXPECT_FALSE(logo->activeSelf());
  // The cue at 0 fires in the first frame, although time already stands at 0.25 when the frame is
  // over.
  EXPECT_EQ(cues->calls, (std::vector<std::string>{"OnCue open"}));

  tw.Step(3);  // t = 1
  EXPECT_TRUE(logo->activeSelf());
  // The walk started at 0.5, so at t = 1 it is halfway through its 1 s.
  EXPECT_FLOAT_EQ(hero->transform()->localPosition().x, 2.f);
  EXPECT_EQ(heroRx->calls, (std::vector<std::string>{"OnStep 7"}));

  tw.Step(4);  // t = 2
  EXPECT_EQ(cues->calls, (std::vector<std::string>{"OnCue open", "OnCue middle"}));
  tw.Step(3);  // t = 2.75
  EXPECT_EQ(cues->calls.back(), "OnCueNumber 2.75");
  tw.Step();  // t = 3: the activation range ends
  EXPECT_FALSE(logo->activeSelf());
  EXPECT_EQ(stoppedCount, 0);

  tw.Step(4);  // t = 4: the end
  EXPECT_EQ(stoppedCount, 1);
  EXPECT_EQ(dir->state(), PlayState::Paused);
  EXPECT_DOUBLE_EQ(dir->time(), 0.0);
  EXPECT_TRUE(logo->activeSelf());  // "revert": back to how it was before playing
  EXPECT_EQ(cues->calls.size(), 3u);
  EXPECT_EQ(heroRx->calls.size(), 1u);
  EXPECT_EQ(audio.calls, (std::vector<std::string>{"play music/intro 0.5 0 false Music", "stop 1"}));
  // Two more seconds would pass the cues at 0 and 2 if the director had started over by itself.
  tw.Step(8);
  EXPECT_EQ(cues->calls.size(), 3u);
  EXPECT_EQ(stoppedCount, 1);
}

TEST_F(PlayableDirectorTest, PauseHoldsTimeAndSignalsUntilResumed) {
  tw.Step(4);  // t = 1
  dir->Pause();
  EXPECT_EQ(dir->state(), PlayState::Paused);
  // These 8 frames are 2 s; if time ran on, it would reach 3 and fire the two later cues.
  tw.Step(8);
  EXPECT_DOUBLE_EQ(dir->time(), 1.0);
  EXPECT_EQ(cues->calls, (std::vector<std::string>{"OnCue open"}));
  EXPECT_TRUE(logo->activeSelf());
  dir->Resume();
  tw.Step(4);  // t = 2
  EXPECT_EQ(cues->calls.back(), "OnCue middle");
  // Resuming continues the same handle instead of issuing a second play request.
  EXPECT_EQ(audio.calls, (std::vector<std::string>{"play music/intro 0.5 0 false Music", "pause 1", "resume 1"}));
  EXPECT_EQ(stoppedCount, 0);
}

TEST_F(PlayableDirectorTest, SeekSkipsSignalsAndShowsTheMoment) {
  tw.Step();
  // The jump from 0.25 to 2.5 passes the cue at 2 without firing it. The next frame plays normally
  // from 2.5 to 2.75 and does fire the cue there.
  dir->SetTime(2.5);
  EXPECT_TRUE(logo->activeSelf());  // shown at once
  tw.Step();                         // t = 2.75
  EXPECT_EQ(cues->calls, (std::vector<std::string>{"OnCue open", "OnCueNumber 2.75"}));
  // The music restarts where the playhead is.
  EXPECT_EQ(audio.calls.back(), "play music/intro 0.5 2.75 false Music");
}

TEST_F(PlayableDirectorTest, StopRaisesStoppedOnceAndPlayStartsOver) {
  tw.Step(6);
  dir->Stop();
  // A second Stop on a stopped director raises no further event, and the frames after it do not
  // start it again.
  dir->Stop();
  EXPECT_EQ(stoppedCount, 1);
  EXPECT_DOUBLE_EQ(dir->time(), 0.0);
  tw.Step(4);
  EXPECT_DOUBLE_EQ(dir->time(), 0.0);
  dir->Play();
  tw.Step();
  EXPECT_DOUBLE_EQ(dir->time(), 0.25);
  EXPECT_EQ(cues->Count("OnCue open"), 2u);
}

TEST_F(PlayableDirectorTest, UpdateModesFollowGameOrUnscaledTime) {
  tw.Step();
  Time::SetTimeScale(0);
  // At time scale 0 these four frames add nothing. After the switch to unscaled time, four more
  // add 4 × 0.25 = 1 s, giving 1.25.
  tw.Step(4);
  EXPECT_DOUBLE_EQ(dir->time(), 0.25);
  dir->timeUpdateMode = DirectorUpdateMode::UnscaledGameTime;
  tw.Step(4);
  EXPECT_DOUBLE_EQ(dir->time(), 1.25);
  Time::SetTimeScale(1);
}

TEST_F(PlayableDirectorTest, LoopAndHoldAtTheEnd) {
  dir->extrapolationMode = DirectorWrapMode::Loop;
  // 17 × 0.25 = 4.25, which wraps to 0.25. The cue at 0 fires again in the new pass, and wrapping
  // does not count as stopping.
  tw.Step(17);  // 4.25 s: one full pass and a quarter
  EXPECT_DOUBLE_EQ(dir->time(), 0.25);
  EXPECT_EQ(cues->Count("OnCue open"), 2u);
  EXPECT_EQ(cues->Count("OnCue middle"), 1u);
  EXPECT_EQ(stoppedCount, 0);

  dir->extrapolationMode = DirectorWrapMode::Hold;
  // Twenty frames from 0.25 would lead to 5.25, but Hold keeps time at the duration and the state
  // stays Playing.
  tw.Step(20);
  EXPECT_DOUBLE_EQ(dir->time(), 4.0);
  EXPECT_EQ(dir->state(), PlayState::Playing);
  EXPECT_EQ(cues->Count("OnCue middle"), 2u);
}

TEST_F(PlayableDirectorTest, ASignalMaySwitchTheTimeline) {
  auto other = TimelineAsset::Parse(
      R"({"tracks":[{"type":"signal","name":"Director","signals":[{"time":0.5,"method":"OnCue","string":"second"}]}]})",
      "second.timeline.json");
  ASSERT_TRUE(other);
  auto* sw = host->AddComponent<Switcher>();
  sw->director = dir;
  sw->next = other;
  tw.Step();  // the cue at 0 swaps the timeline while the first one is being walked
  EXPECT_EQ(sw->switches, 1);
  // Playing another timeline ends the running one, which raises stopped once even though the
  // director goes on playing.
  EXPECT_EQ(stoppedCount, 1);
  EXPECT_DOUBLE_EQ(dir->duration(), 0.5);
  EXPECT_EQ(dir->state(), PlayState::Playing);
  // Two frames reach 0.5, which is both the signal's time and the end of this timeline; a signal
  // at the very end still fires.
  tw.Step(2);
  EXPECT_EQ(cues->calls.back(), "OnCue second");
}

TEST(TimelineLoad, BadDataNamesTheAsset) {
  Log::Clear();
  EXPECT_FALSE(TimelineAsset::Parse(R"({"tracks":[{"type":"video","name":"X"}]})", "bad.timeline.json"));
  // The message gives the asset name and the JSON path of the bad field, so an author can find it
  // in the data.
  EXPECT_TRUE(Log::Contains("bad.timeline.json: /tracks/0/type: unknown track type 'video'"));
  EXPECT_FALSE(TimelineAsset::Parse(R"({"tracks":[{"type":"signal","name":"X","signals":[{"time":1}]}]})", "bad.timeline.json"));
  EXPECT_TRUE(Log::Contains("a signal needs a 'method'"));
  EXPECT_FALSE(TimelineAsset::Parse(R"({"tracks":[{"type":"animation","name":"X","clips":[{"clip":"/etc/passwd"}]}]})", "bad.timeline.json"));
  EXPECT_TRUE(Log::Contains("missing clip '/etc/passwd'"));
}

}  // namespace
