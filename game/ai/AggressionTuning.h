#pragma once
// Task fields tuned by a unit's aggression: effective = base + sign x aggression x boost when
// the unit has enemy stats, else the base. Computed once, when the tree wakes.
#include <optional>

namespace Core::Character {
class Unit;
}

namespace Core::AI {

class BehaviourTreeAIController;

/// The aggression of the controller's unit, or none when it has no enemy stats.
std::optional<float> UnitAggression(const BehaviourTreeAIController* controller);
float AggressionTuned(const BehaviourTreeAIController* controller, float base, float boost, float sign = 1);

}  // namespace Core::AI
