#pragma once
// One anti-overlap pass: positions are copied on the main thread, the pushes are computed on a
// worker of the world's job system, and the result is applied back on the main thread to the
// enemies that may still be pushed. A guard keeps one pass of a kind in flight per world.
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"

namespace Engine {
class Component;
}
namespace Core::Character {
class Unit;
}

namespace Core::AI {

/// Class-wide state of one kind of pass (kept per world, so two worlds never share it).
struct AntiOverlapGuard {
  bool calculating = false;
  float lastInvokeTime = 0;
};

using PushFunction = std::function<std::vector<Engine::Vector3>(const std::vector<Engine::Vector3>& enemies,
                                                                const std::vector<Engine::Vector3>& players,
                                                                float deltaTime)>;
using MovablePredicate = bool (*)(Core::Character::Unit& unit);

/// Starts a pass near `near` (whose world's roster and job system are used) unless `guard` says
/// one is in flight. `withPlayers` copies the player list too. The guard is cleared however the
/// pass ends: applied, failed on the worker (nobody moves) or with nothing to push.
void StartAntiOverlapPass(const Engine::Component& near, AntiOverlapGuard& guard, bool withPlayers,
                          PushFunction pushes, MovablePredicate movable);

}  // namespace Core::AI
