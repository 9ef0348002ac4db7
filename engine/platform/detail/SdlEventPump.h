#pragma once
// Engine-internal: the one place that drains SDL's event queue, first thing in the frame.
// The SDL window and input back-ends of this module subscribe here; nothing outside sees SDL.
#include <SDL2/SDL_events.h>

#include <functional>
#include <vector>

#include "engine/scene/WorldSystem.h"

namespace Engine {

class SdlEventPump final : public WorldSystem {
 public:
  using Listener = std::function<void(const SDL_Event&)>;
  /// Returns an id for RemoveListener.
  int AddListener(Listener l);
  void RemoveListener(int id);
  /// Drains SDL's queue into the listeners (also called by EarlyUpdate).
  void Pump();

  void EarlyUpdate(World&) override { Pump(); }
  int Order() const override { return -1000; }

  /// The pump of `world`, added on first use.
  static SdlEventPump& Of(World& world);

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace Engine
