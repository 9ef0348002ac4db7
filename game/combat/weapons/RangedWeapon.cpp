/*
 * Fires pooled projectiles in three steps: SpendUse takes one use, Launch draws an object from the
 * pool and starts it, and AfterShot unequips a weapon with no uses left. Awake sees to it that the
 * pool exists and is large enough. The steps share shootingDir, which Projectile::SetProjectile
 * reads back from the weapon during Launch, so it must be set before that call. AfterShot comes
 * last, because the projectile takes its shooter from the weapon's current user.
 */
#include "game/combat/weapons/RangedWeapon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/Projectile.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/core/pools/PoolManager.h"

namespace Core::Weapons {

ENGINE_REGISTER_CLASS(RangedWeapon, "Core.Weapons.RangedWeapon");
ENGINE_REGISTER_CLASS(A_111_Weapon, "Core.Weapons.A_111_Weapon");
ENGINE_REGISTER_CLASS(MultiShotWeapon, "Core.Weapons.MultiShotWeapon");

std::shared_ptr<Core::AttackConfig> RangedWeapon::UsedAttackConfig() const {
  return projectileSO ? projectileSO->attackConfig : nullptr;
}

Engine::Vector3 RangedWeapon::GetProjectileOffset() const {
  // x follows the direction, so the muzzle changes sides with it: offset (2, 1, 0) becomes (-2, 1,
  // 0) for a direction x of -1, and x 1.2 for 0.6.
  return {projectileOffset.x * shootingDir.x, projectileOffset.y, projectileOffset.z};
}

void RangedWeapon::Awake() {
  Weapon::Awake();
  const float len = shootingDir.magnitude();
  // A direction of almost no length becomes exactly zero, which avoids dividing by it.
  shootingDir = len < 1e-5f ? Engine::Vector3{0, 0, 0} : shootingDir * (1.f / len);
  if (!projectileSO) return;
  // Without a fixed count the pool holds about one second of fire, at least 2: an interval of 0.25
  // gives 4, an interval of 1 gives 2, and an interval of 0 gives 1000.
  const int amount = useFixedPoolCount
                         ? fixedPoolCount
                         : static_cast<int>(std::clamp(UseInterval > 0 ? 1.f / UseInterval : 1000.f, 2.f, 1000.f));
  PoolManager* pools = PoolManager::Instance();
  if (!pools) return;
  // Weapons with the same projectileSO share one pool. With an amount of 4, a pool of 8 grows by 4
  // and one of 12 is left alone.
  if (!pools->PoolExists(projectileSO.get()))
    pools->CreateItemPool(projectileSO.get(), amount, false);
  else if (pools->GetSize(projectileSO.get()) < 3 * amount)
    pools->ExpandItemPool(projectileSO.get(), amount);
}

bool RangedWeapon::Use() {
  // Cleared first, so that a refused use cannot hand out the previous projectile through Shot.
  lastShot_ = nullptr;
  if (!SpendUse()) return false;
  lastShot_ = Shot(shootingDir);
  return true;
}

bool RangedWeapon::Shot(Engine::GameObject*& outProjectile) {
  outProjectile = nullptr;
  if (doctorThrowDynamite) {
    // The weapon's own use fires the shot; the manager hears of that one, no second.
    const bool fired = Use();
    outProjectile = lastShot_;
    return fired;
  }
  if (!SpendUse()) return false;
  // The result reports the spent use; outProjectile is null if Launch had nothing to fire.
  outProjectile = Shot(shootingDir);
  return true;
}

bool RangedWeapon::Shot(Engine::GameObject*& outProjectile, Engine::Vector3 direction) {
  outProjectile = nullptr;
  if (!SpendUse()) return false;
  outProjectile = ShotRawDirection(direction);
  return true;
}

void RangedWeapon::Aim(Engine::Vector3 dir) {
  if (Character::CharacterMovement* m = CharacterMovement()) {
    // The facing alone decides the sign of x: (-0.6, 0.8, 0) becomes (0.6, 0.8, 0) when facing
    // right. A visual x of 0 counts as left, and without a movement component dir stays as given.
    const bool facesRight = m->currentVisualDirection.x > 0;
    dir.x = facesRight ? std::fabs(dir.x) : -std::fabs(dir.x);
  }
  shootingDir = dir;
}

Engine::GameObject* RangedWeapon::Shot(Engine::Vector3 dir) {
  Aim(dir);
  Engine::GameObject* p = Launch();
  AfterShot();
  return p;
}

Engine::GameObject* RangedWeapon::ShotRawDirection(Engine::Vector3) {
  Engine::GameObject* p = Launch();
  AfterShot();
  return p;
}

Engine::GameObject* RangedWeapon::Launch() {
  PoolManager* pools = projectileSO ? PoolManager::Instance() : nullptr;
  Engine::GameObject* go = pools ? pools->GetItem(projectileSO.get(), true) : nullptr;
  auto* projectile = go ? go->GetComponent<Projectile>() : nullptr;
  // Reached with null when the config, the pool manager, a pooled item or its Projectile component
  // is absent; the use is already spent by then.
  if (!projectile) return nullptr;
  projectile->SetProjectile(this);
  return go;
}

void RangedWeapon::AfterShot() {
  Character::Unit* u = user();
  if (uses > 0 || !u) return;
  if (WeaponManager* m = u->Weapons()) m->UnequipWeapon(moveType);
}

void RangedWeapon::VisitFields(Engine::FieldVisitor& v) {
  Weapon::VisitFields(v);
  v.Field("projectileSO", projectileSO);
  v.Field("shootingDir", shootingDir);
  v.Field("projectieSpeed", projectieSpeed);
  v.Field("dynamicSpeedMultipler", dynamicSpeedMultipler);
  v.Field("projectilesUseGravity", projectilesUseGravity);
  v.Field("doctorThrowDynamite", doctorThrowDynamite);
  v.Field("useFixedPoolCount", useFixedPoolCount);
  v.Field("fixedPoolCount", fixedPoolCount);
  v.Field("projectileOffset", projectileOffset);
}

// ---- A_111_Weapon ----------------------------------------------------------------------------

bool A_111_Weapon::Shot(Engine::GameObject*& outProjectile) {
  outProjectile = nullptr;
  // Both shots belong to one attack: one use fires backwards and forwards.
  if (!SpendUse()) return false;
  // The last use leaves the hands only after both shots, so both carry their shooter.
  shootingDir = {-1, 0, 0};
  // Launch reads shootingDir when called, so it is set anew before each shot. Both directions are
  // fixed and skip Aim, and only the forward projectile is handed out.
  Launch();
  shootingDir = {1, 0, 0};
  outProjectile = Launch();
  AfterShot();
  return true;
}

// ---- MultiShotWeapon -------------------------------------------------------------------------

bool MultiShotWeapon::Use() {
  lastShot_ = nullptr;
  if (!SpendUse()) return false;
  for (const Engine::Vector3& d : multipleShootingDir) {
    // Entries are not normalised here. The velocity is normalised in SetProjectile, but the offset
    // uses the raw x, so an x of 2 doubles the offset's x.
    Aim(d);
    if (Engine::GameObject* p = Launch()) lastShot_ = p;
  }
  // Only the whole fan spends the weapon, so it leaves the hands after its last shot.
  AfterShot();
  return true;
}

void MultiShotWeapon::VisitFields(Engine::FieldVisitor& v) {
  RangedWeapon::VisitFields(v);
  v.Field("multipleShootingDir", multipleShootingDir);
}

}  // namespace Core::Weapons
