#pragma once
// The sound and effect modules the attack and hit states look for: an attack with its own start
// or hit sound replaces the table's sound of its attack type, and the hurricane hit spawns the
// effect of an attack's generic effect module at each turn.
#include "game/combat/AttackConfigModule.h"

namespace Core::Attacks {

/// Plays the module's own sound at the attack's start, for the attacker.
class SoundOnStart : public AttackConfigModule, public IOnAttackStart {
 public:
  void OnAttackStart(ICombatUnit* attacker) override;
};

/// Plays the module's own sound when the attack lands, for the attacker.
class SoundOnHit : public AttackConfigModule, public IOnAttackHit {
 public:
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
};

/// An effect that no hook spawns; states look it up and spawn it themselves.
class EffectSpawnGeneric : public AttackConfigModule {
 public:
  bool AllowMultipleComponnents() const override { return true; }
};

}  // namespace Core::Attacks
