#pragma once
// An achievement as data (the win achievement a stage grants), and the secrets a stage
// section can record. Their rules belong to the achievement checks.
#include "engine/assets/DataAsset.h"
#include "engine/serialization/EnumNames.h"

class Achievement : public Engine::DataAsset {};

/// The achievement checks' names for the secrets a section can record when it is cleared.
struct AchievementChecks {
  enum class SecretIDs { None = 0, Sewers = 1, Fake = 2 };
  ENGINE_ENUM_NAMES_FRIEND(SecretIDs, {"None", 0}, {"Sewers", 1}, {"Fake", 2})
};
