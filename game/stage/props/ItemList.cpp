/*
 * Registers the list asset and passes its inherited entries to the field visitor.
 */
#include "game/stage/props/ItemList.h"

#include "engine/core/ClassRegistry.h"

namespace Ombrak {

ENGINE_REGISTER_CLASS(ItemList, "Ombrak.ItemList");

void ItemList::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("objs", objs);
}

}  // namespace Ombrak
