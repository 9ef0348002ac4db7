#pragma once
// One scene object as a record, and an indexed list asset of them.
#include "engine/assets/DataAsset.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/types/ObjList.h"

namespace Core {

struct Item {
  Engine::Ref<Engine::GameObject> gameObject_;
  Engine::GameObject* gameObject() const { return gameObject_.Get(); }
  void VisitFields(Engine::FieldVisitor& v) { v.Field("gameObject", gameObject_); }
};

}  // namespace Core

namespace Ombrak {

class ItemList : public Engine::DataAsset, public Core::ObjList<Core::Item> {
 public:
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Ombrak
