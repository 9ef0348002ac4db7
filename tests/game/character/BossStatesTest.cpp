// A boss's own states on a small stage with the real game manager, bounds, camera and
// navigation mesh: the leap to the roomier side of the arena and the minion call.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/testing/PhysicsScenes.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameBound.h"
#include "game/stage/GameManager.h"
#include "game/stage/Pathfinding.h"
#include "game/stage/Stage.h"
#include "tests/game/stage/StageFixtures.h"

using Core::GameBound;
using Core::GameManager;
using Core::Character::CharacterSO;
using Core::Character::Unit;
using Core::Stages::StageSectionSO;
using Core::Stages::StageSO;

namespace {

std::string StateOf(Unit* u) {
  auto* r = u->Animator()->States().CurrentRecord(0);
  return r ? r->stateName : std::string();
}

/// One section from x 0 to 12 on a floor with its navigation mesh, no hero.
struct BossArena : ::testing::Test {
  StageTesting::StageWorld w;
  std::shared_ptr<CharacterSO> boss, zombie;
  GameManager* gm = nullptr;

  void SetUp() override {
    auto& db = Engine::AssetDatabase::Of(w.world());
    boss = db.Load<CharacterSO>("tests/characters/BruteBoss.json");
    zombie = db.Load<CharacterSO>("characters/enemies/Zombie/Zombie.json");
    ASSERT_TRUE(boss && zombie);
    w.world().SetActiveScene(w.world().CreateScene("Arena", 5));
    Engine::Testing::MakeFloor(w.world(), {30, 0, 2}, {80, 8});
    Engine::GameObject* nav = w.tw.Create("Navigation");
    nav->AddComponent<Engine::NavMeshSurface>()->settings.layerMask = 1 << 8;
    nav->AddComponent<Core::Pathfinding>();
    auto section = std::make_shared<StageSectionSO>();
    section->leftBoundAndRot = {0, 0, 0};
    section->rightBoundAndRot = {12, 0};
    auto data = std::make_shared<StageSO>();
    data->paths = {StageSO::StoryPath{{section}, StageSO::PathID::Main}};
    data->stageBoundary = {0, 14};
    data->playerStartPos = {3, 0, 2};
    Engine::GameObject* go = w.tw.Create("Stage");
    go->SetActive(false);
    auto* stage = go->AddComponent<Core::Stages::Stage>();
    stage->stageSO = data;
    gm = go->AddComponent<GameManager>();
    gm->stage = stage;
    for (auto type : {GameBound::BoundType::Left, GameBound::BoundType::Right}) {
      auto* bound = w.tw.Create(type == GameBound::BoundType::Left ? "LeftBound" : "RightBound")->AddComponent<GameBound>();
      bound->typeOfBound = type;
      gm->bounds.emplace_back(bound);
    }
    w.tw.Create("Camera")->AddComponent<Core::CameraMovement>();
    go->SetActive(true);
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay; }, 60));
    w.tw.Step(1);
  }
  /// The boss from its pool as the spawner brings enemies in, past its spawn and frozen in
  /// place so only the state under test moves it.
  Unit* Boss(Engine::Vector3 at) {
    Unit* u = gm->Spawner()->SpawnEnemy(boss, at, Core::Character::SpawnVariants::Default);
    if (!u) return nullptr;
    w.tw.StepUntil([&] { return StateOf(u) == "Idle" && !u->IsImmune(); }, 240);
    u->MyController()->SetEnabled(false);
    return u;
  }
};

// The boss leaps over the longer distance less one unit towards the nearest point of the
// navigation mesh, immune and on a constant-speed arc whose speed is 1.5 times that distance.
TEST_F(BossArena, TheBossJumpsTowardsTheRoomierSide) {
  struct Case {
    float x, left, right, dx;
  };
  for (const Case c : {Case{8, 8, 3, -7}, Case{3, 3, 8, 7}}) {
    SCOPED_TRACE(c.x);
    Unit* u = Boss({c.x, 0, 2});
    ASSERT_TRUE(u);
    auto* a = u->Animator();
    ASSERT_NEAR(a->DistanceToBoundL, c.left, 0.05f);
    ASSERT_NEAR(a->DistanceToBoundR, c.right, 0.05f);
    const float x0 = u->transform()->position().x;
    u->MyAnimator()->Play("Boss Jump", 0, 0);
    w.tw.Step(1);
    ASSERT_EQ(StateOf(u), "Boss Jump");
    Core::Character::CharacterMovement* m = u->MyCharacterMovement();
    ASSERT_TRUE(m->speedInstance.Active);
    EXPECT_NEAR(m->speedInstance.velocity.x, 1.5f * c.dx, 0.1f) << "towards x " << x0 + c.dx;
    EXPECT_NEAR(m->speedInstance.velocity.z, 0, 0.1f);
    EXPECT_EQ(m->LooksLeft(), c.dx < 0);
    bool immuneThroughout = true;
    while (StateOf(u) == "Boss Jump") {
      immuneThroughout = immuneThroughout && u->IsImmune();
      w.tw.Step(1);
    }
    EXPECT_TRUE(immuneThroughout);
    EXPECT_FALSE(m->speedInstance.Active) << "the leap ends with the state";
    EXPECT_GT((u->transform()->position().x - x0) * c.dx, 1.f) << "it moved towards the roomier side";
    u->QuickKill();
    w.tw.Step(30);
  }
}

// The minion call spawns one minion per position of the boss's playstyle, from its pool, at the
// camera's x and five back in depth, while the boss stands still and immune.
TEST_F(BossArena, TheMinionCallSpawnsThePlaystylesMinions) {
  Unit* u = Boss({6, 0, 2});
  ASSERT_TRUE(u);
  ASSERT_EQ(gm->Spawner()->Enemies().size(), 1u);
  const float cameraX = gm->CameraX();
  u->MyAnimator()->Play("Spawn Minions", 0, 0);
  w.tw.Step(1);
  ASSERT_EQ(StateOf(u), "Spawn Minions");
  EXPECT_TRUE(u->IsImmune());
  EXPECT_FALSE(u->MyCharacterMovement()->CanWalk);
  auto enemies = gm->Spawner()->Enemies();
  ASSERT_EQ(enemies.size(), 3u);
  std::vector<Unit*> minions;
  for (Unit* e : enemies)
    if (e != u) minions.push_back(e);
  ASSERT_EQ(minions.size(), 2u);
  for (Unit* e : minions) EXPECT_EQ(e->GetCharacterSO(), zombie);
  std::sort(minions.begin(), minions.end(),
            [](Unit* l, Unit* r) { return l->transform()->position().x < r->transform()->position().x; });
  EXPECT_NEAR(minions[0]->transform()->position().x, cameraX - 3, 0.3f);
  EXPECT_NEAR(minions[1]->transform()->position().x, cameraX + 3, 0.3f);
  EXPECT_NEAR(minions[0]->transform()->position().z, 1, 0.3f);
}

}  // namespace
