#pragma once
// The small enumerations of a stage's data: what opens a section, how players enter it, what
// starts an enemy group, the scripted entrance of a section and the stage-event kinds.
#include "engine/serialization/EnumNames.h"

/// Kind of the stage event run when a group has spawned (with an id, the game manager's key).
enum class StageEventType { None = 0, Door = 1, Elevator = 2, Bags = 3 };
ENGINE_ENUM_NAMES(StageEventType, {"None", 0}, {"Door", 1}, {"Elevator", 2}, {"Bags", 3})

namespace Core::Stages {

/// What lets the stage move from the previous section into this one.
enum class SectionEnableEvent { ReachedBoundAndEnemiesKilled = 0, Inaccessible = 1, EnemiesKilled = 2 };
ENGINE_ENUM_NAMES(SectionEnableEvent, {"ReachedBoundAndEnemiesKilled", 0}, {"Inaccessible", 1}, {"EnemiesKilled", 2})

/// How players are brought into a section.
enum class SectionMode {
  Nothing = 0,
  CharacterTeleportToSection = 1,
  CharacterWalkToSection = 2,
  CharacterWalkWithCameraLock = 3,
  Other = 4,
  CharacterWalkToPosition = 5,
};
ENGINE_ENUM_NAMES(SectionMode, {"Nothing", 0}, {"CharacterTeleportToSection", 1}, {"CharacterWalkToSection", 2},
                  {"CharacterWalkWithCameraLock", 3}, {"Other", 4}, {"CharacterWalkToPosition", 5})

/// What starts an enemy group.
enum class GroupEnableEvent { EnemiesKilled = 0, ReachedXPos = 1, SpawnBeforeSection = 2, InvokeFromIrregulerSource = 3 };
ENGINE_ENUM_NAMES(GroupEnableEvent, {"EnemiesKilled", 0}, {"ReachedXPos", 1}, {"SpawnBeforeSection", 2},
                  {"InvokeFromIrregulerSource", 3})

/// Scripted character entrance started with a section.
enum class IntroType { None = 0, Doctor = 1, Frankenstein = 2, Pharaon = 3 };
ENGINE_ENUM_NAMES(IntroType, {"None", 0}, {"Doctor", 1}, {"Frankenstein", 2}, {"Pharaon", 3})

}  // namespace Core::Stages
