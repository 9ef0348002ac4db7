#pragma once
// Put on every unit of a stage with toss-off-screen rules: a push toward an open side while the
// unit is weak opens the bounds for it until the push ends; a unit without a player slot that
// starts dying off screen is removed at once; a weak player is no longer held inside the bounds.
#include "engine/core/Callback.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"

namespace Core {
struct AttackInstance;
struct ConstantSpeedInstance;
class GameManager;
namespace Character {
class BaseCharacterStats;
class Unit;
}  // namespace Character
}  // namespace Core

namespace Ombrak {

class TossOffScreenUnitHandler : public Engine::Component {
 public:
  enum class PossibleTossDirection { None = 0, Both = 1, Left = 2, Right = 3 };
  ENGINE_ENUM_NAMES_FRIEND(PossibleTossDirection, {"None", 0}, {"Both", 1}, {"Left", 2}, {"Right", 3})
  ENGINE_CLONEABLE(TossOffScreenUnitHandler)
  TossOffScreenUnitHandler() = default;
  TossOffScreenUnitHandler(const TossOffScreenUnitHandler& o)
      : Engine::Component(o), HPToTrigger(o.HPToTrigger), PossibleDirection(o.PossibleDirection) {}

  float HPToTrigger = 0;
  PossibleTossDirection PossibleDirection = PossibleTossDirection::None;
  Engine::Ref<Core::Character::Unit> Unit;
  bool canEnable = true;
  bool defaultKeepInBounds = false;

  void Init(PossibleTossDirection possibleDirection, float hPToTriggerTossOff);
  /// Whether a push with x speed `pushX` goes to an open side (0 counts as to the right).
  bool CorrectDirection(float pushX) const;
  void Reset();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Core::GameManager* Manager() const;
  bool IsPlayerUnit() const;
  void OnPushStarted(const Core::ConstantSpeedInstance& push, const Core::AttackInstance& attack);
  void OnStartedDying(Core::Character::Unit* unit);
  void OnDied(Core::Character::Unit* unit);
  void OnStatsChanged(Core::Character::BaseCharacterStats* stats);
  void OnSectionStarted();
  void OnSectionCompleted();
  Engine::Routine ResetAfterPush();
  Engine::Routine ApplyNextFrame();
  Engine::RoutineHandle resetRoutine_;
  Engine::Ref<Core::GameManager> hookedManager_;
  bool hooked_ = false;
};

}  // namespace Ombrak
