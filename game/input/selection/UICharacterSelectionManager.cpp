/*
 * Runs the menu's selection screen from waking to teardown and does the palette work on the hero
 * preview's material. While enabled, the component is published as the world's
 * IMenuCharacterSelection service, which is how other code asks whether the screen is shown and
 * passes in joined or cleared slots. Shown state is a flag separate from being enabled: OnEnable
 * sets it, while the onGo event or OnDisable clears it. The set-up flag lives in the world's
 * SelectionRegistry, so it can be read without a manager. For previews, ChangeVariant writes the
 * detection values and LerpVariantColorCoroutine then moves the replacement colours over several
 * frames.
 */
#include "game/input/selection/UICharacterSelectionManager.h"

#include <algorithm>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/ColorVariants.h"
#include "game/input/PlayerSelect.h"
#include "game/input/SlotManager.h"
#include "game/input/selection/SelectionRegistry.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UICharacterViewController.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "game/input/selection/UI_ConfirmationController.h"
#include "game/ui/FeedbackPlayer.h"
#include "game/ui/StartMenuManager.h"

ENGINE_REGISTER_CLASS(UI::UICharacterSelectionManager, "UI.UICharacterSelectionManager");
ENGINE_REGISTER_MESSAGE(UI::UICharacterSelectionManager, FinishSetUp);
ENGINE_REGISTER_MESSAGE(UI::UICharacterSelectionManager, PlayIfStartWithMainMenu);
ENGINE_REGISTER_MESSAGE(UI::UICharacterSelectionManager, InvokeOnClearSlot);
ENGINE_REGISTER_MESSAGE(UI::UICharacterSelectionManager, InvokeOnPlayerJoinedSlot);

namespace UI {

// A clone takes the scene-wired references and each event's `calls`, but starts with no code
// listeners, since those are bound to the source object. The shown and hooked flags are left at
// false too, so the clone's own OnEnable subscribes its own ClearActive.
UICharacterSelectionManager::UICharacterSelectionManager(const UICharacterSelectionManager& o)
    : Core::Singleton<UICharacterSelectionManager>(o),
      characterViewController(o.characterViewController),
      UIConfirmationController(o.UIConfirmationController),
      players(o.players),
      onEnable{o.onEnable.calls, {}},
      onAwake{o.onAwake.calls, {}},
      onGo{o.onGo.calls, {}},
      onBack{o.onBack.calls, {}},
      onStartWithCharacterSelect{o.onStartWithCharacterSelect.calls, {}},
      characterSelectPrefab(o.characterSelectPrefab),
      lerpDuration(o.lerpDuration),
      firstCharacterSelectButton(o.firstCharacterSelectButton),
      plusPlayer(o.plusPlayer),
      allowDuplicates(o.allowDuplicates) {}

// The last key is spelled "AllowDuplicates", unlike its member. The shown and hooked flags are
// runtime state and are not visited.
void UICharacterSelectionManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("characterViewController", characterViewController);
  v.Field("UIConfirmationController", UIConfirmationController);
  v.Field("players", players);
  v.Field("onEnable", onEnable);
  v.Field("onAwake", onAwake);
  v.Field("onGo", onGo);
  v.Field("onBack", onBack);
  v.Field("onStartWithCharacterSelect", onStartWithCharacterSelect);
  v.Field("characterSelectPrefab", characterSelectPrefab);
  v.Field("lerpDuration", lerpDuration);
  v.Field("firstCharacterSelectButton", firstCharacterSelectButton);
  v.Field("plusPlayer", plusPlayer);
  v.Field("AllowDuplicates", allowDuplicates);
}

// Asks the service rather than the singleton: OnDisable withdraws it, so a disabled or absent
// manager gives false.
bool UICharacterSelectionManager::IsActive(Engine::World& world) {
  const IMenuCharacterSelection* m = world.services().Get<IMenuCharacterSelection>();
  return m && m->IsActive();
}

bool UICharacterSelectionManager::SetUpFinished(Engine::World& world) { return SelectionRegistry::Of(world).SetUpFinished; }

void UICharacterSelectionManager::SetUpFinished(Engine::World& world, bool value) {
  SelectionRegistry::Of(world).SetUpFinished = value;
}

