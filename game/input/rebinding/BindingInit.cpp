#include "game/input/rebinding/BindingInit.h"

#include <memory>

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputActionAsset.h"
#include "engine/scene/World.h"
#include "engine/storage/Preferences.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/PlatformBackends.h"
#include "game/input/InputManager.h"
#include "game/input/rebinding/StoredBindings.h"

namespace UI {

ENGINE_REGISTER_CLASS(BindingInit, "BindingInit");
ENGINE_REGISTER_CLASS(RebindSaveLoad, "RebindSaveLoad");

namespace {
void RaiseBindingsChanged(Engine::World& world, Engine::InputActionAsset* asset) {
  if (InputManager* im = world.services().Get<InputManager>()) im->OnBindingsChanged.Invoke(asset);
}

// The phone keeps its preferences in the back-end; elsewhere the world keeps one store.
struct RunPreferences {
  std::unique_ptr<Engine::Preferences> own;
};
Engine::Preferences& PreferencesOf(Engine::World& world) {
  if (auto* phone = dynamic_cast<Porting::AndroidPlatform*>(Porting::GameServices::currentPlatform))
    return phone->preferences();
  auto& state = world.services().State<RunPreferences>();
  if (!state.own) state.own = std::make_unique<Engine::Preferences>(Engine::Preferences::DefaultFilePath());
  return *state.own;
}
}  // namespace

void BindingInit::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("provider", provider);
  v.Field("inputActions", inputActions);
}

void BindingInit::Init() {
  auto asset = StoredBindings::SharedAsset(*world(), inputActions);
  if (!asset) return;
  StoredBindings::LoadStored(*asset, this);
  RaiseBindingsChanged(*world(), asset.get());
}

void RebindSaveLoad::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("actions", actions);
}

void RebindSaveLoad::OnEnable() {
  unreadable_ = false;
  const std::string text = PreferencesOf(*world()).GetString(kPreferenceKey);
  if (text.empty()) return;
  auto asset = StoredBindings::SharedAsset(*world(), actions);
  if (!asset) return;
  unreadable_ = !asset->LoadBindingOverridesFromJson(text);
  loadedAs_ = asset->SaveBindingOverridesAsJson();
  RaiseBindingsChanged(*world(), asset.get());
}

void RebindSaveLoad::OnDisable() {
  // Never loaded: nothing was rebound and nothing was kept (the run may be ending).
  auto asset = StoredBindings::FindShared(*world(), actions);
  if (!asset) return;
  const std::string text = asset->SaveBindingOverridesAsJson();
  if (unreadable_ && text == loadedAs_) return;
  Engine::Preferences& prefs = PreferencesOf(*world());
  // Already kept: no write (the run may be ending with its folder gone).
  const std::string kept = prefs.GetString(kPreferenceKey);
  if (kept == text || (kept.empty() && text == Engine::InputActionAsset().SaveBindingOverridesAsJson())) return;
  prefs.SetString(kPreferenceKey, text);
  static_cast<void>(prefs.Save());  // a failed write is logged by the store
}

}  // namespace UI
