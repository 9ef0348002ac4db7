/*
 * Searches the lists in editor order, skipping empty slots, and compares each one's runtime class
 * with the wanted one.
 */
#include "game/core/data/ObjListManager.h"

namespace Core {

std::shared_ptr<Engine::DataAsset> ObjListManager::GetObjList(const std::type_info& type) const {
  for (const auto& list : objLists)
    if (list && typeid(*list) == type) return list;
  return nullptr;
}

void ObjListManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("objLists", objLists);
}

}  // namespace Core
