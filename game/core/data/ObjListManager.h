#pragma once
// Base of the managers that hand out object list assets (items, weapons, effects) by the
// list's own class. Derive one per game area and fill objLists in the scene.
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/Singleton.h"
#include "game/core/data/IListable.h"

namespace Core {

class ObjListManager : public Singleton<ObjListManager> {
 public:
  /// Object list assets (ObjList of IListable entries), in editor order.
  std::vector<std::shared_ptr<Engine::DataAsset>> objLists;

  /// The first list whose own class is exactly `type` (a subclass does not match); none otherwise.
  std::shared_ptr<Engine::DataAsset> GetObjList(const std::type_info& type) const;
  template <class T>
  std::shared_ptr<T> GetObjList() const {
    return std::static_pointer_cast<T>(GetObjList(typeid(T)));
  }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  ObjListManager() = default;
};

}  // namespace Core
