/*
 * Keeps one slot's score. Hits, kills, stage resets and level bonuses end in SetPoints, which
 * stores the value, raises the change event and hands the new total to the achievement checks.
 * Damage per move gathers in moves_ until ResetStage, and LevelCompleted turns it into the style
 * bonus.
 */
#include "game/progression/PointsCounter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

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
  // The tally is emptied before the change event goes out, so a listener that reads MoveTally gets
  // 0.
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
  // A hit earns its share of hitScore: 25 damage on 100 hp with a hitScore of 50 is 12.5, which
  // rounds to 12. An hp of 0 or less divides by 1.
  const float hp = enemy->hp > 0 ? enemy->hp : 1;
  // Half to even, as the scoring rounds.
  AddPointsRaw(static_cast<int>(std::nearbyint(damage / hp * static_cast<float>(enemy->original().hitScore))));
}

int PointsCounter::RoundupByTen(float x) {
  if (!std::isfinite(x)) return 0;
  // 41 gives 4.1, then 5, then 50; 40 stays 40.
  return static_cast<int>(std::ceil(x / 10.f)) * 10;
}

void PointsCounter::LevelCompleted(const LevelEnd& end) {
  if (!end.finished) Engine::Log::Error("Points counter LevelCompleted before actual finish ({})", end.time);
  const float fraction = end.anticipatedTime > 0 ? end.time / end.anticipatedTime : 0.f;
  const int timeBonus = RoundupByTen(TimeFractionToPointsMultiplier.Evaluate(fraction) *
                                     static_cast<float>(end.levelTimeBonus) * end.difficultyMultiplier);
  // Paid before the hero check, so a slot without a hero gets the time bonus but no style bonus.
  SetPoints(points + timeBonus);
  if (!end.hasHero) {
    Engine::Log::Error("Count points on empty slot!");
    return;
  }
  // Moves worth 30 and 10 with a moveCount of 4 average 40 / 4 = 10, a ratio of 10 / 30 or about
  // 0.33.
  float sum = 0, max = 0;
  for (const auto& [move, value] : moves_) {
    sum += value;
    max = std::max(max, value);
  }
  // Every move used alike gives 1, one move alone 1 / moveCount; nothing used gives no bonus.
  const float ratio = max > 0 && end.moveCount > 0 ? (sum / static_cast<float>(end.moveCount)) / max : 0.f;
  const int styleBonus = max > 0 ? RoundupByTen(StyleAverageToBonus.Evaluate(ratio) * end.difficultyMultiplier) : 0;
  SetPoints(points + styleBonus);
  Engine::Log::Info("Style: sum {}, max {}, avg {}, bonus {}", sum, max, ratio, styleBonus);
}

void PointsCounter::AddMove(const Character::IAttackConfiguration& move, float dmg) { moves_[&move] += dmg; }

float PointsCounter::MoveTally(const Character::IAttackConfiguration& move) const {
  auto it = moves_.find(&move);
  return it == moves_.end() ? 0.f : it->second;
}

}  // namespace Core
