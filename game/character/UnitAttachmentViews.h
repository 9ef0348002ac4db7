#pragma once
// Optional components among a character's children that belong to the interface and effects
// subsystems, as the unit finds and drives them. A missing one only disables what uses it.
#include <memory>

namespace Core {
class PlayerColorSO;
}

namespace Core::Character {

/// The player marker above a hero.
class ICharacterIndicator {
 public:
  virtual ~ICharacterIndicator() = default;
  /// (Re)starts showing the marker; `permanent` keeps it shown.
  virtual void ShowIndicator(bool permanent) = 0;
  /// The marker takes the player's colour set (its sprite and its number's look).
  virtual void SetPlayerColor(const std::shared_ptr<PlayerColorSO>& color) = 0;
};

/// The character's own effect helper, held for the attack effect modules.
class ICharacterVFXManager {
 public:
  virtual ~ICharacterVFXManager() = default;
};

/// The burning look of a character.
class IBurningEffect {
 public:
  virtual ~IBurningEffect() = default;
  virtual void RemoveBurnEffect() = 0;
  /// The burn effects' switch to the red or the blue burn.
  virtual void SwapToRedBurningMaterial(bool /*permanent*/, float /*time*/) {}
  virtual void SwapToBlueBurningMaterial(bool /*permanent*/, float /*time*/) {}
};

/// The electrocuted look of a character.
class IElectricEffect {
 public:
  virtual ~IElectricEffect() = default;
  /// The electric effects' electricity, the common one or Vava's.
  virtual void PlayElectricityOnCharacter() {}
  virtual void PlayVavaElectricityOnCharacter() {}
};

}  // namespace Core::Character
