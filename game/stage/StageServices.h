#pragma once
// What the stage runner, the player slots and the spawner ask of managers that belong to other
// subsystems or to later work on the stage loop: the game manager and its camera, the slot
// manager, the game modifiers, the achievement checks, the light and the idle enemy spawner.
// Each provider registers its interface in its world's service registry while it exists; an
// empty slot means "no such manager", and the callers then do nothing.
#include <array>
#include <functional>
#include <memory>

#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "game/progression/Achievement.h"
#include "game/stage/StageEnums.h"
#include "game/stage/StageSectionSO.h"

namespace Engine {
class Component;
}

namespace Core {

class CharacterSpawner;
class PlayerSlot;

namespace Character {
class BaseCharacterPlaystyleSO;
class Unit;
}  // namespace Character

namespace Stages {
class StageSO;
}

/// The per-stage game manager as the stage runner, the slots and the spawner call it.
class IGameManager {
 public:
  virtual ~IGameManager() = default;
  /// While set, no enemy group may start.
  virtual bool PreventChangingSection() const = 0;
  /// The last group of the current section is cleared and a next section exists; true when
  /// the next section was entered at once.
  virtual bool OnSectionCompleted() = 0;
  /// Starts the transition into the next section (at most one runs).
  virtual void DoActionBeforeBossSection(Stages::SectionMode overrideSectionMode) = 0;
  /// The section has just changed; the camera takes `cameraTransitTime` seconds.
  virtual void ChangeSection(float cameraTransitTime) = 0;
  /// The group with this stage-event key has just become current.
  virtual void ChangeGroup(Stages::StageEventKey eventType) = 0;
  /// A scripted source (a door, a set piece) starts the group waiting for it.
  virtual void IrregularGroupChange() = 0;
  /// Stage events by key: `action` runs when a group with that key has spawned, `canExecute`
  /// is asked before it spawns; a key already taken keeps its first pair.
  virtual void SubscribeEvent(Stages::StageEventKey eventType, std::function<void()> action,
                              std::function<bool()> canExecuteAction) = 0;
  /// The level ends: the next stage's data, whether it restarts, whether it was won.
  virtual void OnLevelCompleted(std::shared_ptr<Stages::StageSO> nextStage, bool restart, bool won) = 0;
  /// The four player slots.
  virtual const std::array<std::shared_ptr<PlayerSlot>, 4>& Slots() const = 0;
  /// The stage's character spawner; none before the stage is prepared.
  virtual CharacterSpawner* Spawner() const = 0;
  /// An enemy has been registered.
  virtual void AfterEnemySpawn(Character::Unit& /*unit*/) {}
  /// The finishing-blow slow-down's reaction to an enemy's last attack.
  virtual void TrySlowdown(const Character::BaseCharacterPlaystyleSO* /*attacker*/) {}
  /// Where the spawner's routines run.
  virtual Engine::Component* RoutineHost() = 0;
};

/// The stage camera as the runner and the spawner read it.
class ICameraManager {
 public:
  virtual ~ICameraManager() = default;
  /// The camera's x now.
  virtual float CameraX() const = 0;
  /// The x the camera would follow to without its limits.
  virtual float CalculateCameraPosXUnclamped() const { return CameraX(); }
  /// Lifts the camera's speed limit to its maximum, or puts the default back.
  virtual void SetMaxSpeedLimit(bool max) = 0;
};

/// The slot manager of the menus and play interface.
class ISlotManager {
 public:
  virtual ~ISlotManager() = default;
  /// The players' wait indicator on or off.
  virtual void SetWait(bool wait) = 0;
  /// A section is completed: slots waiting to spawn spawn, stale ones are cleared.
  virtual void OnSectionCompleted() {}
};

/// The game modifiers the slots read.
class IMutatorSystem {
 public:
  virtual ~IMutatorSystem() = default;
  virtual bool CustomLives() const = 0;
  virtual int NumberOfLives() const = 0;
};

class IAchievementChecks {
 public:
  virtual ~IAchievementChecks() = default;
  virtual void RegisterSecret(AchievementChecksSecrets::SecretIDs secret) = 0;
  /// The checks of a won stage.
  virtual void OnWon(const Stages::StageSO& stage) { (void)stage; }
};

/// The global light.
class ILightManager {
 public:
  virtual ~ILightManager() = default;
  virtual void SetDirection(Engine::Vector3 eulerAngles) = 0;
};

/// The idle enemy spawner beside the stage runner.
class IIdleEnemySpawner {
 public:
  virtual ~IIdleEnemySpawner() = default;
  virtual Engine::Multicast<>& OnIdleSpawnerStarted() = 0;
  virtual Engine::Multicast<>& OnIdleSpawnerEnded() = 0;
};

}  // namespace Core
