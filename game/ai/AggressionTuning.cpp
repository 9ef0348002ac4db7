#include "game/ai/AggressionTuning.h"

#include "game/ai/BehaviourTreeAIController.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/Unit.h"

namespace Core::AI {

float UnitAggression(const BehaviourTreeAIController* controller) {
  auto* unit = controller ? dynamic_cast<Core::Character::Unit*>(controller->Unit()) : nullptr;
  auto* stats = unit ? dynamic_cast<Core::Character::EnemyCharacterStats*>(unit->MyStats()) : nullptr;
  return stats ? stats->aggression : -1;
}

float AggressionTuned(const BehaviourTreeAIController* controller, float base, float boost, float sign) {
  const float a = UnitAggression(controller);
  return a < 0 ? base : base + sign * a * boost;
}

}  // namespace Core::AI
