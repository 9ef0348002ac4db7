/*
 * Plays the slow-motion and vibration feedback for an enemy's landed last attack once no spawned
 * enemy has predicted health left and the current section has no further group to bring in.
 */
#include "game/stage/SlowdownEffectController.h"

#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/Unit.h"
#include "game/combat/CombatServices.h"
#include "game/stage/GameManager.h"

namespace Core {

void SlowdownEffectController::TrySlowdown(const Character::BaseCharacterPlaystyleSO* enemyPlaystyle) {
  if (!enabled || !gameManager) return;
  if (onlyOnBoss && !dynamic_cast<const Character::BossCharacterPlaystyleSO*>(enemyPlaystyle)) return;
  for (Character::Unit* e : gameManager->Spawner()->Enemies()) {
    const Character::BaseCharacterStats* stats = e ? e->MyStats() : nullptr;
    // Predicted health decides, so one enemy still above zero is enough to stop the effect, while
    // an enemy without stats does not hold it back.
    if (stats && stats->PredictedHp > 0) return;
  }
  const Stages::Stage* stage = gameManager->Stage();
  if (stage && stage->NextSectionGroup()) return;
  CombatServices::PlayFeedback(FeedbackType::Slowdown, FeedbackTypeVariant::Default, nullptr, nullptr);
  CombatServices::PlayFeedback(FeedbackType::Vibrations, FeedbackTypeVariant::Default, nullptr, nullptr);
}

}  // namespace Core
