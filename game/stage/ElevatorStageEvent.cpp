/*
 * Marks the elevator's door as open and fires its animation; without an animator only the flag
 * changes.
 */
#include "game/stage/ElevatorStageEvent.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"

namespace Ombrak {

ENGINE_REGISTER_CLASS(ElevatorStageEvent, "Ombrak.ElevatorStageEvent");

void ElevatorStageEvent::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("animator", animator);
}

void ElevatorStageEvent::OpenTheDoor() {
  DoorIsOpen = true;
  if (Engine::Animator* a = animator.Get()) {
    // Cleared first so that no pending Close is left beside the new Open.
    a->ResetTrigger("Close");
    a->SetTrigger("Open");
  }
}

}  // namespace Ombrak
