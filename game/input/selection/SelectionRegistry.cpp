/*
 * Gives each world one selection registry, adding it on the first request.
 */
#include "game/input/selection/SelectionRegistry.h"

#include "engine/scene/World.h"

namespace UI {

SelectionRegistry& SelectionRegistry::Of(Engine::World& world) {
  if (auto* r = world.GetSystem<SelectionRegistry>()) return *r;
  return *world.AddSystem<SelectionRegistry>();
}

}  // namespace UI
