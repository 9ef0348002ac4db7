// The game manager on Stage1's real scene and data: preparation and its lifecycle lists, the
// loading check, bounds and camera limits that follow the sections, the entry into each section,
// the level end with the outro after the last stage, restart, game over, and what it does when a
// step fails or another scene change is running.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Ref.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/audio/AudioClipController.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/combat/weapons/ItemSO.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/pools/PoolManager.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/stage/GameManager.h"
#include "game/stage/rules/TossOffScreenManager.h"
#include "tests/game/stage/StageFixtures.h"

using Core::GameBound;
using Core::GameManager;
using Core::Stages::Stage;
using namespace StageTesting;

namespace {

// The neighbours the level end calls that have no subsystem yet, recorded.
class SoundRecorder : public Provides<Core::IStageSound> {
 public:
  std::vector<std::string> played;
  int stopped = 0;
  Core::CustomAudioClip levelComplete{"music/LevelComplete", "music/LevelComplete_New", 0.9f};
  void PlayCrossfade(const std::string& clip, float, bool, float, float) override { played.push_back(clip); }
  void StopAll(bool, float) override { ++stopped; }
  const Core::CustomAudioClip* Soundtrack(int id) const override {
    return id == GameManager::LevelCompleteSoundtrack ? &levelComplete : nullptr;
  }
};

class BlackScreenRecorder : public Provides<Core::IIntroController> {
 public:
  std::vector<float> holds;
  void SetBlackScreen(float, float hold, float, std::function<void()>, std::function<void()>,
                      std::function<void()>) override {
    holds.push_back(hold);
  }
  void IntroStart(const std::vector<std::shared_ptr<Core::IntroSO>>&) override {}
};

struct GameManagerRun : ::testing::Test {
  StageWorld w;
  GameManager* gm = nullptr;
  Stage* stage = nullptr;
  Engine::Keyboard* keys = nullptr;
  std::vector<std::string> calls;
  void SetUp() override {
    keys = Engine::ScriptedInput::Of(w.world()).AddKeyboard();
    ASSERT_TRUE(w.LoadStage("Stage1"));
    gm = w.world().FindObjectOfType<GameManager>();
    ASSERT_TRUE(gm);
    stage = gm->Stage();
  }
  bool Playing() { return w.tw.StepUntil([&] { return gm->InPlay && gm->Slots()[0]->Unit(); }, 120); }
  Core::Character::Unit* Hero() const { return gm->Slots()[0]->Unit(); }
  GameBound* Left() const { return gm->Bound(GameBound::BoundType::Left); }
  GameBound* Right() const { return gm->Bound(GameBound::BoundType::Right); }
  void KillAll() {
    for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
  }
  // Puts every group down as it comes and walks the hero right (a fresh press now and then),
  // until `done`.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
    int frame = 0;
    return w.tw.StepUntil(
        [&] {
          if (done()) return true;
          if (frame % 30 == 0) Engine::ScriptedInput::Of(w.world()).Press(keys, "rightArrow");
          if (++frame % 30 == 0) Engine::ScriptedInput::Of(w.world()).Release(keys, "rightArrow");
          const auto enemies = gm->Spawner()->Enemies();
          if (!enemies.empty() && gm->Spawner()->NumberOfEnemiesAlive() == static_cast<int>(enemies.size())) KillAll();
          return false;
        },
        maxFrames);
  }
};

