#pragma once
// A list of projectile assets for the developer spawner tools.
#include <memory>

#include "engine/assets/DataAsset.h"
#include "game/core/types/ObjList.h"

namespace Core::Weapons {
class ProjectileSO;
}

namespace Core {

class ProjectileList : public Engine::DataAsset, public ObjList<std::shared_ptr<Weapons::ProjectileSO>> {
 public:
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
