#include "game/progression/PointsCounter.h"

#include <cmath>

#include "engine/scene/ServiceRegistry.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/progression/AchievementChecks.h"

namespace Core {

void PointsCounter::SetPoints(int value) {
  points = value;
  OnPointsChange.Invoke();
  // Any slot's total counts for the score achievement.
  if (auto* checks = Engine::ServiceRegistry::Find<AchievementChecks>(nullptr)) checks->OnPointsEarned(points);
}

void PointsCounter::ResetStage() {
  moves_.clear();
  SetPoints(0);
}

void PointsCounter::RestoreStage() { SetPoints(stagePoints); }

void PointsCounter::SaveStage() { stagePoints = points; }

void PointsCounter::Reset() {
  rawPoints = 0;
  SetPoints(0);
}

void PointsCounter::AddPointsRaw(int value) {
  rawPoints += value;
  SetPoints(points + value);
}

void PointsCounter::AddPointsWithAdrenaline(const Character::BaseCharacterStats& victim, float damage) {
  if (victim.NoPoints) return;
  auto* enemy = dynamic_cast<const Character::EnemyCharacterStats*>(&victim);
  if (!enemy) return;
  if (damage < 0) {
    AddPointsRaw(enemy->original().killScore);
    return;
  }
  const float hp = enemy->hp > 0 ? enemy->hp : 1;
  // Half to even, as the scoring rounds.
  AddPointsRaw(static_cast<int>(std::nearbyint(damage / hp * static_cast<float>(enemy->original().hitScore))));
}

void PointsCounter::AddMove(const Character::IAttackConfiguration& move, float dmg) { moves_[&move] += dmg; }

float PointsCounter::MoveTally(const Character::IAttackConfiguration& move) const {
  auto it = moves_.find(&move);
  return it == moves_.end() ? 0.f : it->second;
}

}  // namespace Core