TEST_F(GameManagerRun, PreparationRunsTheStageListsInOrderOnceTheStreamedAssetsAreIn) {
  auto* registry = Core::StageChangeRegistry::Instance();
  ASSERT_TRUE(registry);
  w.tw.Step(1);
  // The start step has run: the stage is in section 0 with its pools and bounds.
  ASSERT_TRUE(gm->IsPrepared());
  EXPECT_EQ(stage->currSectionIdx, 0);
  EXPECT_FALSE(gm->InPlay);
  auto zombie = stage->stageSO->paths[0].sections[0]->enemySpawnsGroup[0].enemySpawn[0].enemy;
  EXPECT_TRUE(Core::PoolManager::Instance()->PoolExists(zombie.get()));
  EXPECT_EQ(Left()->X(), -10);
  EXPECT_EQ(Right()->X(), 14);
  EXPECT_TRUE(Right()->BlocksPlayers());
  // The companions: the effects' blinking and corpses come with the managers' scene.
  EXPECT_TRUE(gm->Blinking());
  EXPECT_TRUE(gm->Bodies());
  EXPECT_EQ(gm->blinkingManager, gm->Blinking()) << "found by the start step";
  EXPECT_EQ(gm->bodiesController, gm->Bodies());
  EXPECT_EQ(gm->Slowdown(), &gm->slowdownEffectController) << "the finishing-blow slow-down it owns";
  EXPECT_TRUE(gm->ObstaclesManager());
  EXPECT_EQ(gm->Stage(), w.world().FindObjectOfType<Stage>());
  auto note = [&](std::string what) {
    return Engine::Callback<>::Lambda(this, [this, what] {
      calls.push_back(what + (gm->InPlay ? " in play" : "") + (gm->Slots()[0]->Unit() ? " with hero" : ""));
    });
  };
  registry->RegisterOnStageLoaded(note("loaded"), 0);
  registry->RegisterOnStageStart(note("start"), 0);
  registry->RegisterOnStagePlay(note("play"), 50);
  registry->RegisterOnStagePlay(note("after spawn"), 150);
  const float t0 = Engine::Time::time();
  ASSERT_TRUE(Playing());
  EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "start", "play in play", "after spawn in play with hero"}));
  EXPECT_NEAR(Engine::Time::time() - t0, 0.05f, 0.02f) << "ready at the first check";
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("Wait for atlases and animators"));
  EXPECT_NEAR(gm->levelStartTime, Engine::Time::time(), 0.02f) << "the clock starts with play";
  bool finished = true;
  const float t = gm->LevelTime(finished);
  EXPECT_FALSE(finished);
  w.tw.StepSeconds(1);
  EXPECT_NEAR(gm->LevelTime(finished), t + 1, 0.02f) << "it keeps growing while the level runs";
  EXPECT_NEAR(Hero()->transform()->position().x, 3, 0.1f) << "3 in from the camera's left edge, at 0 after its reset";
}

TEST_F(GameManagerRun, AssetsThatNeverReportReadyHoldTheStageFiveSecondsCountingDown) {
  auto* animators = Core::AnimatorManager::Instance();
  ASSERT_TRUE(animators);
  // An animator load that never ends.
  const float t0 = Engine::Time::time();
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        animators->_loadingOperations = std::max(animators->_loadingOperations, 1);
        return gm->InPlay;
      },
      600))
      << "the stage goes anyway";
  animators->_loadingOperations = 0;
  // A hundred checks 0.05 s apart, each wait ending on a frame.
  EXPECT_GE(Engine::Time::time() - t0, 5.f);
  EXPECT_LE(Engine::Time::time() - t0, 7.f);
  int lines = 0;
  for (const auto& e : Engine::Log::Entries())
    if (e.text.find("GameManager: Wait for atlases and animators to finish loading") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 100);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("OnStageLoadedInvoke()` in 5s"));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("OnStageLoadedInvoke()` in 0.05s"));
}

