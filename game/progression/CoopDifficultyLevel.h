#pragma once
// What a difficulty adds for two, three or four players in play.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"

namespace Engine {
class FieldVisitor;
}

/// Additions for one player count; every value adds to the difficulty's own.
struct CoopDifficultyLevel {
  int PlayerCount = 0;
  /// A note for designers; nothing reads it.
  std::string ParametersInfo =
      "These values add up to the difficulty values, for example difficulty DealDamageMultiplier is 0.6, we set here "
      "0.3 then overall it will be 0.9";
  float DealDamageMultiplier = 0;
  float ReceiveDamageMultiplier = 0;
  float SuperReduceHpMultiplier = 0;
  float Agression = 0;
  void VisitFields(Engine::FieldVisitor& v);
};

class CoopDifficultyLevelSO : public Engine::DataAsset {
 public:
  std::vector<CoopDifficultyLevel> CoopDifficultyLevels;
  /// The first entry for `playerCount` in list order, or none.
  const CoopDifficultyLevel* GetCurrentDifficulty(int playerCount) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};
