#include "game/combat/weapons/WeaponEquiper.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/Weapon.h"

namespace Core::Weapons {

ENGINE_REGISTER_CLASS(WeaponEquiper, "Core.Weapons.WeaponEquiper");
// A scene's event list says when the weapons go on.
static Engine::detail::MessageRegistrar equiperMessages(
    [] { Engine::Messages::Register<WeaponEquiper>("EquipWeapons", &WeaponEquiper::EquipWeapons); });

void WeaponEquiper::EquipWeapons() {
  auto* unit = GetComponent<Character::Unit>();
  if (!unit) return;
  for (auto& ref : weapons) {
    Weapon* w = ref.Get();
    if (!w) continue;
    Engine::Scene* scene = w->gameObject()->scene();
    // Templates sit in the asset store's hidden scene: they are copied, never handed out.
    if (!scene || !scene->isLoaded() || scene->hidden()) {
      Engine::GameObject* copy = world()->Instantiate(*w->gameObject());
      copy->SetActive(true);
      w = copy->GetComponent<Weapon>();
      if (!w) continue;
    }
    w->Equip(unit);
  }
}

void WeaponEquiper::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("weapons", weapons);
}

}  // namespace Core::Weapons
