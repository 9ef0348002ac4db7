#pragma once
// The bags a stage's `Bags` group drops, until the set piece is built: once the group has
// spawned, its bags start one after another, each after its own delay, and no further group
// may start until every bag has let its enemy out, or until `timeLimit` seconds have passed,
// so a bag that never opens cannot hold the stage for good.
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/stage/StageEvent.h"

namespace Core {
class Bag;
}

namespace Core::Stages {

class BagsStandIn : public StageEvent {
 public:
  ENGINE_CLONEABLE(BagsStandIn)
  /// The bags, in the order they start (scene value).
  std::vector<Engine::Ref<Bag>> bags;
  /// Longest hold on the stage, seconds (scene value).
  float timeLimit = 12;

  bool IsRunning() const { return running_; }
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  std::vector<EventAndType> GetEvents() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine Run();
  bool AllOpen() const;
  bool running_ = false;
};

}  // namespace Core::Stages