// Each section places the bounds and the camera limits; the right bound opens when the section
// is clear; sections are entered by walking in, by the last kill, and by walking to a position.
TEST_F(GameManagerRun, BoundsAndCameraFollowTheSectionsAndEachEntryModeBringsThePlayersIn) {
  // Every group that has enemies is announced once, in the stage's order.
  std::vector<std::pair<int, int>> groups, withEnemies;
  const auto& path = stage->stageSO->paths[0].sections;
  for (int s = 0; s < static_cast<int>(path.size()); ++s)
    for (int g = 0; g < static_cast<int>(path[s]->enemySpawnsGroup.size()); ++g)
      if (!path[s]->enemySpawnsGroup[g].enemySpawn.empty()) withEnemies.emplace_back(s, g);
  gm->SubscribeOnGroupChanged(Engine::Callback<>::Lambda(this, [&] { groups.emplace_back(stage->currSectionIdx, stage->currGrpIdx); }));
  ASSERT_TRUE(Playing());
  std::vector<std::vector<float>> seen;
  stage->OnChangeCurrentSection.Add(Engine::Callback<int>::Lambda(this, [&](int) {
    auto* cam = Engine::ServiceRegistry::Find<Core::ICameraManager>(nullptr);
    seen.push_back({Left()->X(), Right()->X(), cam->Bounds().x, cam->Bounds().y, Right()->BlocksPlayers() ? 1.f : 0.f});
  }));
  int started = 0, completed = 0;
  gm->SubscribeOnSectionStarted(Engine::Callback<>::Lambda(this, [&] { ++started; }));
  // At a section's completion the camera's limits keep their left edge and run on to the next
  // section's right x. The limits are read between frames, just before the kills.
  auto* cam = Engine::ServiceRegistry::Find<Core::ICameraManager>(nullptr);
  ASSERT_TRUE(cam);
  Engine::Vector2 before;
  auto reading = [&](std::function<bool()> done) {
    return [&, done] {
      before = cam->Bounds();
      return done();
    };
  };
  std::vector<std::vector<float>> widened;
  gm->SubscribeOnSectionCompleted(Engine::Callback<>::Lambda(this, [&] {
    ++completed;
    widened.push_back({cam->Bounds().x - before.x, cam->Bounds().y});
  }));
  // Section 0 cleared: its right bound opens for the walk into section 1.
  ASSERT_TRUE(PlayUntil(reading([&] { return !stage->NextSectionGroup() && gm->Spawner()->NumberOfEnemiesAlive() == 0; }), 3000));
  EXPECT_FALSE(Right()->BlocksPlayers());
  EXPECT_TRUE(gm->pauseBlocked) << "a transition is pending";
  ASSERT_TRUE(PlayUntil(reading([&] { return stage->currSectionIdx == 1; }), 3000));
  EXPECT_FALSE(gm->pauseBlocked);
  EXPECT_EQ(gm->blockBoundCheck, 0) << "every walker has arrived";
  EXPECT_GE(Hero()->transform()->position().x, 16.f) << "walked in to the section's walk-to point";
  ASSERT_TRUE(PlayUntil(reading([&] { return gm->IsLevelCompleted(); }), 60 * 120));
  const std::vector<std::vector<float>> expected = {{12, 34, 12, 34, 1}, {32, 56, 32, 56, 1}, {54, 80, 54, 80, 1}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(widened, (std::vector<std::vector<float>>{{0, 34}, {0, 56}, {0, 80}}));
  EXPECT_EQ(groups, withEnemies);
  EXPECT_EQ(completed, 3);
  EXPECT_EQ(started, 3);
}

TEST_F(GameManagerRun, TheLastSectionClearedEndsTheLevelAndTheOutroFollows) {
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
  ASSERT_TRUE(sound) << "the managers' scene brings the sound manager";
  ASSERT_TRUE(Playing());  // no intro on this stage: the lists run at once
  auto& black = *w.tw.Create("Intro")->AddComponent<BlackScreenRecorder>();
  int ended = 0;
  gm->onLevelCompleted.Add(Engine::Callback<>::Lambda(this, [&] { ++ended; }));
  ASSERT_TRUE(PlayUntil([&] { return gm->IsLevelCompleted(); }, 60 * 120));
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(gm->pauseBlocked);
  bool finished = false;
  const float time = gm->LevelTime(finished);
  EXPECT_TRUE(finished);
  w.tw.StepSeconds(1.3);
  EXPECT_EQ(Core::Audio::AudioClips::PathOf(w.world(), sound->GetCurrentSoundtrack().get()), "music/LevelComplete_New")
      << "the level-end music after 0.6 s, cross-faded in";
  EXPECT_FLOAT_EQ(gm->LevelTime(finished), time) << "frozen once won";
  // The last stage: the players keep control, then the black screen and the outro.
  EXPECT_EQ(Hero()->MyController()->BlockerCount(), 0u);
  gm->OnLevelCompleted(std::shared_ptr<Core::Stages::StageSO>(), false, true);  // a second call is ignored
  w.tw.StepSeconds(2.4);
  EXPECT_EQ(black.holds, (std::vector<float>{3}));
  ASSERT_TRUE(w.tw.StepUntil([&] { return w.world().GetSceneByName("OutroArcade") != nullptr; }, 120));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Game Ended!"));
  w.tw.Step(5);
  EXPECT_FALSE(w.world().FindObjectOfType<GameManager>()) << "the stage scene is gone";
  EXPECT_EQ(ended, 1);
}

// A restart from the pause menu while another scene change runs: it waits for that change and
// then reloads the stage, never the game's end.
TEST_F(GameManagerRun, ARestartRefusedByARunningChangeReloadsTheStageWhenThatChangeEnds) {
  Engine::GameObject* keep = w.tw.Create("Neighbours");
  w.world().DontDestroyOnLoad(keep);  // they outlive the stage scene
  auto& sound = *keep->AddComponent<SoundRecorder>();
  ASSERT_TRUE(Playing());
  auto* changer = keep->AddComponent<Core::SceneChanger>();
  auto* loading = Core::LoadingManager::Instance();
  ASSERT_TRUE(loading);
  // Another change is on its way: a side scene swapped for the controls page.
  Engine::Scene* active = w.world().GetActiveScene();
  w.world().SetActiveScene(w.world().CreateScene("Side", 7));
  Engine::GameObject* side = w.tw.Create("Side");
  w.world().SetActiveScene(active);
  ASSERT_TRUE(Core::LoadingManager::LoadScenes(side, false, {}, {}, {"Controls"}));
  ASSERT_TRUE(loading->IsWorking);
  int ended = 0;
  gm->onLevelCompleted.Add(Engine::Callback<>::Lambda(this, [&] { ++ended; }));
  // The black screen goes with the stage scene: the reloaded stage plays on without an intro.
  auto& black = *w.tw.Create("Intro")->AddComponent<BlackScreenRecorder>();
  changer->ReloadScene();
  EXPECT_EQ(black.holds, (std::vector<float>{9999})) << "black at once";
  EXPECT_TRUE(gm->IsLevelCompleted());
  EXPECT_EQ(sound.stopped, 1) << "sounds fade out at once";
  for (auto* e : gm->Spawner()->Enemies()) EXPECT_GT(e->MyController()->BlockerCount(), 0u) << "enemies frozen";
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("another scene change runs; Stage1 loads when it ends"));
  EXPECT_TRUE(w.world().FindObjectOfType<GameManager>() == gm);
  // The new manager may sit where the old one's memory was: compare through a reference.
  Engine::Ref<GameManager> old(gm);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        auto* now = w.world().FindObjectOfType<GameManager>();
        return now && now != old.Get() && now->InPlay;
      },
      600));
  EXPECT_TRUE(w.world().GetSceneByName("Controls")) << "the other change went through first";
  EXPECT_EQ(ended, 0) << "a restart raises no level end";
  EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), "music/LevelComplete"), 0) << "no level-end music";
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("Game Ended!"));
}

