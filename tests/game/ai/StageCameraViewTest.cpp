// The AI's view on an authored stage: Stage1's camera rig tells the facts and the tasks where the
// picture's edges and middle are, not the stage bounds a bare stage slice falls back on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/input/ScriptedInput.h"
#include "engine/serialization/Json.h"
#include "game/ai/TaskSupport.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"
#include "tests/game/ai/AIFixtures.h"
#include "tests/game/stage/StageFixtures.h"

using namespace AITesting;
using TaskStatus = Engine::BT::TaskStatus;
using Engine::Vector3;

namespace {

// Stage1 with its hero and first group; the camera held still where the stage put it, the other
// enemies' trees off so nobody walks the hero out of place.
struct Stage1View {
  StageTesting::StageWorld w;
  Core::GameManager* gm = nullptr;
  Core::CameraMovement* cam = nullptr;
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  Unit* ally = nullptr;

  Stage1View() {
    Engine::ScriptedInput::Of(w.world()).AddKeyboard();  // the hero's player
    if (!w.LoadStage("Stage1")) return;
    gm = w.world().FindObjectOfType<Core::GameManager>();
    cam = w.world().FindObjectOfType<Core::CameraMovement>();
    if (!gm || !cam) return;
    if (!w.tw.StepUntil([&] { return gm->IsPrepared() && gm->Slots()[0]->Unit(); }, 240)) return;
    hero = gm->Slots()[0]->Unit();
    for (Unit* e : gm->Spawner()->Enemies())
      if (BT(e)) BT(e)->SetAIEnabled(false);
    // One more zombie from the stage's spawner, whose tree is chosen before it wakes.
    auto zombie = Engine::AssetDatabase::Of(w.world()).Load<Core::Character::CharacterSO>(
        "characters/enemies/Zombie/Zombie.json");
    const Vector3 at = hero->transform()->position() + Vector3{3, 0, 0};
    enemy = zombie ? gm->Spawner()->SpawnEnemy(zombie, at, Core::Character::SpawnVariants::Instant) : nullptr;
    if (!enemy || !Tree() || Tree()->IsLoaded()) return;
    Tree()->SetEnabled(false);
    w.tw.StepUntil([&] { return !enemy->IsImmune() && StateOf(enemy).find("Spawn") == std::string::npos; }, 120);
    ally = Core::AI::TaskSupport::FirstAlly(BT(enemy));
    cam->SetLockCamera(true);
  }
  bool Ok() const { return hero && enemy && ally && BT(enemy) && cam; }
  BehaviourTreeAIController* Ctl() const { return BT(enemy); }
  /// The view of the stage bounds (the game manager): the edge zones, or unbounded without them.
  float BoundsLeft() const { return gm->CameraLeftX(); }
  float BoundsRight() const { return gm->CameraRightX(); }
  /// Steps through a whole round of fact updates.
  void Gather() { w.tw.Step(static_cast<int>(gm->Spawner()->Enemies().size()) + 4); }

