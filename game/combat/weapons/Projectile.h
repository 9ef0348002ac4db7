#pragma once
// Pooled shots of ranged weapons: a body with its own hitbox that carries the shooter as its
// unit. Each launch is a new flight; timers and callbacks of an earlier flight do nothing.
#include <cstdint>
#include <memory>

#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class Animator;
class Rigidbody;
}  // namespace Engine

namespace Core {
class AttackDealer;
class EffectSO;
}  // namespace Core

namespace Core::Weapons {

class RangedWeapon;

class Projectile : public Engine::Component {
 public:
  ENGINE_CLONEABLE(Projectile)
  float gMultiplier = 2;
  bool useGravity = false;
  float spawnTime = 0;
  Engine::Ref<Engine::GameObject> visual;
  Engine::Ref<Engine::GameObject> shadowVisual;
  bool useXFlipRotation = false;
  bool useDestroyDelay = false;
  float timeToDestroy = 10;

  Engine::Rigidbody* Rigidbody() const;
  Core::AttackDealer* attackDealer() const;
  /// Launches this (inactive, pooled) projectile for `weapon`'s shot.
  virtual void SetProjectile(RangedWeapon* weapon);
  /// Counts the launches: a timer started in one flight checks it is still that flight.
  uint32_t flight() const { return flight_; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Engine::Collider* other) override;
  void SwitchOff();
  void SwitchOffWithVisuals();
  /// Switches off `delay` seconds from now, unless a new flight began meanwhile.
  Engine::Routine SwitchOffLater(float delay, uint32_t flight);
  /// The touched collider's parent is on the shooter's own unit layer.
  bool OnOwnersLayer(Engine::Collider* other) const;

  Engine::Ref<Engine::Rigidbody> rigidbody_;
  Engine::Ref<Core::AttackDealer> attackDealer_;
  uint32_t flight_ = 0;
};

/// Turns back at the camera's edge, once, and vanishes when it has flown past its start.
class Boomerang : public Projectile {
 public:
  ENGINE_CLONEABLE(Boomerang)
  bool isReturning = false;
  Engine::Vector3 spawnPos;

 protected:
  void OnEnable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Engine::Collider*) override {}
};

/// Flies out to its range, turns back, and vanishes past its start plus `extension`.
class BoomerangProjectile : public Projectile {
 public:
  ENGINE_CLONEABLE(BoomerangProjectile)
  float boomerangRange = 10;
  float extension = 0;
  void SetProjectile(RangedWeapon* weapon) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void OnTriggerEnter(Engine::Collider*) override {}

 private:
  Engine::Routine Flight(Engine::Vector3 start, Engine::Vector3 launchVelocity);
};

/// Bounces once off what it touches, at 70 % speed, and vanishes below the ground.
class BounceProjectile : public Projectile {
 public:
  ENGINE_CLONEABLE(BounceProjectile)
  bool bounced = false;
  SceneEvent onBounce;
  Engine::Ref<Engine::Animator> animator;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(Engine::Collider* other) override;
};

/// Flies harmless, spinning, and explodes once on the first frame below the ground, when its
/// explosion effect is loaded.
class Dynamite : public Projectile {
 public:
  ENGINE_CLONEABLE(Dynamite)
  Engine::AssetReference addressableEffect;
  bool notYetActivated = true;
  void SetProjectile(RangedWeapon* weapon) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Update() override;
  void OnTriggerEnter(Engine::Collider*) override {}

 private:
  void Explode(uint32_t flight);
  Engine::Routine SwitchOffAfterBlast(uint32_t flight);
  Engine::AssetHandle<Core::EffectSO> effect_;
  bool requested_ = false;
};

}  // namespace Core::Weapons