// An accepted restart from the pause menu: black at once, the change asked for in the same call
// (no level-end wait), every sound fading out over 0.25 s on the sound manager, and the enemies
// held with their animators off until the stage goes.
TEST_F(GameManagerRun, AnAcceptedRestartFadesTheSoundsFreezesTheEnemiesAndChangesSceneAtOnce) {
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
  ASSERT_TRUE(sound);
  ASSERT_TRUE(Playing());
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Spawner()->Enemies().size() >= 2; }, 300));
  w.tw.Step(10);
  std::vector<Engine::Ref<Core::Audio::AudioClipController>> playing;
  for (auto* c : sound->PlayingClips()) playing.emplace_back(c);
  ASSERT_FALSE(playing.empty()) << "the section's soundtrack plays";
  const auto enemies = gm->Spawner()->Enemies();
  Engine::GameObject* keep = w.tw.Create("Neighbours");
  w.world().DontDestroyOnLoad(keep);
  auto* changer = keep->AddComponent<Core::SceneChanger>();
  // The black screen goes with the stage scene: the reloaded stage plays on without an intro.
  auto& black = *w.tw.Create("Intro")->AddComponent<BlackScreenRecorder>();
  auto* loading = Core::LoadingManager::Instance();
  ASSERT_TRUE(loading);
  ASSERT_FALSE(loading->IsWorking);
  int ended = 0;
  gm->onLevelCompleted.Add(Engine::Callback<>::Lambda(this, [&] { ++ended; }));
  Engine::Ref<GameManager> old(gm);
  const float t0 = Engine::Time::unscaledTime();
  changer->ReloadScene();
  EXPECT_EQ(black.holds, (std::vector<float>{9999}));
  EXPECT_TRUE(loading->IsWorking) << "the scene change is asked for at once";
  EXPECT_TRUE(sound->PlayingClips().empty());
  for (const auto& ref : playing) {
    Core::Audio::AudioClipController* c = ref.Get();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->_isFadingOut);
    EXPECT_NEAR(c->_playTimestamp, t0 + 0.25f, 0.02f) << "silent 0.25 s on";
  }
  for (auto* e : enemies) {
    EXPECT_GT(e->MyController()->BlockerCount(), 0u) << "enemies frozen";
    ASSERT_TRUE(e->MyAnimator());
    EXPECT_FALSE(e->MyAnimator()->IsEnabled()) << "their animators switched off";
  }
  w.tw.Step(1);
  for (const auto& ref : playing)
    if (auto* c = ref.Get(); c && c->_source.Get()) {
      EXPECT_LT(c->_source->volume, c->PlayVolume()) << "fading";
    }
  int gone = -1, frames = 0;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        ++frames;
        if (gone < 0 && !old.Get()) gone = frames;
        auto* now = w.world().FindObjectOfType<GameManager>();
        return now && now != old.Get() && now->InPlay;
      },
      120));
  EXPECT_LE(gone, 3) << "the stage scene goes at once, not after the level end's 5.4 s";
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Stage completed (won false, restart true); next stage: Stage1"));
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("another scene change runs"));
}

