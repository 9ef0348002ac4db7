#pragma once
// Ticks every behaviour tree of the world `updateInterval` seconds of game time apart (ten
// times a second by default), from its first frame on, while `behavioursEnabled` is set.
#include "engine/routines/Routine.h"
#include "game/core/Singleton.h"

namespace Core::AI {

class CustomBehaviourManager : public Core::Singleton<CustomBehaviourManager> {
 public:
  float updateInterval = 0.1f;
  bool behavioursEnabled = false;
  bool BehavioursEnabled() const { return behavioursEnabled; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Start() override;

 private:
  Engine::Routine TickTrees();
};

}  // namespace Core::AI
