#pragma once
// One task as a whole tree on a real zombie facing a real hero: the task is made from its
// data like any tree's, ticked by the tick manager, and acts through the zombie's controller.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/serialization/Json.h"
#include "game/character/EnemyCharacterStats.h"
#include "tests/game/ai/AIFixtures.h"

namespace AITesting {

struct TaskRig {
  using TaskStatus = Engine::BT::TaskStatus;
  AIWorld w;
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  /// Every move the zombie's controller buffered, in order.
  std::vector<MoveType> pressed;
  std::shared_ptr<Engine::BT::BehaviorTreeAsset> asset = std::make_shared<Engine::BT::BehaviorTreeAsset>();

  /// `task` is the root task's JSON; `aggression`, when given, replaces the zombie's before its
  /// tree wakes; `enemyName` puts another enemy in the zombie's place.
  explicit TaskRig(const std::string& task, Engine::Vector3 enemyAt = {0, 0, -5}, Engine::Vector3 heroAt = {3, 0, -4},
                   std::optional<float> aggression = std::nullopt, const std::string& enemyName = "Zombie") {
    hero = w.Hero(heroAt);
    enemy = w.Enemy(enemyName, enemyAt);
    if (!hero || !enemy) return;
    const size_t errors =
        Engine::Serialization::FromJson(*asset, "{\"root\": " + task + "}", "tests/Case.json");
    if (errors) asset = nullptr;
    enemy->GetComponent<Engine::BT::BehaviorTree>()->behavior = asset;
    if (aggression)
      if (auto* s = dynamic_cast<Core::Character::EnemyCharacterStats*>(enemy->MyStats())) s->aggression = *aggression;
    enemy->MyController()->OnControllerMoved.Add(Engine::Callback<const Core::Character::MoveInstance&>::Lambda(
        this, [this](const Core::Character::MoveInstance& m) { pressed.push_back(m.Type()); }));
    // The task first runs once both have spawned: the tree is made now and ticked from then on.
    Tree()->SetEnabled(false);
    w.tw.Step(2);
    w.SettleSpawn(hero);
    w.SettleSpawn(enemy);
    (void)Tree()->Load();
    w.tw.Step(4);  // a full fact update
  }
  bool Ok() const { return hero && enemy && asset && Tree() && Tree()->IsLoaded(); }
  Engine::BT::BehaviorTree* Tree() const { return enemy->GetComponent<Engine::BT::BehaviorTree>(); }
  BehaviourTreeAIController* Ctl() const { return BT(enemy); }
  Core::AI::AIInfoGatherer* Facts() const { return BT(enemy)->InfoGatherer(); }
  template <class T>
  T* Task() const {
    return dynamic_cast<T*>(Tree()->Root());
  }
  /// Waits for the next tree tick; the root's (the task's) status after it.
  TaskStatus Tick() {
    Tree()->SetEnabled(true);  // the first tick is the task's first run
    auto& m = Engine::BT::BehaviorManager::Of(w.tw.world());
    const uint64_t t0 = m.TickCount();
    w.tw.StepUntil([&] { return m.TickCount() > t0; }, 30);
    return Tree()->Status();
  }
  /// Puts a unit at `p` and lets the facts catch up.
  void Place(Unit* u, Engine::Vector3 p) {
    u->TeleportNow(p);
    w.tw.Step(4);
  }
  bool Pressed(MoveType m) const { return std::find(pressed.begin(), pressed.end(), m) != pressed.end(); }
};

}  // namespace AITesting
