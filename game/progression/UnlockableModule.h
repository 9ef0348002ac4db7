#pragma once
// The unlock flag of one piece of unlockable content (a stage at a difficulty, a modifier, a
// colour variant, a hero), kept inside the content's data asset.
#include <string>

#include "engine/serialization/FieldVisitor.h"

class UnlockableModule {
 public:
  virtual ~UnlockableModule() = default;

  /// The name the ticker of new unlocks shows.
  std::string displayName;
  bool unlockedByDefault = false;
  /// Reads as unlocked until the unlock code loads the stored flag.
  bool unlocked = true;
  std::string variableToDisplay = "0";

  const std::string& DisplayName() const { return displayName; }
  bool Unlocked() const { return unlocked; }
  const std::string& ValueToDisplay() const { return variableToDisplay; }
  void SetValueToDisplay(std::string value) { variableToDisplay = std::move(value); }
  /// A value goes with the name unless it is the text "0" (an empty text counts as set).
  bool IsVariableSet() const { return variableToDisplay != "0"; }
  /// Content unlocked by default stays unlocked whatever the argument.
  virtual void SetUnlockedState(bool value) { unlocked = unlockedByDefault || value; }

  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("displayName", displayName);
    v.Field("unlockedByDefault", unlockedByDefault);
    v.Field("unlocked", unlocked);
    v.Field("variableToDisplay", variableToDisplay);
  }
};

/// Content that carries an unlock flag.
class IUnlockable {
 public:
  virtual ~IUnlockable() = default;
  virtual const ::UnlockableModule& Unlockable() const = 0;
};
