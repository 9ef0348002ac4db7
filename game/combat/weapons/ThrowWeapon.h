#pragma once
// Weapons that leave the hand when used: they fly straight along x with their own hitbox,
// carrying the thrower as their unit. A case falls to the ground after its flight and blinks out.
#include <memory>

#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "game/combat/weapons/Weapon.h"

namespace Engine {
class Collider;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Core {
class AttackDealer;
}

namespace Core::Weapons {

class ThrowWeapon : public Weapon {
 public:
  ENGINE_CLONEABLE(ThrowWeapon)
  enum class DestroyMode { OnAnythingHit = 0, OnBackgroundHit = 1, DoNotDestoy = 2 };

  Engine::Ref<Core::AttackDealer> attackDealer;
  Engine::Ref<Engine::Collider> coll;
  /// Flight speed along x, units per second; its sign is set from the thrower's facing.
  float velocity = 10;
  float rotateVelocity = 0;
  DestroyMode destroyOnHit = DestroyMode::OnAnythingHit;

  bool used = false;
  bool crashed = false;

  std::shared_ptr<Core::AttackConfig> UsedAttackConfig() const override;
  bool Use() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnTriggerEnter(Engine::Collider* other) override;
  void EnablePickupTrigger() override;
  /// The unit whose hitbox the flight carries, or none.
  Engine::Component* ThrowerComponent() const;
  /// Hitbox on, leaves the hand, at throwing height; false without a thrower.
  void PrepareThrow();
  Engine::Routine Throw(float maxTime);
  Engine::Routine ThrowAndSwitchOff();
  /// The direction of the flight, taken from the thrower when it leaves the hand.
  float flightSign_ = 1;
};

class Case : public ThrowWeapon {
 public:
  ENGINE_CLONEABLE(Case)
  std::shared_ptr<Engine::Sprite> inHandSprite;
  std::shared_ptr<Engine::Sprite> ontheGroundSprite;
  Engine::Ref<Engine::SpriteRenderer> renderer;
  float fadetime = 1;

  void Equip(Character::Unit* unit) override;
  bool Use() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  /// A case back from its pool shows again, lying as it was authored.
  void OnEnable() override;

 private:
  Engine::Routine CaseFlight();
  Engine::Routine DisappearingBlink();
};

ENGINE_ENUM_NAMES(ThrowWeapon::DestroyMode, {"OnAnythingHit", 0}, {"OnBackgroundHit", 1}, {"DoNotDestoy", 2})

}  // namespace Core::Weapons
