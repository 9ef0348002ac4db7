/*
 * Registers the projectile list as an asset class and stores its entries under the field name
 * "objs".
 */
#include "game/fx/ProjectileList.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/combat/weapons/WeaponSO.h"

namespace Core {

ENGINE_REGISTER_CLASS(ProjectileList, "Core.ProjectileList");

void ProjectileList::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("objs", objs);
}

}  // namespace Core