UICharacterViewController* UICharacterSelectionManager::CharacterViewController() const { return characterViewController.Get(); }

UICharacterSelectButton* UICharacterSelectionManager::FirstCharacterSelectButton() const { return firstCharacterSelectButton.Get(); }

void UICharacterSelectionManager::FinishSetUp() { SetUpFinished(*world(), true); }

// The order matters to listeners: onAwake runs before the buttons are registered and the panels
// initialised, so its handlers can't count on either. Finally the world's slots drop their
// selected hero, so choices from an earlier visit don't carry over.
void UICharacterSelectionManager::Awake() {
  Singleton::Awake();
  onAwake.Invoke();
  for (UICharacterSelectButton* b : GetComponentsInChildren<UICharacterSelectButton>(true)) b->Register();
  for (UIPlayerSelection* p : GetComponentsInChildren<UIPlayerSelection>(true)) p->AwakeInit();
  for (SlotManager* s : SlotManager::GetSlots(*world())) s->SetSelected(nullptr);
}

// The service is provided first and the shown flag set last, so handlers of the events raised here
// can find this manager but still read IsActive() as false.
void UICharacterSelectionManager::OnEnable() {
  world()->services().Provide<IMenuCharacterSelection>(this);
  if (StartMenuManager* start = StartMenuManager::Instance();
      start && start->InitType() != StartMenuManager::MenuInitType::FromCharacterSelection)
    onStartWithCharacterSelect.Invoke();
  onEnable.Invoke();
  // ClearActive makes the screen count as not shown as soon as onGo is raised, even though the
  // component is still enabled. The flag keeps it from being subscribed twice.
  if (!goHooked_) onGo += Engine::Callback<>(this, &UICharacterSelectionManager::ClearActive, "ClearActive");
  goHooked_ = true;
  _isActive = true;
}

// Removes only this object's code listeners from onGo; its scene calls stay. Resetting the hook
// flag lets the next OnEnable subscribe again.
void UICharacterSelectionManager::OnDisable() {
  onGo.code.RemoveTarget(this);
  goHooked_ = false;
  _isActive = false;
  world()->services().Withdraw<IMenuCharacterSelection>(this);
}

