#pragma once
// Equips a list of weapons on the unit of its object when the scene asks it to.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Core::Weapons {

class Weapon;

class WeaponEquiper : public Engine::Component {
 public:
  ENGINE_CLONEABLE(WeaponEquiper)
  std::vector<Engine::Ref<Weapon>> weapons;
  /// A listed weapon that is a template (in no loaded scene) is copied first and the copy used.
  void EquipWeapons();
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core::Weapons
