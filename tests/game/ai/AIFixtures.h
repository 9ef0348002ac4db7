#pragma once
// A stage slice for the enemy AI: the test stage's bounds (view x -8 to 8, depth band -10 to 0)
// and cast standing in for the spawner and the navigation, a tick manager, real characters
// from their templates and the trees they name.
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/behaviour/BehaviorTree.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/CustomBehaviourManager.h"
#include "game/character/TestStage.h"
#include "tests/game/character/UnitFixtures.h"

namespace AITesting {

using namespace CharacterTesting;
using Core::AI::BehaviourTreeAIController;

inline BehaviourTreeAIController* BT(Unit* u) {
  return u ? dynamic_cast<BehaviourTreeAIController*>(u->MyController()) : nullptr;
}
inline float FlatDistance(Unit* a, Unit* b) {
  const auto d = a->transform()->position() - b->transform()->position();
  return std::hypot(d.x, d.z);
}

struct AIWorld : UnitWorld {
  TestStageCast& cast = Provide<TestStageCast>("Cast");
  StageBounds& bounds = Provide<StageBounds>("Bounds");
  Core::AI::CustomBehaviourManager& ticks = Provide<Core::AI::CustomBehaviourManager>("AI");

  /// An enemy from its game template (its own tree), or from a template file under assets/.
  Unit* Enemy(const std::string& name, Engine::Vector3 at) {
    auto t = name.find('/') == std::string::npos
                 ? Template(name)
                 : Engine::AssetDatabase::Of(tw.world()).Load<Core::Character::CharacterTemplate>(name);
    Unit* u = t ? t->Instantiate(tw.world(), at, 2) : nullptr;
    if (u) {
      cast.enemies.emplace_back(u);
      game.Roster(2).Add(u);  // the spawner's team table: allies find each other through it
    }
    return u;
  }
  Unit* Hero(Engine::Vector3 at) {
    Unit* u = Spawn("Vava", at, 1, 0);
    cast.players.emplace_back(u);
    game.Roster(1).Add(u);
    return u;
  }
  /// Steps until the enemy's tree is made and its unit is past its spawn.
  void Ready(Unit* u) {
    SettleSpawn(u);
    tw.StepUntil([&] { return BT(u) && BT(u)->behaviorTree.Get() && BT(u)->behaviorTree->IsLoaded(); }, 60);
  }
};

}  // namespace AITesting
