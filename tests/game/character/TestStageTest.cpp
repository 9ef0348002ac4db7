#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/input/ScriptedInput.h"
#include "game/character/TestStage.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;

namespace {

// The test stage driven by a scripted keyboard through the real "Gameplay" map.
struct TestStageRun : ::testing::Test {
  UnitWorld w;
  Engine::Keyboard* keys = nullptr;
  TestStage stage;
  void SetUp() override {
    keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
    stage = TestStage::Build(w.tw.world());
    ASSERT_NE(stage.hero, nullptr);
    // The enemy does not think here: these cases try the hero's own moves on a standing target.
    for (Unit* e : stage.enemies) e->MyController()->SetEnabled(false);
    w.tw.Step(40);  // the spawn clip plays out
  }
  Engine::Animator* anim() const { return stage.hero->MyAnimator(); }
  bool In(const char* state) const { return anim()->GetCurrentAnimatorStateInfo(0).IsName(state); }
  Engine::Vector3 pos() const { return stage.hero->transform()->position(); }
  void Hold(const char* key, int frames) {
    Engine::ScriptedInput::Of(w.tw.world()).Press(keys, key);
    w.tw.Step(frames);
  }
  void Release(const char* key, int frames = 1) {
    Engine::ScriptedInput::Of(w.tw.world()).Release(keys, key);
    w.tw.Step(frames);
  }
};

TEST_F(TestStageRun, HeroWalksRunsTurnsAndJumps) {
  EXPECT_TRUE(In("Idle"));
  EXPECT_EQ(stage.enemies.size(), 1u);
  EXPECT_NEAR(pos().y, 0, 0.05f);

  // Walk right.
  const float x0 = pos().x;
  Hold("rightArrow", 30);
  EXPECT_TRUE(In("Move"));
  const float walked = pos().x - x0;
  EXPECT_GT(walked, 1.f);
  EXPECT_FALSE(stage.hero->MyCharacterMovement()->LooksLeft());
  Release("rightArrow", 10);
  EXPECT_TRUE(In("Idle"));

  // Turn and walk left.
  Hold("leftArrow", 20);
  EXPECT_TRUE(In("Move"));
  EXPECT_TRUE(stage.hero->MyCharacterMovement()->LooksLeft());
  EXPECT_TRUE(stage.hero->MyCharacterVisual()->LooksLeft());
  Release("leftArrow", 10);

  // A double tap runs: faster than the walk over the same time.
  Hold("rightArrow", 2);
  Release("rightArrow", 2);
  const float x1 = pos().x;
  Hold("rightArrow", 30);
  EXPECT_TRUE(In("Run"));
  EXPECT_GT(pos().x - x1, walked);
  Release("rightArrow", 15);
  EXPECT_TRUE(In("Idle"));

  // Jump straight up and land back in idle.
  Hold("d", 2);
  Release("d", 1);
  EXPECT_TRUE(In("Jump"));
  float top = 0;
  for (int i = 0; i < 60 && !In("Idle"); ++i) {
    w.tw.Step();
    top = std::max(top, pos().y);
  }
  EXPECT_GT(top, 0.5f);
  EXPECT_TRUE(In("Idle"));
  EXPECT_NEAR(pos().y, 0, 0.05f);
}

TEST_F(TestStageRun, TheLeftBoundKeepsTheHeroIn) {
  Hold("leftArrow", 300);
  EXPECT_GE(pos().x, -10.01f);
  EXPECT_LT(pos().x, -9.f);
}

// As the executable starts it: no scene of the build is active, yet the hero must steer.
TEST(TestStageApp, BuiltOutsideABuildSceneTheHeroStillSteers) {
  UnitWorld w;
  w.tw->SetActiveScene(w.tw->CreateScene("Untitled"));
  Engine::Keyboard* keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
  TestStage stage = TestStage::Build(w.tw.world());
  ASSERT_NE(stage.hero, nullptr);
  EXPECT_GE(stage.hero->gameObject()->scene()->buildIndex(), 0);
  w.tw.Step(40);
  const float x0 = stage.hero->transform()->position().x;
  Engine::ScriptedInput::Of(w.tw.world()).Press(keys, "rightArrow");
  w.tw.Step(30);
  EXPECT_GT(stage.hero->transform()->position().x - x0, 1.f);
}

}  // namespace
