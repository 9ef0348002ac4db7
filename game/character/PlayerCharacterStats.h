/*
 * Extends the base stats with co-op combo data held through a shared pointer.
 */
#pragma once
#include "game/character/BaseCharacterStats.h"

// Declared in the global namespace, hence the leading :: on the member's type below.
class ComboAttackGlobalData;

namespace Core::Character {

/// Stats of the heroes.
class PlayerCharacterStats : public BaseCharacterStats {
 public:
  /// The co-op double-attack pairings.
  std::shared_ptr<::ComboAttackGlobalData> ComboData;

  std::unique_ptr<BaseCharacterStats> Clone(IUnit* owner) const override;
  void ResetValues() override { BaseCharacterStats::ResetValues(); }
  const PlayerCharacterStats& original() const;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  // Mutable so that the const original() may set it; as a plain pointer it keeps nothing alive.
  mutable const PlayerCharacterStats* originalStats = nullptr;
};

}  // namespace Core::Character