  /// `task` as the whole tree of the enemy, woken now.
  Engine::BT::BehaviorTree* Tree() const { return enemy->GetComponent<Engine::BT::BehaviorTree>(); }
  bool UseTask(const std::string& task) {
    auto asset = std::make_shared<Engine::BT::BehaviorTreeAsset>();
    if (Engine::Serialization::FromJson(*asset, "{\"root\": " + task + "}", "tests/Case.json")) return false;
    Tree()->behavior = asset;
    return Tree()->Load();
  }
  TaskStatus Tick() {
    Tree()->SetEnabled(true);
    auto& m = Engine::BT::BehaviorManager::Of(w.world());
    const uint64_t t0 = m.TickCount();
    w.tw.StepUntil([&] { return m.TickCount() > t0; }, 30);
    return Tree()->Status();
  }
  void Place(Unit* u, float x) {
    const Vector3 p = u->transform()->position();
    u->TeleportNow({x, p.y, p.z});
  }
};

TEST(StageCameraView, TheFactsTakeTheViewFromTheStageCamera) {
  Stage1View s;
  ASSERT_TRUE(s.Ok());
  s.Gather();
  const Engine::Vector2 view = s.cam->GetCurrentView();
  EXPECT_NEAR(view.y - view.x, s.cam->screenLenght, 1e-3f);
  ASSERT_GT(std::fabs(s.BoundsLeft() - view.x), 0.3f) << "the edge zones stand inside the picture";
  for (Unit* e : s.gm->Spawner()->Enemies()) {
    const auto section = BT(e)->InfoGatherer()->currentSection;
    EXPECT_NEAR(section.first, view.x, 1e-4f);
    EXPECT_NEAR(section.second, view.y, 1e-4f);
  }
  // The position test keeps goals 1.75 inside the picture's own edges.
  Vector3 clamped;
  const float z = s.enemy->transform()->position().z;
  EXPECT_FALSE(BT(s.enemy)->InfoGatherer()->IsPositionWithinCurrentSection({view.x + 1, 0, z}, clamped));
  EXPECT_NEAR(clamped.x, view.x + 1.75f, 1e-4f);
  EXPECT_FALSE(BT(s.enemy)->InfoGatherer()->IsPositionWithinCurrentSection({view.y - 1, 0, z}, clamped));
  EXPECT_NEAR(clamped.x, view.y - 1.75f, 1e-4f);
}

enum class From { LeftEdge, Middle, RightEdge };

struct EdgeCase {
  const char* task;
  bool edgeZones;  // the camera's edge zones on (the bounds stop 0.53 inside the picture) or off
  From from;       // where the enemy's x is counted from
  float enemyX;
  float allyX;     // from the camera's middle
  bool faceLeft;
  TaskStatus expected;
  std::function<bool(Stage1View&)> after;
  const char* what;
};

TEST(StageCameraView, TasksReadThePicturesEdgesAndMiddleFromTheStageCamera) {
  const auto any = [](Stage1View&) { return true; };
  const EdgeCase cases[] = {
      // 1.2 inside the picture's left edge: not near it, though 0.67 from the edge zone.
      {R"({"type": "Core.AI.IsNearBound", "boundType": "Left"})", true, From::LeftEdge, 1.2f, 3, false, TaskStatus::Failure,
       any, "left: beyond 1 of the picture's edge"},
      {R"({"type": "Core.AI.IsNearBound", "boundType": "Left"})", true, From::LeftEdge, 0.8f, 3, false, TaskStatus::Success,
       any, "left: within 1"},
      {R"({"type": "Core.AI.IsNearBound", "boundType": "Right"})", true, From::RightEdge, -1.2f, -3, false, TaskStatus::Failure,
       any, "right: beyond 1"},
      {R"({"type": "Core.AI.IsNearBound", "boundType": "Right", "minDistance": 0.5})", false, From::RightEdge, -1.2f, -3, false,
       TaskStatus::Success, any, "right: within 1.5, the edge zones off"},
      // Left of the camera's middle but right of the stage's 0: it turns to the middle.
      {R"({"type": "Core.AI.Rotate", "mode": "toCenter"})", false, From::Middle, -1, 3, true, TaskStatus::Success,
       [](Stage1View& s) { return !s.enemy->MyCharacterMovement()->LooksLeft(); }, "turns right, to the middle"},
      {R"({"type": "Core.AI.Rotate", "mode": "toCenter"})", false, From::Middle, 1, 3, true, TaskStatus::Success,
       [](Stage1View& s) { return s.enemy->MyCharacterMovement()->LooksLeft(); }, "keeps facing the middle"},
      // The ally left of the camera's middle: off to the right edge, and the other way round.
      {R"({"type": "Core.AI.AlignWithAlly", "mode": "GoAwayFromAlly"})", false, From::Middle, 0, -1, false, TaskStatus::Running,
       [](Stage1View& s) {
         s.w.tw.Step(3);
         return s.Ctl()->IsGoToActive() && s.Ctl()->direction.x > 0.5f;
       }, "walks right"},
      {R"({"type": "Core.AI.AlignWithAlly", "mode": "GoAwayFromAlly"})", false, From::Middle, 0, 1, false, TaskStatus::Running,
       [](Stage1View& s) {
         s.w.tw.Step(3);
         return s.Ctl()->IsGoToActive() && s.Ctl()->direction.x < -0.5f;
       }, "walks left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stage1View s;
    ASSERT_TRUE(s.Ok());
    s.cam->SetCameraCollidersEnabled(c.edgeZones);
    const float mid = s.cam->CameraX();
    ASSERT_GT(mid, 2.f) << "the camera's middle is right of the stage's 0";
    const float from = c.from == From::LeftEdge ? s.cam->GetLeftXPos()
                       : c.from == From::RightEdge ? s.cam->GetRightXPos()
                                                   : mid;
    s.Place(s.enemy, from + c.enemyX);
    s.Place(s.ally, mid + c.allyX);
    ASSERT_TRUE(s.UseTask(c.task));
    s.Gather();
    if (c.faceLeft)
      s.enemy->MyCharacterMovement()->ForceFlipToLeft();
    else
      s.enemy->MyCharacterMovement()->ForceFlipToRight();
    EXPECT_EQ(s.Tick(), c.expected);
    EXPECT_TRUE(c.after(s));
  }
}

}  // namespace
