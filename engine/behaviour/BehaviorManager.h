#pragma once
// The world's behaviour trees, advanced together: each Tick advances every enabled tree by one
// tick, in the order the trees woke. Nothing ticks by itself; the game calls Tick.
#include <cstdint>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {
class World;
}

namespace Engine::BT {

class BehaviorTree;

class BehaviorManager : public WorldSystem {
 public:
  static BehaviorManager& Of(World& world);
  void Add(BehaviorTree* tree);
  void Remove(BehaviorTree* tree);
  void Tick();
  uint64_t TickCount() const { return tick_; }
  size_t TreeCount() const { return trees_.size(); }

 private:
  std::vector<Ref<BehaviorTree>> trees_;
  uint64_t tick_ = 0;
};

}  // namespace Engine::BT
