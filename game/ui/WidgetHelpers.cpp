/*
 * These components are independent of one another and are driven by the engine's callbacks or by
 * scene events. Those that work over time use routines and look up their objects again after each
 * wait, as these may have been destroyed meanwhile. The cursor parts are linked: CursorController
 * offers itself as the world's mouse cursor, and GlobalCursor asks for its instance at the moments
 * its mode names. The player colour asset completes itself on load.
 */
#include "game/ui/WidgetHelpers.h"

#include "engine/render/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/render/Material.h"
#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInputModule.h"
#include "game/GameInfo.h"
#include "game/ui/MenuButton.h"

ENGINE_REGISTER_CLASS(DelayedShow, "DelayedShow");
ENGINE_REGISTER_CLASS(DisplayProjectVersion, "DisplayProjectVersion");
ENGINE_REGISTER_CLASS(Core::DeactiveOnStart, "Core.DeactiveOnStart");
ENGINE_REGISTER_CLASS(Core::DotAnimation, "Core.DotAnimation");
ENGINE_REGISTER_CLASS(Core::CursorController, "Core.CursorController");
ENGINE_REGISTER_CLASS(Core::GlobalCursor, "Core.GlobalCursor");
ENGINE_REGISTER_CLASS(Core::ReloadInputActions, "Core.ReloadInputActions");
ENGINE_REGISTER_CLASS(Core::EditorObjectDeactivator, "Core.EditorObjectDeactivator");
ENGINE_REGISTER_CLASS(Core::EditorButtonDeactivator, "Core.EditorButtonDeactivator");
ENGINE_REGISTER_CLASS(Core::PlayerColorSO, "Core.PlayerColorSO");
ENGINE_REGISTER_MESSAGE(Core::EditorObjectDeactivator, Deactivate);

// ---- DelayedShow --------------------------------------------------------------------------------
void DelayedShow::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("delay", delay);
  v.Field("objects", objects);
}

void DelayedShow::OnEnable() {
  // Stopping the old routine first keeps an earlier one from showing the objects before the new
  // delay is over.
  StopRoutine(routine_);
  routine_ = StartRoutine(Show());
}

// Disabling during the delay leaves the objects hidden; the next enable hides them again and waits
// the full delay.
void DelayedShow::OnDisable() { StopRoutine(routine_); }

Engine::Routine DelayedShow::Show() {
  for (auto& o : objects)
    if (auto* go = o.Get()) go->SetActive(false);
  co_await Engine::WaitForSeconds(delay);
  for (auto& o : objects)
    if (auto* go = o.Get()) go->SetActive(true);
}

// ---- DisplayProjectVersion -----------------------------------------------------------------------
void DisplayProjectVersion::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_projectVersion", _projectVersion);
}

void DisplayProjectVersion::Start() {
  if (auto* t = _projectVersion.Get()) t->SetText(std::string("v") + Core::kGameVersion);
}

namespace Core {

// Start runs after the object's Awake, so its components are set up before it is switched off.
void DeactiveOnStart::Start() { gameObject()->SetActive(false); }

// ---- DotAnimation --------------------------------------------------------------------------------
void DotAnimation::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("tmproText", tmproText);
  v.Field("period", period);
  v.Field("text", text);
}

// The dot count is kept: a text set while two dots are showing appears with two dots and holds
// them for a full period.
void DotAnimation::Text(const std::string& value) {
  text = value;
  timer = 0;
}

void DotAnimation::Update() {
  // With no base text the label is not touched, so it keeps whatever it shows.
  if (text.empty()) return;
  timer += Engine::Time::deltaTime();
  if (timer >= period) {
    // Time beyond the period is dropped, not carried over: with a period of 1 and frames of 0.3
    // seconds, the step comes at 1.2 seconds and counting restarts from zero.
    timer = 0;
    // The count runs 0, 1, 2, 3 and back to 0, so three dots are followed by none.
    cycle = (cycle + 1) % 4;
  }
  if (auto* t = tmproText.Get()) t->SetText(text + std::string(static_cast<size_t>(cycle), '.'));
}

