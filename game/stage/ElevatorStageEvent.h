#pragma once
// The elevator a secret path can be entered through: what the secret trigger asks of it is to
// open its door (its animator plays "Open").
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Animator;
}

namespace Ombrak {

class ElevatorStageEvent : public Engine::Component {
 public:
  ENGINE_CLONEABLE(ElevatorStageEvent)
  /// The elevator's animator (scene value; may be absent).
  Engine::Ref<Engine::Animator> animator;
  bool DoorIsOpen = false;

  void OpenTheDoor();

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Ombrak
