#include <gtest/gtest.h>

#include "tests/engine/animation/AnimationTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/testing/TestWorld.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/audio/AudioSource.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

// An animator and a director authored in a template: controller, timeline, settings and the
// track bindings come from the data, and a clone's bindings point into the clone.
TEST(AnimationTemplateFields, AnimatorAndDirectorFromATemplate) {
  AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  TestWorld tw(0.25);
  auto* tpl = AssetDatabase::Of(tw.world()).LoadTemplate("tests/animation/Announcer.json");
  ASSERT_TRUE(tpl);
  auto* go = tw->Instantiate(*tpl);
  auto* anim = go->GetComponent<Animator>();
  auto* dir = go->GetComponent<PlayableDirector>();
  ASSERT_TRUE(anim && dir);
  ASSERT_TRUE(anim->runtimeAnimatorController());
  EXPECT_EQ(anim->runtimeAnimatorController()->name, "Boss");
  EXPECT_FLOAT_EQ(anim->speed(), 2.f);
  ASSERT_TRUE(dir->playableAsset);
  EXPECT_DOUBLE_EQ(dir->duration(), 4.0);
  EXPECT_EQ(dir->extrapolationMode, DirectorWrapMode::Hold);
  EXPECT_FALSE(dir->playOnAwake);
  GameObject* logo = dir->GetGenericBinding("Logo");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->transform()->parent(), go->transform());  // the clone's own child
  EXPECT_EQ(dir->GetGenericBinding("Director"), go);

  tw.Step();
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
  EXPECT_EQ(go->GetComponent<AnimTest::TestSprite>()->sprite, "boss_stand");
  EXPECT_EQ(dir->state(), PlayState::Paused);
  dir->Play();
  tw.Step(5);  // 1.25 s
  EXPECT_TRUE(logo->activeSelf());
  EXPECT_EQ(go->GetComponent<AnimTest::Receiver>()->calls.front(), "OnCue open");
}

}  // namespace

namespace {

// Without a player of its own, an audio track plays through the bound object's AudioSource.
TEST(TimelineAudio, BuiltInPlayerUsesTheBoundAudioSource) {
  AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  auto timeline = TimelineAsset::Parse(
      R"({"tracks":[{"type":"audio","name":"Music","clips":[{"start":0,"duration":1,"clip":"tests/audio/blip.wav","volume":0.5,"loop":true}]}]})",
      "music.timeline.json");
  ASSERT_TRUE(timeline);
  TestWorld tw(0.25);
  auto* music = tw.Create("Music");
  auto* dir = tw.Create("Director")->AddComponent<PlayableDirector>();
  dir->SetGenericBinding("Music", music);
  dir->Play(timeline);
  auto* src = music->GetComponent<AudioSource>();
  ASSERT_TRUE(src);
  ASSERT_TRUE(src->clip);
  EXPECT_FLOAT_EQ(src->volume, 0.5f);
  EXPECT_TRUE(src->loop);
  EXPECT_TRUE(src->isPlaying());
  dir->Pause();
  EXPECT_TRUE(src->isPaused());
  dir->Resume();
  EXPECT_FALSE(src->isPaused());
  tw.Step(4);  // the clip's range ends with the timeline
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace
