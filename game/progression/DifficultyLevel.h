#pragma once
// The tuning of one difficulty: damage factors both ways, the super's hit-point cost, enemy
// aggression, the score factor and the bonus-life step, with its co-op additions.
#include <memory>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "game/progression/CoopDifficultyLevel.h"
#include "game/progression/Difficulty.h"

struct DifficultyLevel {
  ::Difficulty difficulty = ::Difficulty::Medium;
  std::shared_ptr<CoopDifficultyLevelSO> coopDifficulty;
  float dealDamageMultipler = 1;
  float receiveDamageMultiplier = 1;
  float reduceHpMultiplier = 1;
  float agression = 0.5f;
  float scoreMultiplier = 1;
  float bonusLifeScoreTreshold = 0;

  ::Difficulty Difficulty() const { return difficulty; }
  const std::shared_ptr<CoopDifficultyLevelSO>& CoopDifficulty() const { return coopDifficulty; }
  float DealDamageMultipler() const { return dealDamageMultipler; }
  float ReceiveDamageMultiplier() const { return receiveDamageMultiplier; }
  float ReduceHpMultiplier() const { return reduceHpMultiplier; }
  float Agression() const { return agression; }
  float ScoreMultiplier() const { return scoreMultiplier; }
  float BonusLifeScoreTreshold() const { return bonusLifeScoreTreshold; }

  /// The co-op entry of `playerCount` in this level's table, or none (no table, no entry).
  const CoopDifficultyLevel* GetCurrentDifficulty(int playerCount) const {
    return coopDifficulty ? coopDifficulty->GetCurrentDifficulty(playerCount) : nullptr;
  }

  /// What a reader without a difficulty manager uses: the Medium level's factors (1), never
  /// zero, no co-op table and no bonus lives. The authored Medium record carries the same.
  static const DifficultyLevel& Normal();

  void VisitFields(Engine::FieldVisitor& v);
};

class DifficultyLevelSO : public Engine::DataAsset {
 public:
  /// One record per difficulty, in the order of the enum: record i serves the menu choice i.
  std::vector<::DifficultyLevel> DifficultyLevels;
  void VisitFields(Engine::FieldVisitor& v) override;
};
