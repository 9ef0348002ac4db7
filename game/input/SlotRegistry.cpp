/*
 * Looks up the world's shared slot state as a world system and creates it when the lookup finds
 * none.
 */
#include "game/input/SlotRegistry.h"

#include "engine/scene/World.h"

namespace UI {

SlotRegistry& SlotRegistry::Of(Engine::World& world) {
  if (auto* r = world.GetSystem<SlotRegistry>()) return *r;
  return *world.AddSystem<SlotRegistry>();
}

}  // namespace UI