// An asset its pool may not hand out (an item while the game runs without items) spawns nothing:
// no object, no pool, the enemies and the open right bound as they were. Items allowed without
// items, and the same item once items are back, do come.
TEST_F(GameManagerRun, SpawningAnAssetItsPoolMayNotHandOutGivesNoneAndChangesNothing) {
  ASSERT_TRUE(Playing());
  ASSERT_TRUE(PlayUntil([&] { return !stage->NextSectionGroup() && gm->Spawner()->NumberOfEnemiesAlive() == 0; }, 3000));
  ASSERT_FALSE(Right()->BlocksPlayers()) << "section 0 is clear";
  auto& mods = *w.tw.Create("Mutators")->AddComponent<CharacterTesting::FakeModifiers>();
  mods.values.NoItems = true;
  auto& db = Engine::AssetDatabase::Of(w.world());
  auto gun = db.Load<Core::Weapons::WeaponSO>("items/Gun.json");
  auto chicken = db.Load<Core::ItemSO>("items/Chicken.json");
  ASSERT_TRUE(gun && chicken);
  auto* pools = Core::PoolManager::Instance();
  const bool gunPool = pools->PoolExists(gun.get());
  const auto enemies = gm->Spawner()->Enemies();
  const Engine::Vector3 at = Hero()->transform()->position() + Engine::Vector3{1, 0, 0};
  EXPECT_EQ(gm->Spawn(gun.get(), at, Engine::Quaternion::identity()), nullptr);
  EXPECT_EQ(gm->Spawn(nullptr, at, Engine::Quaternion::identity()), nullptr);
  EXPECT_EQ(pools->PoolExists(gun.get()), gunPool) << "no pool made for it";
  EXPECT_EQ(gm->Spawner()->Enemies(), enemies);
  EXPECT_EQ(gm->Spawner()->NumberOfEnemiesAlive(), 0);
  EXPECT_FALSE(Right()->BlocksPlayers()) << "the bound stays open";
  Engine::GameObject* food = gm->Spawn(chicken.get(), at, Engine::Quaternion::identity());
  ASSERT_TRUE(food) << "allowed without items";
  EXPECT_TRUE(food->activeSelf());
  mods.values.NoItems = false;
  Engine::GameObject* weapon = gm->Spawn(gun.get(), at, Engine::Quaternion::identity());
  ASSERT_TRUE(weapon);
  EXPECT_TRUE(weapon->activeSelf());
  EXPECT_FALSE(Right()->BlocksPlayers()) << "an item never closes the bound";
}

