#pragma once
// Weapons that fire pooled projectiles. Each shot spends one use (at most one per frame); the
// shot's direction is turned to the user's facing.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/combat/weapons/Weapon.h"

namespace Engine {
class GameObject;
}

namespace Core::Weapons {

class ProjectileSO;

class RangedWeapon : public Weapon {
 public:
  ENGINE_CLONEABLE(RangedWeapon)
  std::shared_ptr<ProjectileSO> projectileSO;
  Engine::Vector3 shootingDir{1, 0, 0};
  float projectieSpeed = 10;
  /// Scales the x speed only; the AI tunes it to its target's distance.
  float dynamicSpeedMultipler = 1;
  bool projectilesUseGravity = false;
  /// The shot goes through the weapon's own `Use()`.
  bool doctorThrowDynamite = false;
  bool useFixedPoolCount = false;
  int fixedPoolCount = 15;
  Engine::Vector3 projectileOffset{0, 0, 0};

  std::shared_ptr<Core::AttackConfig> UsedAttackConfig() const override;
  /// Spends a use and fires along `shootingDir`; false (nothing fired) when empty or cooling.
  bool Use() override;
  /// The weapon manager's entry: true with the projectile fired.
  virtual bool Shot(Engine::GameObject*& outProjectile);
  /// Spends a use and fires along `direction` as given; false with no projectile otherwise.
  virtual bool Shot(Engine::GameObject*& outProjectile, Engine::Vector3 direction);
  /// Fires one projectile along `dir` turned to the user's facing.
  virtual Engine::GameObject* Shot(Engine::Vector3 dir);
  /// Fires one projectile along the current `shootingDir`.
  virtual Engine::GameObject* ShotRawDirection(Engine::Vector3 dir);
  Engine::Vector3 GetProjectileOffset() const;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  /// Spends one use (interval, count, once per frame); no shot.
  bool SpendUse() { return Weapon::Use(); }
  /// `shootingDir` = `dir` turned to the user's facing.
  void Aim(Engine::Vector3 dir);
  Engine::GameObject* Launch();
  /// After a shot: a spent weapon leaves its user.
  void AfterShot();
  /// The last projectile fired by `Use()`.
  Engine::GameObject* lastShot_ = nullptr;
};

/// Fires backwards and forwards at once.
class A_111_Weapon : public RangedWeapon {
 public:
  ENGINE_CLONEABLE(A_111_Weapon)
  bool Shot(Engine::GameObject*& outProjectile) override;
  bool Shoot(Engine::GameObject*& outProjectile) { return RangedWeapon::Shot(outProjectile, shootingDir); }
};

/// Fires a fan of directions with one use.
class MultiShotWeapon : public RangedWeapon {
 public:
  ENGINE_CLONEABLE(MultiShotWeapon)
  std::vector<Engine::Vector3> multipleShootingDir;
  /// One use fires the whole fan; false when empty or cooling.
  bool Use() override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core::Weapons
