#pragma once
// An item lying on the ground that a character standing on it takes with a button. Weapons and
// the healing items derive from it.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/combat/weapons/IItem.h"
#include "game/combat/weapons/IPickupOnButton.h"

namespace Engine {
class Material;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class Pickup : public Engine::Component, public IItem, public IPickupOnButton {
 public:
  ENGINE_CLONEABLE(Pickup)
  Pickup() = default;
  /// Copies the fields, never the listeners of the original's events.
  Pickup(const Pickup& o) : Engine::Component(o) {}

  // IItem: "_Strenght" and "_Frequency" of the item's material; nothing without one.
  void SetEffectStrenght(float value) override;
  void SetEffectFrequency(float value) override;
  ItemEvent& onPickUp() override { return onPickUp_; }
  ItemEvent& onDrop() override { return onDrop_; }
  ItemEvent& onDestroy() override { return onDestroy_; }
  /// Registers with the stage's item manager, when there is one.
  void SubscribeToItemManagerOnEneble() override;

  // IPickupOnButton
  PickupEvent& ActionOnDisable() override { return actionOnDisable_; }
  PickupEvent& ActionOnEquip() override { return actionOnEquip_; }
  Engine::Component* PickupComponent() override { return this; }
  /// Raises `onPickUp`, then `ActionOnEquip`.
  void Equip(Character::Unit* unit) override;
  /// Raises `onDrop`.
  virtual void Unequip();
  bool CanPickup() override { return true; }

  /// The material of the first sprite renderer among the item's children, when it woke.
  Engine::Material* mat() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::SpriteRenderer> matRenderer_;
  ItemEvent onPickUp_, onDrop_, onDestroy_;
  PickupEvent actionOnDisable_, actionOnEquip_;
};

}  // namespace Core
