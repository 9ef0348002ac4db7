#pragma once
// Stage1 as the game plays it, one hero on the scripted keyboard: walk right putting every
// enemy down until a condition holds, place units, strike with the hero.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/ScriptedInput.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"
#include "tests/game/stage/StageFixtures.h"

namespace StageTesting {

struct Stage1Play : ::testing::Test {
  StageWorld w;
  Engine::Keyboard* keys = nullptr;
  Core::GameManager* gm = nullptr;
  Core::Stages::Stage* stage = nullptr;
  virtual const char* SceneName() const { return "Stage1"; }
  void SetUp() override {
    keys = Engine::ScriptedInput::Of(w.world()).AddKeyboard();
    ASSERT_TRUE(w.LoadStage(SceneName()));
    gm = w.world().FindObjectOfType<Core::GameManager>();
    ASSERT_TRUE(gm);
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && Hero(); }, 120));
    stage = gm->Stage();
    ASSERT_TRUE(stage);
    w.tw.Step(40);  // the spawn clip plays out
  }
  Core::Character::Unit* Hero() const { return gm->Slots()[0]->Unit(); }
  std::vector<Core::Character::Unit*> Enemies() const { return gm->Spawner()->Enemies(); }
  void Press(const char* key) { Engine::ScriptedInput::Of(w.world()).Press(keys, key); }
  void Release(const char* key) { Engine::ScriptedInput::Of(w.world()).Release(keys, key); }
  void Tap(const char* key) {
    Press(key);
    w.tw.Step(2);
    Release(key);
    w.tw.Step(2);
  }
  void KillAll() {
    for (auto* e : Enemies()) e->QuickStartDying();
  }
  static void Put(Core::Character::Unit* u, float x, float z) {
    const Engine::Vector3 p = u->transform()->position();
    u->MyCharacterMovement()->TeleportTo({x, p.y, z}, false);
  }
  /// Switches the enemy's tree off and ends its walk, so it stands where it is put.
  static bool StopThinking(Core::Character::Unit* enemy) {
    auto* mind = dynamic_cast<Core::AI::BehaviourTreeAIController*>(enemy->MyController());
    if (!mind) return false;
    mind->SetAIEnabled(false);
    mind->ResetGoTo();
    return !mind->ControllerBlocked();
  }
  /// Walks right, putting every enemy down, until `done`; the arrow is tapped again now and
  /// then, as walking into a section stops the hero.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
    Press("rightArrow");
    int frame = 0;
    const bool ok = w.tw.StepUntil(
        [&] {
          if (++frame % 30 == 0) Release("rightArrow");
          if (frame % 30 == 1) Press("rightArrow");
          if (done()) return true;
          if (!Enemies().empty() &&
              gm->Spawner()->NumberOfEnemiesAlive() == static_cast<int>(Enemies().size()))
            KillAll();
          return false;
        },
        maxFrames);
    Release("rightArrow");
    return ok;
  }
};

}  // namespace StageTesting
