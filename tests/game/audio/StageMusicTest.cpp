// Stage1 as the game plays it, heard: each section's music cross-fades in as the hero walks into
// it, the level-end music follows the last group, and no clip the run names is missing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/character/Unit.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"
#include "game/stage/Stage.h"
#include "tests/game/stage/StageFixtures.h"

namespace {

TEST(StageMusic, EachSectionsMusicPlaysInTurnAndTheLevelEndMusicFollowsWithoutAMissingClip) {
  StageTesting::StageWorld w;
  Engine::Keyboard* keys = Engine::ScriptedInput::Of(w.world()).AddKeyboard();
  ASSERT_TRUE(w.LoadStage("Stage1"));
  auto* gm = w.world().FindObjectOfType<Core::GameManager>();
  ASSERT_TRUE(gm);
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && gm->Slots()[0]->Unit(); }, 120));
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
  ASSERT_TRUE(sound) << "the managers' scene brings the sound manager";
  // The music in play, once per change.
  std::vector<std::string> heard;
  std::set<std::string> effects;
  // Notes the music when its name differs from the last one noted, so a track that plays for many
  // frames counts once, and gaps without music add nothing. Effects go into a set, where order and
  // repeats are lost.
  auto listen = [&] {
    for (auto* c : sound->PlayingClips())
      if (c->GetClipType() == Core::Audio::ClipType::SFX)
        effects.insert(Core::Audio::AudioClips::PathOf(w.world(), c->Clip().get()));
    const auto clip = sound->GetCurrentSoundtrack();
    const std::string name = Core::Audio::AudioClips::PathOf(w.world(), clip.get());
    if (!name.empty() && (heard.empty() || heard.back() != name)) heard.push_back(name);
  };
  auto& input = Engine::ScriptedInput::Of(w.world());
  int frame = 0;
  const bool done = w.tw.StepUntil(
      [&] {
        listen();
        // The key is let go on frame 30 and pressed again on frame 31, and so on every 30 frames,
        // so the hero gets a new press if an earlier one had no effect.
        if (++frame % 30 == 0) input.Release(keys, "rightArrow");
        if (frame % 30 == 1) input.Press(keys, "rightArrow");
        if (gm->IsLevelCompleted()) return true;
        auto* spawner = gm->Spawner();
        // Acts only while the whole group is alive. Once one enemy no longer counts as alive the
        // condition fails, which keeps QuickStartDying from being called again on a group that is
        // already going down.
        if (!spawner->Enemies().empty() &&
            spawner->NumberOfEnemiesAlive() == static_cast<int>(spawner->Enemies().size()))
          for (auto* e : spawner->Enemies()) e->QuickStartDying();
        return false;
      },
      60 * 120);
  input.Release(keys, "rightArrow");
  ASSERT_TRUE(done);
  // Goes on listening past the end of the level, since the level-end music may start after the
  // frame on which the level counts as completed.
  for (int i = 0; i < 90; ++i) {
    w.tw.Step();
    listen();
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"music/Stage1_Street_New", "music/Stage1_Depot_New",
                                             "music/LevelComplete_New"}))
      << "the new version of each record, one after the other";
  EXPECT_TRUE(effects.count("sfx/Die")) << "the enemies' dying sound";
  EXPECT_FALSE(Engine::Log::Contains("Missing audio clip"));
}

}  // namespace
