/*
 * Moves a sequence or selector through its children; both share one index and last status, and
 * differ in the result that stops them.
 */
#include "engine/behaviour/Composites.h"

#include "engine/core/ClassRegistry.h"

namespace Engine::BT {

ENGINE_REGISTER_CLASS(Sequence, "Engine.BT.Sequence");
ENGINE_REGISTER_CLASS(Selector, "Engine.BT.Selector");
ENGINE_REGISTER_CLASS(Parallel, "Engine.BT.Parallel");

bool Sequence::CanExecute() const {
  return currentChildIndex < static_cast<int>(children.size()) && executionStatus != TaskStatus::Failure;
}

// If children 0 and 1 fail, the index is 2 and child 2 may run; a Success ends the walk.
bool Selector::CanExecute() const {
  return currentChildIndex < static_cast<int>(children.size()) && executionStatus != TaskStatus::Success;
}

void Sequence::OnChildExecuted(TaskStatus status) {
  executionStatus = status;
  // A Running child keeps the index, so the next tick resumes it.
  if (status != TaskStatus::Running) ++currentChildIndex;
}

void Sequence::OnConditionalAbort(int childIndex) {
  currentChildIndex = childIndex;
  executionStatus = TaskStatus::Inactive;
}

void Sequence::OnStart() {
  currentChildIndex = 0;
  executionStatus = TaskStatus::Inactive;
}

void Sequence::OnEnd() {
  currentChildIndex = 0;
  executionStatus = TaskStatus::Inactive;
}

}  // namespace Engine::BT
