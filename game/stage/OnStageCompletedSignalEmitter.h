#pragma once
// Sends its signal to its receivers when the level is completed (a restart does not count).
#include "engine/scene/Ref.h"
#include "game/core/events/SmallEventComponents.h"

namespace Core {

class GameManager;

class OnStageCompletedSignalEmitter : public Universal::SignalEmitter {
 public:
  ENGINE_CLONEABLE(OnStageCompletedSignalEmitter)

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Hook();
  Engine::Ref<GameManager> hooked_;
};

}  // namespace Core
