#pragma once
// The dying handler the small game manager gives each unit it spawns, until the dying and kill
// credit handlers are built: a death takes an enemy off the stage back to its pool and tells
// the game manager, and costs a player a life.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/combat/IDyingHandler.h"

namespace Core::Stages {

class MinimalGameManager;

class StageDyingHandler : public Engine::Component, public IDyingHandler {
 public:
  ENGINE_CLONEABLE(StageDyingHandler)
  Engine::Ref<MinimalGameManager> manager;
  bool isPlayer = false;

  bool IsDying() const override { return dying_; }
  void StartDying(float delay) override;
  void AfterDie() override { Finish(); }
  void Die() override { Finish(); }
  /// A unit back in play (respawned or reused) is not dying.
  void Revive() { dying_ = finished_ = false; }

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Finish();
  bool dying_ = false;
  bool finished_ = false;
};

}  // namespace Core::Stages
