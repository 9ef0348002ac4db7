#pragma once
// Sending the players onto another story path: the switch itself, and the trigger on the secret
// path's entrance that a player (never an enemy) sets off once the section is cleared,
// optionally through an elevator whose door opens first. The trigger fires once per stage run.
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/stage/StageSO.h"

namespace Core::Character {
class Unit;
}
namespace Ombrak {
class ElevatorStageEvent;
}

namespace Core {

class GameManager;

class StartCustomStoryPath : public Engine::Component {
 public:
  ENGINE_CLONEABLE(StartCustomStoryPath)
  Stages::StageSO::PathID pathID = Stages::StageSO::PathID::Main;
  /// The section of that path to start at.
  int stageIndex = 0;

  /// Switches the stage runner to the path, the players teleporting into its section.
  virtual void StartCustomPath(Character::Unit* unit);
  void StartCustomPath() { StartCustomPath(nullptr); }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
  /// The base switch; whether the runner took it.
  bool SwitchPath();
  GameManager* Manager() const;
};

class GoToSecretStage : public StartCustomStoryPath {
 public:
  ENGINE_CLONEABLE(GoToSecretStage)
  /// Seconds of each of the two steps of the elevator sequence.
  static constexpr float ElevatorStepTime = 2;

  Engine::Ref<Ombrak::ElevatorStageEvent> elevator;
  SceneEvent onTriggered;
  Engine::Ref<Engine::GameObject> resetTrigger;
  bool triggered = false;

  void StartCustomPath(Character::Unit* unit) override;
  using StartCustomStoryPath::StartCustomPath;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void OnTriggerEnter(Engine::Collider* other) override;

 private:
  Engine::Routine ElevatorSequence();
};

}  // namespace Core
