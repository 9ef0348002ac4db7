// The stage runner's own operations on Stage1 as the game plays it: what it sets up when the
// stage starts, its intros, the camera's lifted speed limit, the group reset, its last word to
// the scene changer and the way back from the secret path.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/Stage.h"
#include "game/stage/StageServices.h"
#include "tests/game/stage/Stage1Play.h"

using Core::Stages::Stage;
using Core::Stages::StageSO;
using namespace StageTesting;

namespace {

std::vector<std::string> Names(const std::vector<std::shared_ptr<Core::IntroSO>>& intros) {
  std::vector<std::string> out;
  for (const auto& i : intros) out.push_back(i ? i->name() : std::string("(none)"));
  return out;
}

int SectionNow() {
  auto* stage = Engine::World::Current()->FindObjectOfType<Stage>();
  return stage ? stage->currSectionIdx : -99;
}

// The global light of the effects subsystem, as far as the stage start uses it.
class LightRecorder : public Provides<Core::ILightManager> {
 public:
  std::vector<std::pair<Engine::Vector3, int>> directions;
  void SetDirection(Engine::Vector3 eulerAngles) override { directions.emplace_back(eulerAngles, SectionNow()); }
};

// The slots' wait indicator, as far as the stage start uses it.
class WaitRecorder : public Provides<Core::ISlotManager> {
 public:
  std::vector<std::pair<bool, int>> waits;
  void SetWait(bool wait) override { waits.emplace_back(wait, SectionNow()); }
};

TEST(StageStart, TheStageTurnsTheLightAndShowsTheSlotsWaitBeforeItEntersSection0) {
  StageWorld w;
  auto* light = w.tw.Create("Light")->AddComponent<LightRecorder>();
  auto* slots = w.tw.Create("Slots")->AddComponent<WaitRecorder>();
  ASSERT_TRUE(w.LoadStage("Stage1"));
  auto* gm = w.world().FindObjectOfType<Core::GameManager>();
  ASSERT_TRUE(gm);
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay; }, 120));
  ASSERT_EQ(light->directions.size(), 1u);
  EXPECT_EQ(light->directions[0].first, (Engine::Vector3{50, -30, 0})) << "the stage data's light";
  EXPECT_EQ(light->directions[0].second, -1) << "before section 0";
  ASSERT_FALSE(slots->waits.empty());
  EXPECT_EQ(slots->waits.front(), (std::pair<bool, int>{true, -1}));
  EXPECT_EQ(gm->Stage()->currSectionIdx, 0);
}

struct Stage1Runner : Stage1Play {};

// Stage1 loaded as the game changes scenes, which streams its intros with the scene.
TEST(StageIntros, TheStagesOwnIntrosComeFirstThenItsStreamedOnesEachOnce) {
  StageWorld w;
  Engine::ScriptedInput::Of(w.world()).AddKeyboard();
  w.world().SetActiveScene(w.world().CreateScene("Side", 7));
  Engine::GameObject* side = w.tw.Create("Side");
  ASSERT_TRUE(Core::LoadingManager::LoadScenes(side, false, {}, {}, {"Stage1"}));
  Core::GameManager* gm = nullptr;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        gm = w.world().FindObjectOfType<Core::GameManager>();
        return gm && gm->InPlay;
      },
      600));
  Stage* stage = gm->Stage();
  ASSERT_TRUE(stage && stage->IntrosLoaded());
  ASSERT_EQ(Names(stage->stageSO->AddressableIntros()), (std::vector<std::string>{"Stage1_Street"}));
  EXPECT_EQ(Names(stage->Intros()), (std::vector<std::string>{"Stage1_Night", "Stage1_Street"}));
  EXPECT_TRUE(stage->NextStageIntros().empty()) << "the last stage has no next one";
  // A streamed intro that is also among the stage's own is listed once.
  stage->stageSO->intros.push_back(stage->stageSO->AddressableIntros().front());
  EXPECT_EQ(Names(stage->Intros()), (std::vector<std::string>{"Stage1_Night", "Stage1_Street"}));
  stage->stageSO->intros.pop_back();
}

struct ShortStageRunner : Stage1Play {
  const char* SceneName() const override { return "Stage1Short"; }
};

TEST_F(ShortStageRunner, TheNextStagesIntrosAreItsOwnOnly) {
  ASSERT_TRUE(stage->stageSO->nextStage);
  EXPECT_EQ(Names(stage->NextStageIntros()), (std::vector<std::string>{"Stage1ShortEnd_Depot"}));
  EXPECT_TRUE(stage->Intros().empty());
}