// The walk into the last section ends (at its walk-to point, or when its time is up): the
// toss-off rule goes off, the right bound moves to the section's left bound and opens, and the
// hero is kept in bounds; then the hero, already past that bound, enters the section.
TEST_F(GameManagerRun, ArrivingByAWalkToPositionMovesTheRightBoundToTheSectionsLeftAndOpensIt) {
  auto* toss = w.world().FindObjectOfType<Ombrak::TossOffScreenManager>();
  ASSERT_TRUE(toss);
  ASSERT_TRUE(Playing());
  const Core::Stages::StageSectionSO* last = stage->stageSO->paths[0].sections[3].get();
  ASSERT_EQ(last->sectionMode, Core::Stages::SectionMode::CharacterWalkToPosition);
  bool walking = false;
  std::vector<float> atReach;  // right bound x, open, toss rule on, kept in bounds
  gm->OnPlayerReachedBound.Add(Engine::Callback<Core::Character::Unit*>::Lambda(this, [&](Core::Character::Unit* u) {
    if (walking && stage->currSectionIdx == 2 && atReach.empty())
      atReach = {Right()->X(), Right()->BlocksPlayers() ? 0.f : 1.f, toss->IsEnabled() ? 1.f : 0.f,
                 u->MyCharacterMovement()->KeepInBounds ? 1.f : 0.f};
  }));
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (stage->currSectionIdx == 2 && gm->blockBoundCheck > 0) walking = true;
        return walking;
      },
      60 * 120));
  Engine::ScriptedInput::Of(w.world()).Release(keys, "rightArrow");
  EXPECT_TRUE(toss->IsEnabled()) << "on while the hero walks";
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 3; }, 60 * 8)) << "arrived and entered";
  EXPECT_EQ(gm->blockBoundCheck, 0);
  EXPECT_EQ(atReach, (std::vector<float>{last->LeftBoundAndRot().x, 1, 0, 1}));
  EXPECT_GT(Hero()->transform()->position().x, last->LeftBoundAndRot().x) << "past the moved bound";
  EXPECT_FALSE(toss->IsEnabled());
  EXPECT_TRUE(Hero()->MyCharacterMovement()->KeepInBounds);
}

