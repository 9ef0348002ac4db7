#pragma once
// A player slot's points: the running count, the snapshot taken at each stage change, the
// per-attack style tally and the level-end time and style bonuses. The adrenaline banking
// belongs to scoring; until it is built, points are given at once, and until its tuning exists
// the bonus curves have no keys, so the bonuses come to 0.
#include <unordered_map>

#include "engine/assets/AnimationCurve.h"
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
  /// What a completed level tells the counter of an occupied slot.
  struct LevelEnd {
    float time = 0;
    bool finished = false;
    float anticipatedTime = 180;
    int levelTimeBonus = 10000;
    float difficultyMultiplier = 1;
    /// The slot's hero has a selection record; its move count.
    bool hasHero = false;
    int moveCount = 30;
  };
  /// Stage time over anticipated time to a fraction of the level's time bonus.
  Engine::AnimationCurve TimeFractionToPointsMultiplier;
  /// The style ratio to style-bonus points.
  Engine::AnimationCurve StyleAverageToBonus;
  /// The time bonus, then the style bonus.
  void LevelCompleted(const LevelEnd& end);
  /// The smallest multiple of 10 not below `x`; 0 for a value that is not finite.
  static int RoundupByTen(float x);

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