TEST_F(Stage1Runner, WaitFramesLiftsTheCamerasSpeedLimitForThoseFramesOnly) {
  auto* camera = w.world().FindObjectOfType<Core::CameraMovement>();
  ASSERT_TRUE(camera);
  ASSERT_EQ(camera->maxTravelSpeed, Core::CameraMovement::DefaultMaxTravelSpeed);
  stage->StartRoutine(Stage::WaitFrames(10));
  w.tw.Step(1);
  EXPECT_EQ(camera->maxTravelSpeed, camera->maxMaxTravelSpeed);
  w.tw.Step(7);
  EXPECT_EQ(camera->maxTravelSpeed, camera->maxMaxTravelSpeed) << "still within the ten frames";
  w.tw.Step(4);
  EXPECT_EQ(camera->maxTravelSpeed, Core::CameraMovement::DefaultMaxTravelSpeed);
}

TEST_F(Stage1Runner, ResetGroupMakesTheSectionsFirstGroupTheNextAgain) {
  ASSERT_EQ(stage->currGrpIdx, 0);
  stage->ResetGroup();
  EXPECT_EQ(stage->currGrpIdx, -1);
  EXPECT_EQ(stage->NextSectionGroup(), &stage->CurrentSection()->enemySpawnsGroup.front());
  EXPECT_FALSE(stage->CurrentSectionGroup());
}

TEST_F(Stage1Runner, AStageThatGoesLeavesItsDataWithTheSceneChanger) {
  // The changer lives beside the managers, not in the stage scene.
  Engine::GameObject* go = w.tw.Create("SceneChanger");
  auto* changer = go->AddComponent<Core::SceneChanger>();
  w.world().MoveGameObjectToScene(go, w.world().GetSceneByName("Managers"));
  ASSERT_FALSE(changer->LastStageSO);
  const auto data = stage->stageSO;
  Engine::SceneManager::Of(w.world()).UnloadSceneAsync("Stage1");
  ASSERT_TRUE(w.tw.StepUntil([&] { return !w.world().GetSceneByName("Stage1"); }, 60));
  EXPECT_EQ(changer->LastStageSO, data);
}

// Back from the secret path by a teleport: until the teleport has entered the main-path
// section after the one the stage left, no group of the section left may start again, though
// the camera is far past the x of that section's next group.
TEST_F(Stage1Runner, BackFromTheSecretPathGroupChangesWaitForTheSectionChange) {
  ASSERT_TRUE(PlayUntil([&] { return !stage->NextSectionGroup() && gm->Spawner()->NumberOfEnemiesAlive() == 0; },
                        60 * 30));
  ASSERT_TRUE(w.tw.StepUntil([&] { return !gm->doActionBeforeBossCoroutine.IsRunning(); }, 60 * 5));
  ASSERT_EQ(stage->currSectionIdx, 0);
  ASSERT_TRUE(stage->ChangeStoryPath(StageSO::PathID::Secret1, -1, Core::Stages::SectionMode::CharacterTeleportToSection));
  ASSERT_TRUE(w.tw.StepUntil([&] { return stage->currSectionIdx == 0 && !Enemies().empty(); }, 120));
  ASSERT_TRUE(w.tw.StepUntil([&] { return !gm->doActionBeforeBossCoroutine.IsRunning(); }, 60 * 5));
  // The sewers cleared while a set piece holds the groups, so the path's own way back waits.
  gm->preventChangingSection = true;
  KillAll();
  w.tw.Step(1);
  gm->preventChangingSection = false;
  ASSERT_EQ(stage->CurrPathID(), StageSO::PathID::Secret1);
  ASSERT_EQ(gm->Spawner()->NumberOfEnemiesAlive(), 0);
  // The hero is mid-blow: the teleport waits for it.
  Press("a");
  w.tw.Step(2);
  const size_t groupsBefore = Engine::Log::Count("Core: change section group to");
  ASSERT_TRUE(stage->ChangeStoryPath(StageSO::PathID::Main, 3, Core::Stages::SectionMode::CharacterTeleportToSection));
  Release("a");
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
  EXPECT_EQ(stage->currSectionIdx, 0) << "the given index gives way to the section left";
  ASSERT_TRUE(stage->NextSectionGroup()) << "the section left has a group after the sewers' count";
  int waited = 0;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (stage->currSectionIdx == 1) return true;
        ++waited;
        EXPECT_EQ(Engine::Log::Count("Core: change section group to"), groupsBefore) << "frame " << waited;
        EXPECT_TRUE(Enemies().empty()) << "frame " << waited;
        return false;
      },
      120));
  EXPECT_GT(waited, 0) << "the teleport waited for the hero";
  EXPECT_EQ(stage->CurrPathID(), StageSO::PathID::Main);
}

}  // namespace
