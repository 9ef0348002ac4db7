/*
 * The common base of pick-ups: it passes equip, drop and switch-off on to listeners as events, and
 * lets the item manager drive two material values. Each enabling subscribes it to the manager
 * again.
 */
#include "game/combat/weapons/Pickup.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"

namespace Core {

ENGINE_REGISTER_CLASS(Pickup, "Core.Pickup");

Engine::Material* Pickup::mat() const {
  auto* r = matRenderer_.Get();
  // Without a sprite renderer there is no material, and both effect setters do nothing.
  return r ? r->material() : nullptr;
}

void Pickup::SetEffectStrenght(float value) {
  if (auto* m = mat()) m->SetFloat("_Strenght", value);
}
void Pickup::SetEffectFrequency(float value) {
  if (auto* m = mat()) m->SetFloat("_Frequency", value);
}

void Pickup::SubscribeToItemManagerOnEneble() {
  if (auto* items = Engine::ServiceRegistry::Find<IItemManagerService>(this)) items->Subscribe(this);
}

void Pickup::Equip(Character::Unit*) {
  onPickUp_.Invoke(this);
  actionOnEquip_.Invoke(this);
}

void Pickup::Unequip() { onDrop_.Invoke(this); }

void Pickup::Awake() { matRenderer_ = GetComponentInChildren<Engine::SpriteRenderer>(true); }

void Pickup::OnEnable() { SubscribeToItemManagerOnEneble(); }

void Pickup::OnDisable() {
  actionOnDisable_.Invoke(this);
  // Listeners to onDestroy also hear a mere switch-off, and can hear a second call when the object
  // is destroyed.
  onDestroy_.Invoke(this);
}

void Pickup::OnDestroy() { onDestroy_.Invoke(this); }

}  // namespace Core
