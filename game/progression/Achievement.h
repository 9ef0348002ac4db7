#pragma once
// An achievement as data: the name the platform knows it by (also its save key's suffix) and
// a switch that keeps it from ever being unlocked. The rules that earn it are the achievement
// checks'; the unlock itself goes through the achievement manager of the current world.
#include <optional>
#include <string>

#include "engine/assets/DataAsset.h"
#include "engine/serialization/EnumNames.h"

class Achievement : public Engine::DataAsset {
 public:
  /// Run-time cache: empty until first asked, then the last known state.
  std::optional<bool> unlocked;
  std::string nameInAPI;
  bool blockFromUse = false;

  const std::string& NameInAPI() const { return nameInAPI; }
  /// False for a blank name; otherwise fills the cache from the store once, then true.
  bool HasStatus();
  bool Unlocked() { return HasStatus() && unlocked.value_or(false); }
  void UnlockIfNeeded();
  void Unlock();
  void LogUnlocked();

  void VisitFields(Engine::FieldVisitor& v) override;
};

/// The achievement checks' names for the secrets a section can record when it is cleared.
struct AchievementChecksSecrets {
  enum class SecretIDs { None = 0, Sewers = 1, Fake = 2 };
  ENGINE_ENUM_NAMES_FRIEND(SecretIDs, {"None", 0}, {"Sewers", 1}, {"Fake", 2})
};
