/*
 * Reads the aggression from a unit's enemy stats and folds it into a task field. A null
 * controller, a missing unit or other stats leave the base value untouched.
 */
#include "game/ai/AggressionTuning.h"

#include "game/ai/BehaviourTreeAIController.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/Unit.h"

namespace Core::AI {

std::optional<float> UnitAggression(const BehaviourTreeAIController* controller) {
  auto* unit = controller ? dynamic_cast<Core::Character::Unit*>(controller->Unit()) : nullptr;
  auto* stats = unit ? dynamic_cast<Core::Character::EnemyCharacterStats*>(unit->MyStats()) : nullptr;
  if (!stats) return std::nullopt;
  return stats->aggression;
}

float AggressionTuned(const BehaviourTreeAIController* controller, float base, float boost, float sign) {
  const std::optional<float> a = UnitAggression(controller);
  // With base 2, aggression 0.5, boost 1 and sign -1 the result is 1.5.
  return a ? base + sign * *a * boost : base;
}

}  // namespace Core::AI
