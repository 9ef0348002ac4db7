#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterServices.h"
#include "game/character/Controller.h"
#include "game/character/Team.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/RandomCritical.h"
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

// As the executable builds it, with no game manager: the stage's own team lists serve the super,
// which freezes the enemy from its start, strikes it after its damage delay however far it
// stands and lets it go at its end; an enemy it kills leaves team 2 and is finished off.
TEST(TestStageApp, TheHerosSuperFreezesAndStrikesTheEnemyThroughTheStagesTeams) {
  for (bool lethal : {false, true}) {
    SCOPED_TRACE(lethal ? "lethal" : "survived");
    UnitWorld w;
    w.Uninstall(w.game);  // the executable has no game manager
    auto& input = Engine::ScriptedInput::Of(w.tw.world());
    Engine::Keyboard* keys = input.AddKeyboard();
    TestStage stage = TestStage::Build(w.tw.world());
    ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
    Unit* hero = stage.hero;
    Unit* zombie = stage.enemies[0];
    // No criticals: one would finish the zombie at once.
    hero->RandomCritical()->enableSmashCrushEffect = false;
    hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
    w.tw.Step(40);  // the spawn clips play out
    ASSERT_EQ(hero->MyTeam()->GetEnemies(), UnitList{zombie});
    ASSERT_GT(zombie->transform()->position().x - hero->transform()->position().x, 4.f) << "out of the swing's reach";
    if (lethal) zombie->MyStats()->SetHP(1, true, false);
    const float hp0 = zombie->MyStats()->hp;
    Controller* frozen = zombie->MyController();

    input.Press(keys, "f");
    w.tw.Step(2);
    input.Release(keys, "f");
    ASSERT_EQ(StateOf(hero), "Super");
    EXPECT_TRUE(w.tw.StepUntil([&] { return frozen->ControllerBlocked(); }, 5)) << "frozen from the start";
    ASSERT_TRUE(w.tw.StepUntil([&] { return zombie->MyStats()->hp < hp0; }, 120)) << "struck";
    if (lethal) {
      EXPECT_TRUE(w.tw.StepUntil([&] { return hero->MyTeam()->GetEnemies().empty(); }, 300)) << "left team 2";
      EXPECT_TRUE(w.tw.StepUntil([&] { return !zombie->gameObject()->activeSelf(); }, 900)) << "finished off";
      EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("TestStage: Zombie is finished off"));
    } else {
      ASSERT_TRUE(w.tw.StepUntil([&] { return StateOf(hero) != "Super"; }, 300));
      EXPECT_FALSE(frozen->ControllerBlocked()) << "let go at the super's end";
      EXPECT_EQ(hero->MyTeam()->GetEnemies(), UnitList{zombie});
    }
  }
}

// A game service already in place, a test's own stand-in, keeps its place over the stage's.
TEST(TestStageApp, AGameServiceAlreadyInPlaceKeepsItsPlace) {
  UnitWorld w;
  TestStage stage = TestStage::Build(w.tw.world());
  ASSERT_NE(stage.hero, nullptr);
  EXPECT_EQ(w.tw.world().services().Get<IGameService>(), &w.game);
}

}  // namespace
