#pragma once
// A constant wind over a stage section: every player and enemy gets it added to its movement's
// external force, and corpses drift with it until they leave the picture and are hidden. The
// toss-off-screen rules set the wind of each section; a player who reaches the section's right
// bound stops drifting until the next section starts.
#include <vector>

#include "engine/core/Callback.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Transform;
}
namespace Core::Character {
class Unit;
}

namespace Core {
class Body;
class GameManager;
}  // namespace Core

namespace Ombrak {

class WindForceApplier : public Engine::Component {
 public:
  ENGINE_CLONEABLE(WindForceApplier)
  WindForceApplier() = default;
  WindForceApplier(const WindForceApplier& o)
      : Engine::Component(o), moveEnvironmentalObjects(o.moveEnvironmentalObjects), force(o.force) {}

  /// Seconds between drops of destroyed entries from the lists.
  static constexpr float CLEAR_NULLS_TIMER = 5;

  // ---- scene values --------------------------------------------------------------------------
  bool moveEnvironmentalObjects = false;
  /// Units per second.
  Engine::Vector3 force{};

  // ---- state ---------------------------------------------------------------------------------
  std::vector<Engine::Ref<Core::Character::Unit>> units;
  std::vector<Engine::Ref<Engine::Transform>> environmentalObjects;
  /// What every unit in `units` has added to its external force now; zero while off.
  Engine::Vector3 cachedForce{};
  bool activated = false;

  /// Turns the wind on with `newForce` for every player and live enemy (a zero force leaves it off).
  void Activate(Engine::Vector3 newForce);
  /// The same with the current force, without touching who may feel it.
  void Activate();
  void Deactivate();
  /// `unit` stops feeling the wind (it reached the open bound) but stays in the list.
  void Deactivate(Core::Character::Unit* unit);
  /// Every unit in the list feels the wind again.
  void ReactivateUnits();

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  Core::GameManager* Manager() const;
  void TurnOn(Engine::Vector3 newForce, bool setCanUse);
  void Apply(bool setCanUse);
  void AddUnit(Core::Character::Unit* unit);
  void OnEnemySpawned(Core::Character::Unit* unit);
  void OnPlayerSpawned(Core::Character::Unit* unit);
  void OnUnitDied(Core::Character::Unit* unit);
  void OnStartedBlinking(Core::Character::Unit* unit);
  void OnBodySetup(Core::Body* body);
  void DropDestroyed();
  Engine::Routine ClearNulls();
  Engine::Routine WatchBody(Engine::Ref<Core::Body> body);
  Engine::RoutineHandle clearNullsRoutine_;
  Engine::Ref<Core::GameManager> hooked_;
};

}  // namespace Ombrak