TEST_F(GameManagerRun, TheNextStageAfterTheLastIsTheOutro) {
  ASSERT_TRUE(Playing());
  auto* changer = w.tw.Create("SceneChanger")->AddComponent<Core::SceneChanger>();
  changer->LoadNextScene();
  EXPECT_TRUE(gm->IsLevelCompleted());
  ASSERT_TRUE(w.tw.StepUntil([&] { return w.world().GetSceneByName("OutroArcade") != nullptr; }, 60 * 10));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Stage completed (won true, restart false); next stage: OutroArcade"));
}

TEST_F(GameManagerRun, TheLastLifeLostIsGameOver) {
  ASSERT_TRUE(Playing());
  gm->Slots()[0]->SetLives(1);
  Hero()->QuickKill();
  EXPECT_TRUE(w.tw.StepUntil([&] { return Engine::Testing::TestWorld::LogContains("GameManager: game over"); }, 300));
  EXPECT_TRUE(gm->pauseBlocked);
  EXPECT_EQ(gm->PlayersLeft(), 0);
}

// A listener that throws while a section ends is logged with where it happened; the stage goes
// on to the next section and nothing stays blocked.
TEST_F(GameManagerRun, AFailingStepIsLoggedWithTheStageAndSectionAndTheStageGoesOn) {
  ASSERT_TRUE(Playing());
  bool pauseHeldAfterFailure = false;
  gm->SubscribeOnSectionCompleted(
      Engine::Callback<>::Lambda(this, [] { throw std::runtime_error("the banner is missing"); }));
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (stage->currSectionIdx == 0 && Engine::Testing::TestWorld::LogContains("the banner is missing"))
          pauseHeldAfterFailure = gm->pauseBlocked;
        return stage->currSectionIdx == 1;
      },
      60 * 60));
  EXPECT_TRUE(pauseHeldAfterFailure) << "the pending section change keeps its pause block until it is entered";
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains(
      "GameManager: a section-completed listener failed in stage Stage1, section 0: the banner is missing"));
  EXPECT_FALSE(gm->pauseBlocked);
}

}  // namespace

namespace {

// The short stage goes on to a stage after it. Won with and without the bonus-level flag: the
// level-end music 0.6 s on, heard through the sound manager, the heroes frozen in their win pose
// once it plays, and the next stage's scene 5.4 s later.
struct WonStageCase {
  bool bonus;
  const char* music;
};

class GameManagerNextStage : public ::testing::TestWithParam<WonStageCase> {};

TEST_P(GameManagerNextStage, AWonStageFreezesTheHeroesInTheirWinPoseAndTheNextStageFollows) {
  StageWorld w;
  Engine::Keyboard* keys = Engine::ScriptedInput::Of(w.world()).AddKeyboard();
  ASSERT_TRUE(w.LoadStage("Stage1Short"));
  Engine::Ref<GameManager> gm(w.world().FindObjectOfType<GameManager>());
  ASSERT_TRUE(gm.Get());
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && gm->Slots()[0]->Unit(); }, 120));
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
  ASSERT_TRUE(sound);
  gm->isBonusLevelComplete = GetParam().bonus;
  int ended = 0;
  gm->onLevelCompleted.Add(Engine::Callback<>::Lambda(&ended, [&] { ++ended; }));
  auto& input = Engine::ScriptedInput::Of(w.world());
  int frame = 0;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (gm->IsLevelCompleted()) return true;
        if (frame % 30 == 0) input.Press(keys, "rightArrow");
        if (++frame % 30 == 0) input.Release(keys, "rightArrow");
        for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
        return false;
      },
      60 * 60));
  input.Release(keys, "rightArrow");
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains(
      "Stage completed (won true, restart false); next stage: Stage1ShortEnd"));
  Core::Character::Unit* hero = gm->Slots()[0]->Unit();
  auto music = [&] { return Core::Audio::AudioClips::PathOf(w.world(), sound->GetCurrentSoundtrack().get()); };
  w.tw.StepSeconds(0.5);
  EXPECT_NE(music(), GetParam().music);
  EXPECT_FALSE(hero->Animator()->Win) << "not before the music";
  EXPECT_EQ(hero->MyController()->BlockerCount(), 0u);
  w.tw.StepSeconds(0.2);
  EXPECT_TRUE(hero->Animator()->Win) << "the win pose once the music starts";
  EXPECT_GT(hero->MyController()->BlockerCount(), 0u) << "frozen";
  w.tw.StepSeconds(0.6);
  EXPECT_EQ(music(), GetParam().music) << "cross-faded in";
  w.tw.StepSeconds(4.5);
  EXPECT_FALSE(w.world().GetSceneByName("Stage1ShortEnd")) << "5.4 s after the music";
  ASSERT_TRUE(w.tw.StepUntil([&] { return w.world().GetSceneByName("Stage1ShortEnd") != nullptr; }, 60));
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        auto* now = w.world().FindObjectOfType<GameManager>();
        return now && now != gm.Get() && now->InPlay && now->Slots()[0]->Unit();
      },
      600));
  EXPECT_EQ(w.world().FindObjectOfType<GameManager>()->StageName(), "Stage1ShortEnd");
  EXPECT_FALSE(w.world().GetSceneByName("Stage1Short")) << "the won stage is unloaded";
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("Game Ended!"));
  EXPECT_EQ(ended, 1);
}

