#pragma once
// A player slot's points: the running count, the snapshot taken at each stage change, and the
// per-attack style tally. The adrenaline banking and the level-end bonuses belong to scoring;
// until it is built, points are given at once and a completed level adds nothing.
#include <unordered_map>

#include "engine/core/Multicast.h"
#include "game/character/IAttack.h"

namespace Core {

class PointsCounter : public Character::IPointsCounter {
 public:
  int points = 0;
  int stagePoints = 0;
  int rawPoints = 0;
  /// Raised on every change of points.
  Engine::Multicast<> OnPointsChange;

  /// Points 0, style tally cleared.
  void ResetStage();
  /// Points back to the stage snapshot.
  void RestoreStage();
  /// The stage snapshot takes the points.
  void SaveStage();
  /// Points and raw points 0.
  void Reset();
  void AddPointsRaw(int value);
  void LevelCompleted() {}

  /// A hit (damage > 0) or a kill (damage < 0) on an enemy, credited to this slot.
  void AddPointsWithAdrenaline(const Character::BaseCharacterStats& victim, float damage) override;
  void AddMove(const Character::IAttackConfiguration& move, float dmg) override;
  /// The style tally of one configuration.
  float MoveTally(const Character::IAttackConfiguration& move) const;

 private:
  void SetPoints(int value);
  std::unordered_map<const Character::IAttackConfiguration*, float> moves_;
};

}  // namespace Core
