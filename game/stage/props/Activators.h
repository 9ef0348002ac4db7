/*
 * Declares three ways to set off a prop, all built on InteractiveActivators. The proximity and
 * damage variants share the OnTrigger entry point and tell their contacts apart by whether an
 * AttackDealer comes with them. The button variant is driven from outside through the
 * IPickupOnButton interface instead. Each keeps scene-set values next to the runtime state that
 * its Reset works from.
 */
#pragma once
// The activators of interactive props: a unit standing on the prop pressing the pick-up button,
// a unit walking into its trigger, enough damage from hits.
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/routines/Routine.h"
#include "game/combat/weapons/IPickupOnButton.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/stage/props/InteractiveBehaviour.h"

namespace Core {

class EffectSO;

// The pick-up interface is answered by the component itself: it can be picked up while it is
// active, and PickupComponent returns this same object.
class ButtonActivator : public InteractiveActivators, public IPickupOnButton {
 public:
  ENGINE_CLONEABLE(ButtonActivator)
  ButtonActivator() = default;
  ButtonActivator(const ButtonActivator& o);

  bool activate = false, destroy = false, deactive = false, useOnPlayer = true, useOnEnemy = false;
  SceneEvent SwapOnPickup;

  void Reset(bool hard) override;
  // IPickupOnButton
  void Equip(Character::Unit* unit) override;
  bool CanPickup() override { return Active(); }
  // Both events are handed out by reference, so subscribers attach to the activator's own members
  // and not to copies.
  PickupEvent& ActionOnDisable() override { return actionOnDisable_; }
  PickupEvent& ActionOnEquip() override { return actionOnEquip_; }
  Engine::Component* PickupComponent() override { return this; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  // Awake values in the order activate, destroy, deactive, useOnPlayer, useOnEnemy. Awake and
  // Reset both rely on these positions, so a new flag needs a larger array and a change in both.
  bool saved_[5] = {};
  PickupEvent actionOnDisable_, actionOnEquip_;
};

class ProximityActivator : public InteractiveActivators {
 public:
  ENGINE_CLONEABLE(ProximityActivator)
  bool activateOnCollision = false, destroyOnCollision = false, deactiveOnCollision = false, useOnPlayer = true,
       useOnEnemy = false, useVFXEffect = false;
  std::shared_ptr<EffectSO> VFXOnTrigger;
  Engine::AssetReference addressableEffect;
  Engine::Ref<Engine::Collider> triggerCollider;

  void OnTrigger(Engine::Collider* other, AttackDealer* dealer) override;
  void DestroyTriggerCollider();
  void Reset(bool hard) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;

 private:
  void SpawnEffect();
  bool saved_[5] = {};
  // Taken from useVFXEffect in Awake; this copy is what decides whether a contact spawns the
  // effect.
  bool vfxAtWake_ = false;
  Engine::AssetHandle<EffectSO> effect_;
  // Set once the load has been asked for, so repeated contacts share effect_ and do not start
  // another load.
  bool effectRequested_ = false;
};

class Destroyable : public InteractiveActivators {
 public:
  ENGINE_CLONEABLE(Destroyable)
  float maxHp = 1;
  // Remaining health, lowered by Apply and refilled to maxHp by a hard reset only. The two are
  // separate scene values, so a prop may start out damaged.
  float hp = 1;

  void OnTrigger(Engine::Collider* other, AttackDealer* dealer) override;
  void Reset(bool hard) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  void Apply(float damage, Engine::Ref<AttackDealer> dealer);
  Engine::Routine ApplyAfter(float damage, float delay, Engine::Ref<AttackDealer> dealer);
};

}  // namespace Core
