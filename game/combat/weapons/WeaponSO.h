#pragma once
// Pool keys of weapons and projectiles.
#include <memory>

#include "engine/scene/Ref.h"
#include "game/core/pools/IPoolable.h"

namespace Core {
class AttackConfig;
}

namespace Core::Weapons {

class Weapon;

class WeaponSO : public Core::PoolableSO {
 public:
  Engine::Ref<Engine::GameObject> weapon;
  int Uses = 10;

  /// The template's weapon, its maximum uses set from `Uses` first.
  Weapons::Weapon* Weapon();
  Engine::GameObject* PoolableGameObject() override;
  /// Refused while the no-items game modifier is on.
  bool Allowed() const override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class ProjectileSO : public Core::PoolableSO {
 public:
  Engine::Ref<Engine::GameObject> Projectile;
  std::shared_ptr<Core::AttackConfig> attackConfig;

  Engine::GameObject* PoolableGameObject() override;
  bool Allowed() const override { return true; }
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core::Weapons
