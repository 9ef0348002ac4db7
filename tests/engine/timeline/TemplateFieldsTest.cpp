#include <gtest/gtest.h>

#include "../animation/AnimationTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/testing/TestWorld.h"
#include "engine/timeline/PlayableDirector.h"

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
