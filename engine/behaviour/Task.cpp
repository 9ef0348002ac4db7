/*
 * Links shared variables to their tasks, and tasks to the tree's object.
 */
#include "engine/behaviour/Task.h"

#include "engine/behaviour/BehaviorTree.h"
#include "engine/behaviour/SharedVariable.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine::BT {

// Puts the field on its task's list, which the tree walks to bind it; a null owner means no list.
SharedVariableBase::SharedVariableBase(Task* owner, std::string defaultName) : name(std::move(defaultName)) {
  if (owner) owner->variables_.push_back(this);
}

void Task::VisitFields(FieldVisitor& v) { v.Field("friendlyName", friendlyName); }

GameObject* Task::gameObject() const { return owner_ ? owner_->gameObject() : nullptr; }

}  // namespace Engine::BT
