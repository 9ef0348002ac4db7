/*
 * Moves binding overrides, as one JSON text, between the page's action asset, the save store and
 * the players. Saving and cancelling each start a static routine on the services object that waits
 * a frame: the first reads the asset and writes the store, the second reads the store and loads
 * the asset. Resetting works at once and leaves the store alone. All three end up in
 * DistributeToPlayers, which loads the text into each player's own actions. The routines carry the
 * asset themselves, so actions() has to fill asset_ before they are started.
 */
#include "game/input/rebinding/DeviceBindingsHandler.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/PlayerInput.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"
#include "game/input/InputManager.h"
#include "game/input/rebinding/RebindActionUI.h"
#include "game/input/rebinding/StoredBindings.h"
#include "game/ui/hints/HintSystem.h"

namespace UI {

ENGINE_REGISTER_CLASS(DeviceBindingsHandler, "DeviceBindingsHandler");
ENGINE_REGISTER_MESSAGE(DeviceBindingsHandler, SaveSettings);
ENGINE_REGISTER_MESSAGE(DeviceBindingsHandler, CancelChanges);
ENGINE_REGISTER_MESSAGE(DeviceBindingsHandler, ResetAllBindings);
ENGINE_REGISTER_MESSAGE(DeviceBindingsHandler, CheckIfAllBindingsAssigned);
ENGINE_REGISTER_MESSAGE(DeviceBindingsHandler, UpdateBindingDisplay);
ENGINE_REGISTER_MESSAGE(DeviceBindingsHandler, NextDirectionSet);

namespace {
// Extends the key of the override text, so the direction set is a separate entry beside it.
const std::string kDirectionSetKey = std::string(DeviceBindingsHandler::saveFileKey) + "_currentDirectionSet";
}

void DeviceBindingsHandler::IgnoreBindings::VisitFields(Engine::FieldVisitor& v) {
  v.Field("ControllerType", ControllerType);
  v.Field("Bindings", Bindings);
}

void DeviceBindingsHandler::DirectionsSet::VisitFields(Engine::FieldVisitor& v) {
  v.Field("paths", paths);
  v.Field("swappableDirectionsTarget", swappableDirectionsTarget);
  v.Field("swappableDirectionsUITarget", swappableDirectionsUITarget);
  v.Field("swappableLeftTarget", swappableLeftTarget);
  v.Field("swappableRightTarget", swappableRightTarget);
  v.Field("swappableATargets", swappableATargets);
  v.Field("swappableDTargets", swappableDTargets);
  v.Field("swappableFTarget", swappableFTarget);
  v.Field("swappableJumpAttackTarget", swappableJumpAttackTarget);
  v.Field("fakeTexts", fakeTexts);
}

// asset_ is not visited, because actions() fetches it from the inputActions path.
void DeviceBindingsHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("inputActions", inputActions);
  v.Field("targetControlScheme", targetControlScheme);
  v.Field("settings", settings);
  v.Field("rebindSettings", rebindSettings);
  v.Field("IgnoreBindingslist", IgnoreBindingslist);
  v.Field("swappableDirections", swappableDirections);
  v.Field("directionsText", directionsText);
  v.Field("okButton", okButton);
  v.Field("dirButton", dirButton);
  v.Field("SwappableBindingsList", SwappableBindingsList);
  v.Field("ActionDuplicateIgnoreList", ActionDuplicateIgnoreList);
  v.Field("currentDirectionSet", currentDirectionSet);
}

void DeviceBindingsHandler::Awake() {
  if (!actions()) Engine::Log::ErrorOn(this, "Controls page: no action asset at {}", inputActions);
}

// Fetches the asset on first use and keeps it. A failed fetch is not remembered, so the next call
// tries again; without a world the result is none.
Engine::InputActionAsset* DeviceBindingsHandler::actions() {
  // Rows may ask before the page woke (their object woke first).
  if (!asset_ && world()) asset_ = StoredBindings::SharedAsset(*world(), inputActions);
  return asset_.get();
}

void DeviceBindingsHandler::OnEnable() {
  UpdateBindingDisplay();
  SetOkInteractable(true);
}

void DeviceBindingsHandler::Update() {
  // Polled every frame because the player can switch between keyboard and pad while the page is
  // open.
  if (Engine::GameObject* dir = dirButton.Get())
    dir->SetActive(Core::ControllerTypeSource::CurrentControllerType(this) == Core::ControllerType::Keyboard);
}

void DeviceBindingsHandler::StartOnServices(Engine::Routine routine) {
  // The page may close in the same frame; the persistent services object outlives it.
  Porting::GameServices* services = Porting::GameServices::Instance.Get();
  // An inactive services object is passed over as well as a missing one; the page then runs the
  // routine itself.
  if (services && services->gameObject()->activeInHierarchy()) services->StartRoutine(std::move(routine));
  else StartRoutine(std::move(routine));
}

void DeviceBindingsHandler::SaveSettings() {
  // Called only to fill asset_, which the next line hands to the routine.
  actions();
  StartOnServices(SaveLater(Engine::Ref<DeviceBindingsHandler>(this), asset_, currentDirectionSet, world()));
}

