#pragma once
#include "game/character/BaseCharacterStats.h"

namespace Core::Character {

/// Stats of enemies and bosses: aggression for the AI, scores for the points counter.
class EnemyCharacterStats : public BaseCharacterStats {
 public:
  bool IsDead = false;
  float aggression = 0.5f;  // 0 to 1
  int killScore = 0;
  int hitScore = 0;
  int bonusLvlScore = 0;
  float mutatorSpeed = -1;
  float mutatorSprintSpeed = -1;

  std::unique_ptr<BaseCharacterStats> Clone(IUnit* owner) const override;
  void ResetValues() override;
  void ApplyCoopDifficiltyParameters(int playerCount) override;
  using BaseCharacterStats::ApplyCoopDifficiltyParameters;
  /// Faster-enemies modifier; applied once, when the copy is made.
  void CheckMutator();
  bool IsEnemyStats() const override { return true; }
  void VisitFields(Engine::FieldVisitor& v) override;
  void Validate(const std::string& owner) override;
  /// The template as enemy stats.
  const EnemyCharacterStats& original() const;

 private:
  mutable const EnemyCharacterStats* originalStats = nullptr;
};

}  // namespace Core::Character
