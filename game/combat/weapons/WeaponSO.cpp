/*
 * Turns weapon and projectile assets into the template objects a pool works from. A weapon asset
 * writes its use count into the template each time it is asked for, while a projectile asset
 * returns its object unchanged.
 */
#include "game/combat/weapons/WeaponSO.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterServices.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/weapons/Weapon.h"

namespace Core::Weapons {

ENGINE_REGISTER_CLASS(WeaponSO, "Core.Weapons.WeaponSO");
ENGINE_REGISTER_CLASS(ProjectileSO, "Core.Weapons.ProjectileSO");

Weapons::Weapon* WeaponSO::Weapon() {
  Engine::GameObject* go = weapon.Get();
  auto* w = go ? go->GetComponent<Weapons::Weapon>() : nullptr;
  // Changes the template itself. With Uses 3, a copy made afterwards has MaxUses 3 and fills
  // `uses` to 3 when enabled.
  if (w) w->MaxUses = Uses;
  return w;
}

Engine::GameObject* WeaponSO::PoolableGameObject() {
  // Called for its side effect, so the template has its use count before it is returned.
  Weapon();
  return weapon.Get();
}

// Without a modifier service the weapon is allowed.
bool WeaponSO::Allowed() const {
  auto* mods = Engine::ServiceRegistry::Find<Character::IModifierService>(nullptr);
  return !(mods && mods->Modifiers().NoItems);
}

void WeaponSO::VisitFields(Engine::FieldVisitor& v) {
  PoolableSO::VisitFields(v);
  v.Field("weapon", weapon);
  v.Field("Uses", Uses);
}

Engine::GameObject* ProjectileSO::PoolableGameObject() { return Projectile.Get(); }

void ProjectileSO::VisitFields(Engine::FieldVisitor& v) {
  PoolableSO::VisitFields(v);
  v.Field("Projectile", Projectile);
  v.Field("attackConfig", attackConfig);
}

}  // namespace Core::Weapons
