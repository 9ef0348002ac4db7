#include "game/ai/SimpleAction.h"

#include "engine/behaviour/BehaviorTree.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/ai/BehaviourTreeAIController.h"

namespace Core::AI {

void SimpleAction::VisitFields(Engine::FieldVisitor& v) {
  Action::VisitFields(v);
  v.Field("myController", myController);
  v.Field("expropriatingAction", expropriatingAction);
  v.Field("onEndActions", onEndActions);
}

void SimpleAction::OnAwake() {
  for (auto& a : onEndActions)
    if (a && Owner()) Owner()->Adopt(*a);
}

SimpleAction::TaskStatus SimpleAction::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  // Nothing in the game gives an action the floor (only OnSuccess writes the floor, back to its
  // free values), so this gate always lets the action through; kept as the game's designed
  // hook for actions that hold the floor.
  if (c && Engine::Time::time() < c->LastActionEndTime() && c->CurrentRunningAction != this &&
      !expropriatingAction)
    return TaskStatus::Failure;
  return TaskStatus::Success;
}

SimpleAction::TaskStatus SimpleAction::OnEndOfUpdate(TaskStatus& status) {
  switch (status) {
    case TaskStatus::Inactive: OnInactive(); break;
    case TaskStatus::Failure: OnFailure(); break;
    case TaskStatus::Success: OnSuccess(); break;
    case TaskStatus::Running: OnRunning(); break;
  }
  return status;
}

void SimpleAction::OnFailure() { CallActionsOnEnd(); }

void SimpleAction::OnSuccess() {
  if (BehaviourTreeAIController* c = myController.Get()) {
    c->CurrentRunningAction = nullptr;
    c->SetLastActionEndTime(-1);
  }
  CallActionsOnEnd();
}

void SimpleAction::CallActionsOnEnd() {
  for (auto& a : onEndActions)
    if (a) (void)a->OnUpdate();
}

}  // namespace Core::AI
