#pragma once
// The pushes that keep enemies from standing inside each other. Pure functions on copied
// positions: the worker of an anti-overlap pass runs them and touches nothing else.
#include <vector>

#include "engine/math/Vector3.h"

namespace Core::AI {

/// The behaviour-tree controllers' pass: pairs within 1 unit push apart in x and z, each push
/// at most 5 dt long; an enemy within 0.25 of a player in x and z is nudged off the player's
/// depth by at most dt. Returns one push per enemy.
std::vector<Engine::Vector3> TreeAntiOverlapPushes(const std::vector<Engine::Vector3>& pos,
                                                   const std::vector<Engine::Vector3>& posP, float deltaTime);

/// The action-list controllers' pass: pairs within 1 unit push apart in x and z, each push at
/// most dt long. Returns one push per enemy.
std::vector<Engine::Vector3> ListAntiOverlapPushes(const std::vector<Engine::Vector3>& pos, float deltaTime);

}  // namespace Core::AI
