#include "engine/behaviour/BehaviorManager.h"

#include <algorithm>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/scene/World.h"

namespace Engine::BT {

BehaviorManager& BehaviorManager::Of(World& world) {
  if (auto* m = world.GetSystem<BehaviorManager>()) return *m;
  return *world.AddSystem<BehaviorManager>();
}

void BehaviorManager::Add(BehaviorTree* tree) {
  if (!tree) return;
  for (auto& r : trees_)
    if (r.Get() == tree) return;
  trees_.emplace_back(tree);
}

void BehaviorManager::Remove(BehaviorTree* tree) {
  std::erase_if(trees_, [&](const Ref<BehaviorTree>& r) { return r.Get() == tree || !r.Get(); });
}

void BehaviorManager::Tick() {
  ++tick_;
  // A tree made or destroyed by a task waits for the next tick; the list is not walked while it changes.
  const std::vector<Ref<BehaviorTree>> trees = trees_;
  for (const auto& r : trees)
    if (BehaviorTree* t = r.Get()) t->Tick(tick_);
  std::erase_if(trees_, [](const Ref<BehaviorTree>& r) { return !r.Get(); });
}

}  // namespace Engine::BT
