#pragma once
#include "game/character/BaseCharacterStats.h"

namespace Core::Character {

class ComboAttackGlobalData;

/// Stats of the heroes.
class PlayerCharacterStats : public BaseCharacterStats {
 public:
  /// The co-op combo pairings (owned by the data that made them).
  const ComboAttackGlobalData* ComboData = nullptr;

  std::unique_ptr<BaseCharacterStats> Clone(IUnit* owner) const override;
  void ResetValues() override { BaseCharacterStats::ResetValues(); }
  const PlayerCharacterStats& original() const;

 private:
  mutable const PlayerCharacterStats* originalStats = nullptr;
};

}  // namespace Core::Character
