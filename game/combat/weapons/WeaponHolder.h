#pragma once
// A character's weapon attach points, one per weapon kind, turning with the facing of the
// character's sprite.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/WeaponViews.h"
#include "game/combat/weapons/WeaponType.h"

namespace Engine {
class SpriteRenderer;
}

namespace Core::Weapons {

/// An attach point for weapons of one kind.
class WeaponTransform : public Engine::Component {
 public:
  ENGINE_CLONEABLE(WeaponTransform)
  Weapons::WeaponType weaponType = Weapons::WeaponType::None;
  Weapons::WeaponType WeaponType() const { return weaponType; }
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core::Weapons

namespace Core {

class WeaponHolder : public Engine::Component, public Character::IWeaponHolder {
 public:
  ENGINE_CLONEABLE(WeaponHolder)
  Engine::Ref<Engine::SpriteRenderer> renderer;
  std::vector<Engine::Ref<Weapons::WeaponTransform>> weaponTransforms;
  float oldDirX = 1;

  /// The first attach point of `weaponType`, or none.
  Engine::Transform* GetTransform(Weapons::WeaponType weaponType) const;
  Engine::Transform* GetTransform(int weaponType) const override {
    return GetTransform(static_cast<Weapons::WeaponType>(weaponType));
  }
  void Flip(float dirX);
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override { Flip(1); }
  void Update() override;
};

}  // namespace Core