// Static, with its arguments held by value, so it touches no member of a page that may be
// destroyed during the wait. The shared pointer keeps the asset alive; the world is a plain
// pointer and must outlast the frame.
Engine::Routine DeviceBindingsHandler::SaveLater(Engine::Ref<DeviceBindingsHandler> page,
                                                 std::shared_ptr<Engine::InputActionAsset> asset, int directionSet,
                                                 Engine::World* world) {
  co_await Engine::NextFrame();
  if (!asset) co_return;
  // A page that still exists supplies its current direction set; otherwise the value captured when
  // saving was requested is stored.
  if (DeviceBindingsHandler* p = page.Get()) directionSet = p->currentDirectionSet;
  const std::string text = asset->SaveBindingOverridesAsJson();
  if (Porting::SaveManager* store = Porting::GameServices::SaveManager) {
    // Stored text we could not read stays until the player has rebound something: saving the
    // defaults over it would lose it for nothing.
    const bool nothingChanged = text == Engine::InputActionAsset().SaveBindingOverridesAsJson();
    if (!(nothingChanged && StoredBindings::StoredTextUnreadable())) store->Set(saveFileKey, text);
    // Stored even when the override text above was held back.
    store->Set(kDirectionSetKey, static_cast<int32_t>(directionSet));
  }
  // Players get the new text even when there is no store to write to.
  DistributeToPlayers(*world, text);
}

void DeviceBindingsHandler::CancelChanges() {
  actions();
  StartOnServices(CancelLater(Engine::Ref<DeviceBindingsHandler>(this), asset_, world()));
}

// Works like SaveLater in the other direction: the stored text is read after the wait and replaces
// what the page had changed.
Engine::Routine DeviceBindingsHandler::CancelLater(Engine::Ref<DeviceBindingsHandler> page,
                                                   std::shared_ptr<Engine::InputActionAsset> asset, Engine::World* world) {
  co_await Engine::NextFrame();
  const std::string text = StoredBindings::Text();
  Porting::SaveManager* store = Porting::GameServices::SaveManager;
  // Without a store, or without a saved value, the direction set falls back to 0.
  if (DeviceBindingsHandler* p = page.Get()) p->currentDirectionSet = store ? store->Get<int32_t>(kDirectionSetKey, 0) : 0;
  if (asset) StoredBindings::Load(*asset, text, page.Get());
  DistributeToPlayers(*world, text);
}

void DeviceBindingsHandler::RaiseBindingsChanged(Engine::World& world, Engine::InputActionAsset* asset) {
  if (InputManager* im = world.services().Get<InputManager>()) im->OnBindingsChanged.Invoke(asset);
}

void DeviceBindingsHandler::DistributeToPlayers(Engine::World& world, const std::string& text) {
  InputManager* im = world.services().Get<InputManager>();
  if (!im) return;
  // Runs over a copy of the list, since listeners of the change event are called inside the loop
  // and one that adds or removes a player would otherwise invalidate the iteration.
  for (const Engine::Ref<Engine::PlayerInput>& ref : std::vector<Engine::Ref<Engine::PlayerInput>>(im->playerInputs)) {
    Engine::PlayerInput* player = ref.Get();
    if (!player || !player->actions()) continue;
    StoredBindings::Load(*player->actions(), text, im);
    im->OnBindingsChanged.Invoke(player->actions());
  }
}

// Clears one device kind only: after a reset on the keyboard, overrides in the pad groups remain
// and are still part of the text given to the players.
void DeviceBindingsHandler::ResetAllBindings() {
  if (!actions()) return;
  if (Core::ControllerTypeSource::CurrentControllerType(this) == Core::ControllerType::Keyboard) {
    asset_->RemoveBindingOverridesInGroup("Keyboard");
  } else {
    // Every controller type other than the keyboard lands here, so all three pad groups are
    // cleared together.
    for (const char* group : {"Pad", "Gamepad", "Joystick"}) asset_->RemoveBindingOverridesInGroup(group);
  }
  RaiseBindingsChanged(*world(), asset_.get());
  UpdateBindingDisplay();
  currentDirectionSet = 0;
  // The text must be taken after the removal above, or the players would get the old overrides
  // back.
  DistributeToPlayers(*world(), asset_->SaveBindingOverridesAsJson());
  CheckIfAllBindingsAssigned();
  // The prompts redraw with the controls as they are now.
  if (UI_Hint::HintSystem* hints = UI_Hint::HintSystem::Of(this)) {
    hints->gameObject()->SetActive(false);
    hints->gameObject()->SetActive(true);
  }
}

void DeviceBindingsHandler::UpdateBindingDisplay() {
  for (const Engine::Ref<RebindActionUI>& row : rebindSettings)
    if (RebindActionUI* r = row.Get()) r->UpdateBindingDisplay();
}

void DeviceBindingsHandler::CheckIfAllBindingsAssigned() {
  UpdateBindingDisplay();
  // Without an asset the answer is no, so OK is switched off.
  bool all = actions() != nullptr;
  if (asset_)
    for (const auto& map : asset_->actionMaps())
      for (const Engine::InputBinding& b : map->bindings())
        if (b.effectivePath().empty()) all = false;
  SetOkInteractable(all);
}

void DeviceBindingsHandler::SetOkInteractable(bool on) {
  if (Engine::Button* ok = okButton.Get()) ok->SetInteractable(on);
}

// A page without an OK button reports false.
bool DeviceBindingsHandler::OkInteractable() const {
  const Engine::Button* ok = okButton.Get();
  return ok && ok->interactable();
}

// The first entry with a matching type wins. The result points into IgnoreBindingslist, so it must
// not be kept across a change to that list.
const std::vector<std::string>* DeviceBindingsHandler::GetList(Core::ControllerType controllerType) const {
  for (const IgnoreBindings& entry : IgnoreBindingslist)
    if (entry.ControllerType == controllerType) return &entry.Bindings;
  Engine::Log::InfoOn(this, "Bindings list not found");
  return nullptr;
}

}  // namespace UI