void UICharacterSelectionManager::OnDestroy() {
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

void UICharacterSelectionManager::InvokeOnClearSlot() {
  if (OnClearSlot.Count() > 0) OnClearSlot.Invoke();
}

void UICharacterSelectionManager::InvokeOnPlayerJoinedSlot() {
  if (OnPlayerJoinedSlot.Count() > 0) OnPlayerJoinedSlot.Invoke();
}

// Plays the feedback only while the world has no last active player.
void UICharacterSelectionManager::PlayIfStartWithMainMenu() {
  if (PlayerSelect::LastActivePlayer(*world())) return;
  if (FeedbackPlayer* f = plusPlayer.Get()) f->PlayFeedbacks();
}

void UICharacterSelectionManager::DeactivateConfirmation() {
  if (UI_ConfirmationController* c = UIConfirmationController.Get()) c->Deactivate();
}

void UICharacterSelectionManager::RefreshPanels() { UIPlayerSelection::Refresh(*world()); }

// The slot number is dropped here and in SlotCleared: listeners learn that something changed, not
// where.
void UICharacterSelectionManager::PlayerJoinedSlot(int /*slot*/) { InvokeOnPlayerJoinedSlot(); }

void UICharacterSelectionManager::SlotCleared(int /*slot*/) { InvokeOnClearSlot(); }

// ---- the preview's palette swap --------------------------------------------------------------

namespace {
// Writes each swap into the material properties numbered by its index. A null renderer, material
// or colour set leaves the material as it was.
void WriteSwaps(Engine::SpriteRenderer* renderer, const Core::ColorVariants* colors, bool withInsert) {
  Engine::Material* m = renderer ? renderer->material() : nullptr;
  if (!m || !colors) return;
  // Slot 0's keyword stands for the whole set: a shader without it gets the property values but no
  // keyword changes.
  const bool keyworded = m->shader() && m->shader()->HasKeyword("_ENABLE_0");
  if (keyworded)
    for (size_t i = 0; i < Core::ColorVariants::MaxSwaps; ++i) m->DisableKeyword("_ENABLE_" + std::to_string(i));
  // The keywords were switched off first so that a shorter palette leaves no old slots on: going
  // from five swaps to three enables 0 to 2 and leaves 3 and 4 off.
  for (size_t i = 0; i < colors->variants.size(); ++i) {
    const Core::ColorSwap& s = colors->variants[i];
    const std::string n = std::to_string(i);
    m->SetColor("_DetectColor1_" + n, s.detectColor1);
    m->SetColor("_DetectColor2_" + n, s.detectColor2);
    m->SetFloat("_DetectTolerance_" + n, s.detectTolerance);
    // Left out for ChangeVariant, so the material keeps its present replacement colours as the
    // starting point of the blend.
    if (withInsert) m->SetColor("_ColorToInsert_" + n, s.colorToInsert);
    m->SetVector("_CompareFactorsHSV_" + n, {s.compareFactorsHSV.x, s.compareFactorsHSV.y, s.compareFactorsHSV.z, 0});
    if (keyworded) m->EnableKeyword("_ENABLE_" + n);
  }
}

Engine::Color Lerp(Engine::Color a, Engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Blends from the material's present colour, not from a stored start, so repeated calls with a
// growing `t` close the gap faster than a straight line. From 0 towards 1, `t` of 0.25 gives 0.25,
// then `t` of 0.5 gives 0.25 + 0.75 * 0.5 = 0.625. At `t` = 1 it lands on the target. A missing
// property gets the target at once.
void MoveSlot(Engine::Material& m, size_t i, Engine::Color target, float t) {
  const std::string name = "_ColorToInsert_" + std::to_string(i);
  m.SetColor(name, m.HasProperty(name) ? Lerp(m.GetColor(name), target, t) : target);
}
}  // namespace

void UICharacterSelectionManager::ChangeVariantWithColor(Engine::SpriteRenderer* renderer, const Core::ColorVariants* colors) {
  WriteSwaps(renderer, colors, true);
}

void UICharacterSelectionManager::ChangeVariant(Engine::SpriteRenderer* renderer, const Core::ColorVariants* colors) {
  WriteSwaps(renderer, colors, false);
}

// Takes references and shared ownership by value because the arguments must outlive the caller's
// frame across the waits. The renderer is looked up again each frame, as it may be destroyed in
// between.
Engine::Routine UICharacterSelectionManager::LerpVariantColorCoroutine(Engine::Ref<Engine::SpriteRenderer> renderer,
                                                                       std::shared_ptr<Core::ColorVariants> colors,
                                                                       Engine::Ref<UICharacterSelectButton> button,
                                                                       float duration, std::function<void()> callback) {
  // Ending here does not run the callback, unlike losing the renderer during the blend.
  if (!renderer.Get() || !button.Get()) co_return;
  const auto hero = button->Character;
  // Copied up front, so the fallback colours stay the same if the button is given another hero
  // during the blend.
  const std::vector<Engine::Color> defaults = hero ? hero->defaultColors : std::vector<Engine::Color>{};
  float elapsed = 0;
  while (true) {
    Engine::SpriteRenderer* r = renderer.Get();
    // Tested before the step, so the callback comes one frame after the final colours. With a
    // duration of 1 and frames of 0.4, `t` is 0.4, 0.8 and 1, and the fourth pass calls back. A
    // duration of 0 calls back at once and writes no colour.
    if (elapsed >= duration || !r) {
      if (callback) callback();
      co_return;
    }
    elapsed += Engine::Time::deltaTime();
    const float t = duration > 0 ? std::clamp(elapsed / duration, 0.f, 1.f) : 1.f;
    if (Engine::Material* m = r->material()) {
      if (colors) {
        for (size_t i = 0; i < colors->variants.size(); ++i) MoveSlot(*m, i, colors->variants[i].colorToInsert, t);
        // Slots beyond the variant's own return to the hero's defaults: with three swaps and five
        // defaults, slots 3 and 4 move to defaults 3 and 4.
        for (size_t i = colors->variants.size(); i < defaults.size(); ++i) MoveSlot(*m, i, defaults[i], t);
      } else if (button.Get() && button->Character) {
        for (size_t i = 0; i < defaults.size(); ++i) MoveSlot(*m, i, defaults[i], t);
      }
    }
    co_await Engine::NextFrame();
  }
}

}  // namespace UI
