/*
 * Holds the menu data of one selectable character together with the colour variant picked in each
 * slot. The picks live in the asset object itself, so everyone who shares that object sees the
 * same ones. SetCurrentSelection stores a pick and GetCurrentSelection reads it back, falling back
 * to the first listed variant.
 */
#pragma once
// One entry of the character selection screens: its colour variants and each slot's choice.
#include <array>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/audio/AudioEnums.h"
#include "game/character/CharacterSO.h"
#include "game/progression/UnlockableModule.h"

namespace Core::Character {

class CharacterSelectSO : public Engine::DataAsset, public ::IUnlockable {
 public:
  // Sizes currentSelection and sets the range that both selection methods accept.
  static constexpr int SlotCount = 4;

  // Order matters: the first entry is what a slot without a choice gets.
  std::vector<CharacterSelection> character;
  ::UnlockableModule unlockableModule;
  std::string characterName;
  std::shared_ptr<Engine::Sprite> menuPortrait;
  std::shared_ptr<Engine::Sprite> menuBackground;
  Engine::Vector2 menuBackgroundOffset;
  std::shared_ptr<Engine::Sprite> gameplayPortrait;
  std::string atlasToLoad;
  std::string atlasName;
  std::string animator;
  std::vector<Engine::Color> defaultColors;
  Ombrak::Audio::VoiceOverTypes characterReadyVoiceOver = Ombrak::Audio::VoiceOverTypes::None;
  float yPosition = 0;
  Engine::Vector3 characterSelectionScale{60, 60, 60};
  int moveCount = 30;
  // Slots start without a variant, which counts as no choice; storing an empty selection returns a
  // slot to that state. Direct access skips the range check and the fallback of the methods below.
  std::array<CharacterSelection, SlotCount> currentSelection{};

  const std::shared_ptr<Engine::Sprite>& GameplayPortrait() const { return gameplayPortrait; }
  ::UnlockableModule& Unlockable() override { return unlockableModule; }
  const ::UnlockableModule& Unlockable() const override { return unlockableModule; }
  // Returns a reference into the asset, so adding or removing variants can invalidate entries a
  // caller still holds. GetCurrentSelection hands out a copy instead, which stays valid.
  const std::vector<CharacterSelection>& CharacterVariant() const { return character; }
  const std::string& CharacterName() const { return characterName; }
  float YPosition() const { return yPosition; }
  const std::vector<Engine::Color>& DefaultColors() const { return defaultColors; }
  const std::string& AtlasToLoad() const { return atlasToLoad; }
  const std::string& AtlasName() const { return atlasName; }
  const std::string& Animator() const { return animator; }
  Engine::Vector3 CharacterSelectionScale() const { return characterSelectionScale; }
  Ombrak::Audio::VoiceOverTypes CharacterReadyVoiceOver() const { return characterReadyVoiceOver; }
  const std::shared_ptr<Engine::Sprite>& MenuPortrait() const { return menuPortrait; }
  const std::shared_ptr<Engine::Sprite>& MenuBackground() const { return menuBackground; }
  Engine::Vector2 MenuBackgroundOffset() const { return menuBackgroundOffset; }
  int MoveCount() const { return moveCount; }

  /// The slot's choice, or the first variant when the slot has none (or an unknown slot id).
  CharacterSelection GetCurrentSelection(int slotID) const;
  /// Ignored, with a log line, for slot ids outside 0 to 3.
  void SetCurrentSelection(int slotID, CharacterSelection selection);
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnLoaded() override;
};

}  // namespace Core::Character
