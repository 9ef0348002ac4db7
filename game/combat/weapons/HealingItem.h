#pragma once
// Food lying on the stage: taken with the pick-up button, it heals and disappears.
#include "game/combat/weapons/Pickup.h"

namespace Core {

class HealingItem : public Pickup {
 public:
  ENGINE_CLONEABLE(HealingItem)
  float hp = 20;
  /// Adds `hp` to the unit's health (capped by the stats' own rule), then switches off.
  void Equip(Character::Unit* unit) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