INSTANTIATE_TEST_SUITE_P(Music, GameManagerNextStage,
                         ::testing::Values(WonStageCase{false, "music/LevelComplete_New"},
                                           WonStageCase{true, "music/BonusLevelComplete_New"}));

}  // namespace

namespace {

// Two heroes walk into the street; the second player leaves on the way. Its slot's decommission
// still counts it as arrived, so the walk's hold on the bound ends with the first hero's walk and
// the section is entered; the action runs once.
TEST(GameManagerWalkIn, APlayerLeavingDuringTheWalkInStillReleasesTheBoundCheck) {
  StageWorld w;
  auto& input = Engine::ScriptedInput::Of(w.world());
  const std::vector<Engine::Gamepad*> pads{input.AddGamepad(), input.AddGamepad()};
  ASSERT_TRUE(w.LoadStage("Stage1"));
  GameManager* gm = w.world().FindObjectOfType<GameManager>();
  ASSERT_TRUE(gm);
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && gm->Slots()[1]->Unit(); }, 120));
  Stage* stage = gm->Stage();
  ASSERT_EQ(gm->Players().size(), 2u);
  int frame = 0;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        // Right now and then, so the camera passes the second group's x.
        for (auto* pad : pads) {
          if (frame % 30 == 0) input.Press(pad, "dpad/right");
          if (frame % 30 == 20) input.Release(pad, "dpad/right");
        }
        ++frame;
        for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
        return gm->blockBoundCheck == 2;
      },
      60 * 60))
      << "section 0 cleared, both walk in";
  for (auto* pad : pads) input.Release(pad, "dpad/right");
  ASSERT_EQ(stage->currSectionIdx, 0);
  Core::Character::Unit* leaving = gm->Slots()[1]->Unit();
  ASSERT_TRUE(leaving);
  // As the input layer lets a player go: the unit is decommissioned, then its slot.
  if (auto* dying = dynamic_cast<Core::DyingHandler*>(leaving->MyDyingHandler())) dying->Decommission();
  gm->DisconnectFromSlot(1);
  EXPECT_EQ(gm->blockBoundCheck, 1) << "the leaver counts as arrived";
  leaving->gameObject()->SetActive(false);  // its walk never ends
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->blockBoundCheck == 0; }, 60 * 6)) << "the other arrives";
  gm->DisconnectFromSlot(1);
  EXPECT_EQ(gm->blockBoundCheck, 0) << "the arrival ran once and left the slot's event";
  EXPECT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 1; }, 60 * 3)) << "bound checks resumed";
  EXPECT_EQ(gm->blockBoundCheck, 0);
}

}  // namespace
