#pragma once
// A unit's critical roll: when a hit window opens, a player's hitbox may turn critical. Each
// unit rolls on its own generator, seeded from the world's stream when it wakes, so a seeded
// run repeats its criticals.
#include "engine/core/Random.h"
#include "engine/scene/Component.h"

namespace Core {

class AttackDealer;

class RandomCritical : public Engine::Component {
 public:
  ENGINE_CLONEABLE(RandomCritical)
  Engine::Rng random;
  /// Percent.
  int criticalChance = 1;
  bool canRandomCrit = true;
  /// The unit's criticals are on only when set.
  bool enableSmashCrushEffect = false;

  /// Rolls 1..10000; at or under criticalChance x 100 the hitbox turns critical (never cleared here).
  void CriticalRandomizer(AttackDealer* attacker);
  /// No more rolls, and the hitbox is no longer critical.
  void DisableCritical(AttackDealer* attacker);
  void SetAlwaysCrit(bool isCrit) { criticalChance = isCrit ? 100 : 1; }

  void Awake() override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
