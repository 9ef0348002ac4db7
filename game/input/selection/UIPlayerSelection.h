#pragma once
// One player panel of the menu's character selection: the player of the panel's slot moves a
// cursor along the hero buttons, steps through the hero's variants, sees an animated preview in
// the variant's colours and confirms; when nobody is still choosing the confirmation opens.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector2.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/input/InputServices.h"

namespace Engine {
class GameObject;
class Image;
class SpriteRenderer;
class World;
}  // namespace Engine

namespace Core {
class ColorVariants;
class PlayerColorSO;
}  // namespace Core
namespace Core::Character {
class CharacterSelectSO;
}

namespace UI {

class CharacterCard;
class SlotManager;
class UICharacterSelectButton;
class UICharacterView;

class UIPlayerSelection : public Engine::Component, public ICharacterSelect {
 public:
  ENGINE_CLONEABLE(UIPlayerSelection)
  UIPlayerSelection() = default;
  UIPlayerSelection(const UIPlayerSelection& o);
  void VisitFields(Engine::FieldVisitor& v) override;

  // ---- scene values --------------------------------------------------------------------------
  Engine::Ref<UICharacterView> characterView;
  Engine::Ref<SlotManager> slotManager;
  Core::SceneEvent onStart, onEnableCharacter, onCharacterSelect, onVariantSelect, onChoose, onBack, onDisable;
  /// The panel's player index, 0 to 3.
  int player = 0;
  Engine::Ref<Engine::GameObject> lockImage;
  Engine::Ref<Engine::Image> selectImageInstance;
  /// Read by nothing: the blend takes the manager's duration.
  float colorLerpTime = 5;
  bool shouldLerp = false;

  // ---- state ---------------------------------------------------------------------------------
  int CharacterIndex = 0;
  int VariantIndex = 0;
  bool characterPanelSlided = false;
  Engine::Ref<Engine::GameObject> spawnedCharacter;
  Engine::Ref<UICharacterSelectButton> currentCharacterButton;
  Engine::Ref<UICharacterSelectButton> PreviousCharacterButton;
  bool playerActive = false;
  std::shared_ptr<Core::ColorVariants> currentColorVariant;
  Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
  Engine::RoutineHandle lerpCoroutine;
  /// Run when a colour blend ends or the hero changes; holds KillCoroutine while enabled.
  Engine::Multicast<> onChangedColor;

  int PlayerIndex() const { return player; }
  CharacterCard* Card() const;
  const std::shared_ptr<Core::PlayerColorSO>& PlayerColor() const;
  UICharacterView* CharacterView() const;
  UICharacterSelectButton* CurrentCharacterButton() const;
  void CurrentCharacterButton(UICharacterSelectButton* button);
  void SetIndex(int index) { CharacterIndex = index; }
  void SetVariantIndex(int index) { VariantIndex = index; }
  void SetCurrentSelectedCharacter(UICharacterSelectButton* button) { CurrentCharacterButton(button); }
  /// How many preview spawns this panel has started; a spawn that finds a newer one running stops.
  unsigned SpawnGeneration() const { return spawnGeneration_; }

  /// Every registered panel of `world`, ordered by player index.
  static std::vector<UIPlayerSelection*> SelectPlayers(Engine::World& world);

  // ---- ICharacterSelect ------------------------------------------------------------------------
  void Cancel() override;
  void InputDirection(Engine::Vector2 direction) override;
  void Submit() override;
  void HighlightDefault() override {}

  void AwakeInit();
  static void Refresh(Engine::World& world);
  void Free();
  static void StartLevel(Engine::World& world);
  static void UnreadyAllPlayers(Engine::World& world);
  void Unready();
  void Ready(const std::shared_ptr<Core::Character::CharacterSelectSO>& character);
  void GetReadyCharacterQuoteVoiceOver();
  void EnableViewForFirstPlayer(bool enable, std::function<void()> onComplete);
  void EnableViewForFirstPlayer(bool enable) { EnableViewForFirstPlayer(enable, nullptr); }
  void StartInactive();
  void AddTestInput();
  void StartActive();
  void StartSelecting();
  void SetCharacter(const std::shared_ptr<Core::Character::CharacterSelectSO>& character, int variantIndex, bool show,
                    std::function<void()> onComplete);
  void EnableCharacterView(bool enable, std::function<void()> onComplete);
  void SetPlayerStrings(bool enable);
  void UnsetCharacterView();
  void HandleHorizontalInputs(float value);
  void HandleVerticalInputs(float value);

  // ---- preview and colours ---------------------------------------------------------------------
  void SpawnCharacter(std::shared_ptr<Core::Character::CharacterSelectSO> character, int variantIndex);
  void LerpVariantColor(Engine::SpriteRenderer* renderer, std::shared_ptr<Core::ColorVariants> colors,
                        UICharacterSelectButton* button, std::function<void()> callback);
  void KillCoroutine();

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void BindSlot();
  void ApplySlotRule(bool refreshing);
  void HideLock();
  void ClearWinPose();
  bool IsLocked() const;
  Engine::Routine SpawnRoutine(std::shared_ptr<Core::Character::CharacterSelectSO> character, int variantIndex,
                               unsigned generation);
  static bool InUse(Engine::World& world, const UICharacterSelectButton* button);

  unsigned spawnGeneration_ = 0;
  bool killHooked_ = false;
};

}  // namespace UI
