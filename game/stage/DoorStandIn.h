#pragma once
// The door a stage's `Door` groups come out of, until the interactive door is built: once the
// door's group is the stage's next one and every enemy before it is down, it opens after
// `openDelay` seconds and asks the game manager for the group; the group spawns once it is open.
#include "game/stage/StageEvent.h"

namespace Core::Stages {

class DoorStandIn : public StageEvent {
 public:
  ENGINE_CLONEABLE(DoorStandIn)
  /// Seconds between the last enemy before the door going down and the door opening (scene value).
  float openDelay = 0.5f;

  bool IsOpen() const { return open_; }
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Update() override;
  std::vector<EventAndType> GetEvents() override;

 private:
  bool open_ = false;
  float waited_ = 0;
};

}  // namespace Core::Stages
