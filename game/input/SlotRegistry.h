#pragma once
// The slot list and the flags every slot shares, kept per world so that two worlds in one
// process never see each other's players.
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {
class World;
}

namespace UI {

class PlayerSelect;
class SlotManager;

class SlotRegistry final : public Engine::WorldSystem {
 public:
  /// The registry of `world`, added on first use.
  static SlotRegistry& Of(Engine::World& world);

  std::vector<Engine::Ref<SlotManager>> slots;
  bool isSorted = false;
  bool isWaiting = false;
  bool slotsBlocked = false;
  bool savingBlocked = false;
  /// Every awake player-select, in waking order; a destroyed one reads as none until dropped.
  std::vector<Engine::Ref<PlayerSelect>> allPlayerSelects;
  Engine::Ref<PlayerSelect> lastActivePlayer;
};

}  // namespace UI