// ---- cursor --------------------------------------------------------------------------------------
void CursorController::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("turnOffAfterTime", turnOffAfterTime);
  v.Field("cursorCanBeActive", cursorCanBeActive);
}

void CursorController::Awake() {
  Singleton::Awake();
  auto& r = world()->services();
  // Checked after the singleton's set-up, which may have asked for this instance to be destroyed.
  // A cursor service that is already registered is kept.
  if (!IsDestroyRequested() && !r.Get<IMouseCursor>()) r.Provide<IMouseCursor>(this);
}

void CursorController::OnDestroy() {
  // Withdrawn before the base clean-up, so the world's services do not keep a pointer to a
  // destroyed component.
  world()->services().Withdraw<IMouseCursor>(this);
  Singleton::OnDestroy();
}

void GlobalCursor::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("mode", mode);
  v.Field("onAwakeCursorVisible", onAwakeCursorVisible);
  v.Field("onDisableCursorVisible", onDisableCursorVisible);
}

void GlobalCursor::Awake() {
  // The result is dropped on purpose: the request itself matters, as asking for a missing instance
  // can load the managers' scene.
  if (mode == Mode::Awake || mode == Mode::Both) (void)CursorController::Instance();
}

void GlobalCursor::OnDisable() {
  // Asking for the instance while the game quits or the world is torn down could start loading a
  // scene in the middle of the shutdown.
  if (BaseSingleton::IsQuitting() || world()->IsTearingDown()) return;
  if (mode == Mode::Disable || mode == Mode::Both) (void)CursorController::Instance();
}

// ---- ReloadInputActions --------------------------------------------------------------------------
void ReloadInputActions::Start() {
  // Without an input module on the same object no routine starts, and this component stays where
  // it is.
  if (GetComponent<Engine::UiInputModule>()) StartRoutine(Reload());
}

Engine::Routine ReloadInputActions::Reload() {
  Engine::Ref<Engine::UiInputModule> module(GetComponent<Engine::UiInputModule>());
  if (auto* m = module.Get()) m->SetEnabled(false);
  // The module stays off for a frame, so disabling and enabling are two separate steps and not one
  // that cancels out.
  co_await Engine::NextFrame{};
  if (auto* m = module.Get()) m->SetEnabled(true);
  // Removes this component and not its object. It comes last because the routine belongs to the
  // component being destroyed.
  world()->Destroy(this);
}

// ---- deactivators --------------------------------------------------------------------------------
void EditorObjectDeactivator::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("beforeDeactivate", beforeDeactivate);
}

void EditorObjectDeactivator::Deactivate() {
  // Raised first, so its handlers still find the object active.
  beforeDeactivate.Invoke();
  gameObject()->SetActive(false);
}

void EditorButtonDeactivator::VisitFields(Engine::FieldVisitor& v) {
  EditorObjectDeactivator::VisitFields(v);
  v.Field("menuButton", menuButton);
  v.Field("button", button);
}

// Replaces the base behaviour: the object stays active and beforeDeactivate is not raised; only
// the two controls are made unresponsive. Either may be missing.
void EditorButtonDeactivator::Deactivate() {
  if (auto* b = button.Get()) b->SetInteractable(false);
  if (auto* m = menuButton.Get()) {
    m->Interactable(false);
    m->interactiveOnEnable = false;
  }
}

void PlayerColorSO::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("color", color);
  v.Field("gradientTexture", gradientTexture);
  v.Field("indicator", indicator);
  Engine::MaterialByShaderField(v, "playerTextMaterial", playerTextMaterial);
}

// Needs the colour to be loaded already, since it is copied into the material once; changing the
// colour later does not alter the material.
void PlayerColorSO::OnLoaded() {
  // An authored material is the designer's choice; only a slot without one gets its colour's.
  if (playerTextMaterial) return;
  playerTextMaterial = Engine::Material::Create("UI-Default");
  // When the material could not be created, the slot stays empty and its users get a null pointer.
  if (playerTextMaterial) playerTextMaterial->SetColor(color);
}

}  // namespace Core
