#pragma once
// The toss-off-screen rules of a stage, one per section: to which sides units may be knocked off
// the picture, the section's wind, and whether units above their hp threshold are forced back
// inside the bounds. It opens the camera's screen-edge colliders on the open sides and gives
// every spawned unit a handler that opens the bounds for it when a qualifying push comes.
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/stage/StageServices.h"
#include "game/stage/rules/TossOffScreenUnitHandler.h"

namespace Engine {
class Collider;
}
namespace Core {
class GameManager;
namespace Stages {
class Stage;
}
}  // namespace Core

namespace Ombrak {

class WindForceApplier;

class TossOffScreenManager : public Engine::Component, public Core::ITossOffScreen {
 public:
  ENGINE_CLONEABLE(TossOffScreenManager)
  using PossibleTossDirection = TossOffScreenUnitHandler::PossibleTossDirection;

  struct TossArgs {
    int SectionIndex = 0;
    PossibleTossDirection PossibleDirection = PossibleTossDirection::None;
    Engine::Vector3 WindForce{};
    bool ForceKeepInBoundsAboveTriggerHP = false;
    void VisitFields(Engine::FieldVisitor& v);
  };

  struct HPTrigger {
    int HPToTriggerTossOffNormal = 0;
    int HPToTriggerTossOffBoss = 0;
    int HPToTriggerTossOffPlayer = 0;
    /// The boss value for a boss, else the player value for a unit with a player slot, else the normal one.
    int GetHPToTrigger(const Core::Character::Unit& unit) const;
    void VisitFields(Engine::FieldVisitor& v);
  };

  TossOffScreenManager() = default;
  TossOffScreenManager(const TossOffScreenManager& o)
      : Engine::Component(o),
        leftColliders(o.leftColliders),
        rightColliders(o.rightColliders),
        tossOffInfo(o.tossOffInfo),
        hpTrigger(o.hpTrigger) {}

  // ---- scene values --------------------------------------------------------------------------
  std::vector<Engine::Ref<Engine::Collider>> leftColliders;
  std::vector<Engine::Ref<Engine::Collider>> rightColliders;
  /// Index = section number.
  std::vector<TossArgs> tossOffInfo;
  HPTrigger hpTrigger;

  // ---- state ---------------------------------------------------------------------------------
  Engine::Ref<Core::Stages::Stage> currentStage;
  TossArgs currentTossOffInfo;
  std::vector<Engine::Ref<TossOffScreenUnitHandler>> handlers;
  Engine::Ref<WindForceApplier> windForceApplier;

  /// The rule of the section `section` becomes current; past the last rule the manager is unhooked
  /// for good and the rule it had stays.
  void OnSectionChanged(int section);
  /// Switches the manager off (a scripted walk-in takes over the bounds).
  void Disable() override { SetEnabled(false); }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  Core::GameManager* Manager() const;
  void Unhook();
  void SetColliders(PossibleTossDirection direction);
  void SetCollidersForCurrent() { SetColliders(currentTossOffInfo.PossibleDirection); }
  void OnCollidersChanged(bool) { SetCollidersForCurrent(); }
  void OnSectionCompleted();
  void OnUnitSpawned(Core::Character::Unit* unit);
  void OnUnitDied(Core::Character::Unit* unit);
  static void Switch(const std::vector<Engine::Ref<Engine::Collider>>& list, bool on);
  Engine::Ref<Core::GameManager> hookedManager_;
  bool hooked_ = false;
};

}  // namespace Ombrak
