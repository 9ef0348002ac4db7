/*
 * Supplies the pooled object of a stage item and decides whether the pool may hand it out under
 * the current modifiers.
 */
#include "game/combat/weapons/ItemSO.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterServices.h"

namespace Core {

ENGINE_REGISTER_CLASS(ItemSO, "Core.ItemSO");

Engine::GameObject* ItemSO::PoolableGameObject() { return obj.Get(); }

bool ItemSO::Allowed() const {
  if (allowOnNoItems) return true;
  // If no modifier service is registered, the item is allowed; only an active NoItems refuses it.
  auto* mods = Engine::ServiceRegistry::Find<Character::IModifierService>(nullptr);
  return !(mods && mods->Modifiers().NoItems);
}

void ItemSO::VisitFields(Engine::FieldVisitor& v) {
  PoolableSO::VisitFields(v);
  v.Field("obj", obj);
  v.Field("allowOnNoItems", allowOnNoItems);
}

}  // namespace Core
