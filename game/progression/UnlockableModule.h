#pragma once
// The unlock flag of one piece of unlockable content (a stage at a difficulty, a modifier, a
// colour variant, a hero), kept inside the content's data asset.
#include <string>
#include <vector>

#include "engine/localization/LocalizedString.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {
class Localization;
}

class UnlockableModule {
 public:
  virtual ~UnlockableModule() = default;

  /// The name the ticker of new unlocks shows: its parts in the player's language, in order.
  /// A part without a table is shown as written (content stored a plain name before).
  std::vector<Engine::LocalizedString> displayName;
  bool unlockedByDefault = false;
  /// Reads as unlocked until the unlock code loads the stored flag.
  bool unlocked = true;
  std::string variableToDisplay = "0";

  const std::vector<Engine::LocalizedString>& DisplayName() const { return displayName; }
  /// The shown name: its parts joined with " ", an empty part shown as " "; empty when the
  /// module has none.
  std::string DisplayText(const Engine::Localization& localization) const;
  bool HasDisplayName() const;
  /// Gives the module one part shown as written.
  void SetPlainDisplayName(std::string text);
  bool Unlocked() const { return unlocked; }
  const std::string& ValueToDisplay() const { return variableToDisplay; }
  void SetValueToDisplay(std::string value) { variableToDisplay = std::move(value); }
  /// A value goes with the name unless it is the text "0" (an empty text counts as set).
  bool IsVariableSet() const { return variableToDisplay != "0"; }
  /// Content unlocked by default stays unlocked whatever the argument.
  virtual void SetUnlockedState(bool value) { unlocked = unlockedByDefault || value; }

  void VisitFields(Engine::FieldVisitor& v);
};

/// Content that carries an unlock flag; the unlock code sets it through here.
class IUnlockable {
 public:
  virtual ~IUnlockable() = default;
  virtual ::UnlockableModule& Unlockable() = 0;
  virtual const ::UnlockableModule& Unlockable() const = 0;
};
