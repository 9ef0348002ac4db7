#pragma once
// The menu's character-selection screen: sets up its hero buttons and player panels, tells the
// player-input layer it is shown, holds the screen's scene events and owns the preview's
// material work and colour blend.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/input/InputServices.h"

namespace Engine {
class SpriteRenderer;
}

namespace Core {
class ColorVariants;
}

namespace UI {

class FeedbackPlayer;
class UICharacterSelectButton;
class UICharacterViewController;
class UIPlayerSelection;
class UI_ConfirmationController;

class UICharacterSelectionManager : public Core::Singleton<UICharacterSelectionManager>, public IMenuCharacterSelection {
 public:
  ENGINE_CLONEABLE(UICharacterSelectionManager)
  UICharacterSelectionManager() = default;
  UICharacterSelectionManager(const UICharacterSelectionManager& o);
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Multicast<> OnClearSlot;
  Engine::Multicast<> OnPlayerJoinedSlot;
  Engine::Ref<UICharacterViewController> characterViewController;
  Engine::Ref<UI_ConfirmationController> UIConfirmationController;
  /// Read by nothing.
  std::vector<Engine::Ref<UIPlayerSelection>> players;
  Core::SceneEvent onEnable, onAwake, onGo, onBack, onStartWithCharacterSelect;
  /// The preview template (under the assets folder): an animator and a sprite renderer below it.
  std::string characterSelectPrefab;
  /// Seconds of the variant colour blend.
  float lerpDuration = 4;
  Engine::Ref<UICharacterSelectButton> firstCharacterSelectButton;
  Engine::Ref<FeedbackPlayer> plusPlayer;
  bool _isActive = false;
  bool allowDuplicates = false;

  UICharacterViewController* CharacterViewController() const;
  Core::SceneEvent& OnGo() { return onGo; }
  /// A manager exists in `world` and its screen is shown.
  static bool IsActive(Engine::World& world);
  static bool SetUpFinished(Engine::World& world);
  static void SetUpFinished(Engine::World& world, bool value);
  /// Scene wiring: the screen is ready for input (its opening has played).
  void FinishSetUp();
  bool AllowDuplicates() const { return allowDuplicates; }
  void AllowDuplicates(bool value) { allowDuplicates = value; }
  float LerpDuration() const { return lerpDuration; }
  const std::string& CharacterSelectPrefab() const { return characterSelectPrefab; }
  UICharacterSelectButton* FirstCharacterSelectButton() const;
  void InvokeOnClearSlot();
  void InvokeOnPlayerJoinedSlot();
  void PlayIfStartWithMainMenu();

  /// Full palette swap of the renderer's material.
  static void ChangeVariantWithColor(Engine::SpriteRenderer* renderer, const Core::ColorVariants* colors);
  /// The palette swap without the replacement colours, which the blend then moves.
  static void ChangeVariant(Engine::SpriteRenderer* renderer, const Core::ColorVariants* colors);
  Engine::Routine LerpVariantColorCoroutine(Engine::Ref<Engine::SpriteRenderer> renderer,
                                            std::shared_ptr<Core::ColorVariants> colors,
                                            Engine::Ref<UICharacterSelectButton> button, float duration,
                                            std::function<void()> callback);

  // ---- IMenuCharacterSelection --------------------------------------------------------------
  bool IsActive() const override { return _isActive; }
  void DeactivateConfirmation() override;
  void RefreshPanels() override;
  void PlayerJoinedSlot(int slot) override;
  void SlotCleared(int slot) override;
  void RaiseBack() override { onBack.Invoke(); }

  void Awake() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void ClearActive() { _isActive = false; }
  bool goHooked_ = false;
};

}  // namespace UI
