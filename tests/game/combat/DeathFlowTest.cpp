// Deaths through the stage's own game manager and the players' real slots on Stage1: a player
// who loses the last life while another player waits to spawn is no game over, the last one
// is; a life is taken a second after the death even when the unit's children are switched off;
// a killed enemy credits its killer's slot, leaves the spawner's books and goes back to its pool
// thinking again.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/core/Log.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

struct StageDeaths : InputRun {
  Engine::Gamepad* first = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    first = scripted().AddGamepad("Pad 1");
    tw.Step(1);
    LoadStage("Stage1");
    ASSERT_EQ(State(0), SelectState::Spawn);
  }
  Core::PlayerSlot& Record(int i) { return *Slot(i)->Card().Slot; }
  /// Slot `i`'s hero dies with its last life; true once the death reached the slot.
  bool KillLastLife(int i) {
    Record(i).SetLives(1);
    Record(i).Unit()->QuickKill();
    return tw.StepUntil([&] { return Record(i).Lives() == 0; }, 300);
  }
  static bool GameOver() { return Engine::Testing::TestWorld::LogContains("GameManager: game over"); }
};

}  // namespace

TEST_F(StageDeaths, NoGameOverWhileAPlayerWaitsToSpawn) {
  auto* second = scripted().AddGamepad("Pad 2");
  tw.Step(1);
  Tap(second, "start");
  Tap(second, "buttonSouth");
  ASSERT_EQ(State(1), SelectState::WaitingForSpawn);
  Engine::Log::Clear();
  ASSERT_TRUE(KillLastLife(0));
  tw.StepSeconds(2);
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_FALSE(GameOver()) << "the waiting player comes in at the section's end";
  EXPECT_EQ(State(1), SelectState::WaitingForSpawn);

  world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
  tw.Step(2);
  ASSERT_EQ(State(1), SelectState::Spawn);
  ASSERT_TRUE(Record(1).Unit());
  ASSERT_TRUE(KillLastLife(1));
  EXPECT_TRUE(tw.StepUntil([] { return GameOver(); }, 60)) << "nobody is left to play";
  tw.StepSeconds(2);
  EXPECT_EQ(Engine::Log::Count("GameManager: game over"), 1u) << "raised once";
}

TEST_F(StageDeaths, TheLifeIsTakenASecondLaterEvenWhenTheHandlersObjectIsSwitchedOff) {
  Record(0).SetLives(2);
  Core::Character::Unit* hero = Record(0).Unit();
  auto* handler = dynamic_cast<Core::DyingHandler*>(hero->MyDyingHandler());
  ASSERT_TRUE(handler);
  ASSERT_NE(handler->gameObject(), hero->gameObject()) << "the handler sits on its own child";
  hero->QuickKill();
  tw.StepSeconds(0.5);
  EXPECT_EQ(Record(0).Lives(), 2) << "not before the second is out";
  handler->gameObject()->SetActive(false);
  tw.StepSeconds(1);
  EXPECT_EQ(Record(0).Lives(), 1);
  EXPECT_FALSE(GameOver());
}

TEST_F(StageDeaths, AKilledEnemyCreditsItsKillerAndGoesBackToItsPoolThinkingAgain) {
  auto& db = Engine::AssetDatabase::Of(world());
  auto* gm = world().FindObjectOfType<Core::GameManager>();
  ASSERT_TRUE(gm);
  Core::Character::Unit* hero = Record(0).Unit();
  const Engine::Vector3 p = hero->transform()->position();
  hero->MyCharacterMovement()->ForceFlipToRight();
  Core::Character::Unit* zombie = gm->Spawner()->SpawnEnemy(
      db.Load<Core::Character::CharacterSO>("characters/enemies/Zombie/Zombie.json"), {p.x + 0.8f, 0, p.z},
      Core::Character::SpawnVariants::Instant);
  ASSERT_TRUE(zombie);
  ASSERT_TRUE(tw.StepUntil([&] { return !zombie->IsImmune(); }, 120));
  auto* ai = dynamic_cast<Core::AI::BehaviourTreeAIController*>(zombie->MyController());
  ASSERT_TRUE(ai);
  ai->SetAIEnabled(false);  // held still, as a set piece holds its enemies
  const int points = Record(0).PointsAmount();
  zombie->MyStats()->SetHP(1, true, false);
  auto* dealer = hero->MyCombat()->MyAttackDealer();
  dealer->SetAttackConfig(db.Load<Core::AttackConfig>("attacks/Vava_Combo1.json"));
  dealer->EnableAttackCollider(0.05f);
  ASSERT_TRUE(tw.StepUntil([&] { return zombie->IsDead; }, 30));
  EXPECT_GT(Record(0).PointsAmount(), points) << "the kill is the hero's slot's";
  const auto enemies = gm->Spawner()->Enemies();
  EXPECT_EQ(std::count(enemies.begin(), enemies.end(), zombie), 0);
  ASSERT_TRUE(tw.StepUntil([&] { return !zombie->gameObject()->activeSelf(); }, 600)) << "back to its pool";
  auto* tree = zombie->GetComponent<Engine::BT::BehaviorTree>();
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->IsEnabled()) << "it thinks again when it comes back";
}
