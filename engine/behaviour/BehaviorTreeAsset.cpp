/*
 * Registers the tree asset under its data name and visits its root task, whose own VisitFields
 * carries on into the children.
 */
#include "engine/behaviour/BehaviorTreeAsset.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine::BT {

ENGINE_REGISTER_CLASS(BehaviorTreeAsset, "Engine.BT.BehaviorTreeAsset");

BehaviorTreeAsset::BehaviorTreeAsset() = default;
BehaviorTreeAsset::~BehaviorTreeAsset() = default;

void BehaviorTreeAsset::VisitFields(FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("root", root);
}

}  // namespace Engine::BT
