/*
 * Heals whoever equips the item, then switches its object off.
 */
#include "game/combat/weapons/HealingItem.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/Unit.h"

namespace Core {

ENGINE_REGISTER_CLASS(HealingItem, "Core.HealingItem");

void HealingItem::Equip(Character::Unit* unit) {
  // Without a unit or stats nobody is healed, but the item is still used up by the switch-off
  // below.
  if (auto* stats = unit ? unit->MyStats() : nullptr) stats->SetHP(stats->hp + hp, false, false);
  gameObject()->SetActive(false);
}

void HealingItem::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("hp", hp);
}

}  // namespace Core
