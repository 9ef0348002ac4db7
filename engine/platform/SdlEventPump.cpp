/*
 * Drains SDL's event queue and passes each event to the registered listeners in the order they
 * were added.
 */
#include "engine/platform/detail/SdlEventPump.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/scene/World.h"

namespace Engine {

int SdlEventPump::AddListener(Listener l) {
  listeners_.push_back({nextId_, std::move(l)});
  return nextId_++;
}

void SdlEventPump::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void SdlEventPump::Pump() {
  if (SDL_WasInit(0) == 0) return;  // nothing initialised SDL: headless without devices
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // Listeners may add or remove entries while being called, so the loop walks a copy; such
    // changes take effect from the next event.
    auto snapshot = listeners_;
    for (auto& e : snapshot) e.fn(ev);
  }
}

SdlEventPump& SdlEventPump::Of(World& world) {
  if (auto* p = world.GetSystem<SdlEventPump>()) return *p;
  return *world.AddSystem<SdlEventPump>();
}

}  // namespace Engine
