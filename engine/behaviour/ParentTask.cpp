/*
 * Visits the data fields of parent tasks, base class first: friendlyName, then children, then a
 * composite's abortType.
 */
#include "engine/behaviour/ParentTask.h"

#include "engine/serialization/FieldVisitor.h"

namespace Engine::BT {

void ParentTask::VisitFields(FieldVisitor& v) {
  Task::VisitFields(v);
  v.Field("children", children);
}

void Composite::VisitFields(FieldVisitor& v) {
  ParentTask::VisitFields(v);
  v.Field("abortType", abortType);
}

}  // namespace Engine::BT
