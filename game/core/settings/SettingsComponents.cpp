/*
 * Applies stored settings at start-up and keeps the screen and the post-processing volume in step
 * with later changes. SettingsSaveOverride works in Awake, so the settings are loaded from the
 * save store before the other components read them in Start. Those components share one provider,
 * the game's unless they were given another, and so see the same setting objects.
 * PostProcessLoader goes on listening to its settings until it is destroyed.
 */
#include "game/core/settings/SettingsComponents.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/settings/SettingsStorage.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"
#include "game/core/settings/LanguagesHelper.h"

ENGINE_REGISTER_CLASS(SettingsSaveOverride, "SettingsSaveOverride");
ENGINE_REGISTER_CLASS(LanguageInit, "LanguageInit");
ENGINE_REGISTER_CLASS(VsyncInit, "VsyncInit");
ENGINE_REGISTER_CLASS(PostProcessLoader, "PostProcessLoader");
ENGINE_REGISTER_CLASS(AppleGameCenter, "AppleGameCenter");
ENGINE_REGISTER_CLASS(Core::Presets::ColorPreset, "Core.Presets.ColorPreset");
ENGINE_REGISTER_CLASS(Core::Presets::GraphicalPreset, "Core.Presets.GraphicalPreset");

namespace Core {
Engine::SettingsProvider& GameSettings(Engine::World& world) {
  return world.services().State<Engine::SettingsProvider>();
}

Engine::SettingsProvider* SettingsProviderNamed(Engine::World& world, const std::string& name) {
  if (name.empty() || name == "GameSettings") return &GameSettings(world);
  Engine::Log::Error("No settings provider named \"{}\"", name);
  return nullptr;
}
}  // namespace Core

namespace {
// Dereferences the component's world when no provider was given, so it needs a component that is
// already in a world.
Engine::SettingsProvider& Or(Engine::SettingsProvider* p, const Engine::Component& near) {
  return p ? *p : Core::GameSettings(*near.world());
}
}  // namespace

// ---- storage in the save store -----------------------------------------------------------------
void SettingsSaveOverride::Awake() {
  auto& settings = Or(provider, *this);
  // The three functions look the save store up on each call instead of capturing it, so a store
  // that is set or replaced later is picked up. While there is none they do nothing.
  auto load = [](const std::string& key, Engine::SettingsProvider& s) {
    auto* store = Porting::GameServices::SaveManager;
    if (!store) return;
    const std::string json = store->Get<std::string>(key, "");
    // Empty text means nothing was saved under this key; the settings then keep their present
    // values.
    if (!json.empty()) s.FromJson(json);
  };
  auto save = [](const std::string& key, Engine::SettingsProvider& s) {
    if (auto* store = Porting::GameServices::SaveManager) store->Set<std::string>(key, s.ToJson(), true);
  };
  auto del = [](const std::string& key, Engine::SettingsProvider&) {
    if (auto* store = Porting::GameServices::SaveManager) store->Delete(key);
  };
  // The storage has to be in place before Load, which would otherwise not read from the save
  // store.
  settings.SetStorage(std::make_shared<Engine::FunctionSettingsStorage>(load, save, del));
  settings.Load();
}

// ---- language ----------------------------------------------------------------------------------
void LanguageInit::Start() {
  // Must come before the system language is looked up, because the index depends on the region:
  // with EU, "fr" gives 4 and not 5.
  LanguagesHelper::SetRegion();
  auto& settings = Or(provider, *this);
  auto* language = settings.GetOrCreate<int>(SettingsID::LanguageID, 0);
  if (!language) return;
  if (!language->HasUserValue()) {
    language->SetAndApply(LanguagesHelper::GetIndexForSystemLanguage());
    // Chosen once, on the first start; later starts keep the player's choice.
    settings.Save();
  }
  // A registered selector takes over completely; the world's localisation is asked only when there
  // is none. Both receive the same index.
  if (auto* selector = Engine::ServiceRegistry::Find<ILocaleSelector>(this))
    selector->SelectLocale(language->Value());
  else
    Engine::Localization::Of(*world()).SelectLocale(language->Value());
}

// ---- vertical sync -----------------------------------------------------------------------------
void VsyncInit::Start() {
  // Writes false at each start, whatever value the setting held before.
  if (auto* s = Or(provider, *this).GetOrCreate<bool>(SettingsID::vSync, false)) s->SetAndApply(false);
}

// ---- post-processing, screen mode and frame rate ------------------------------------------------
Engine::SettingsProvider& PostProcessLoader::Provider() { return Or(provider, *this); }

// Just the preset lists come from scene data; the volume is looked up on the same object in Start.
// The order of each list matters, since a preset's position is the value stored in its setting.
void PostProcessLoader::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("colorPresets", colorPresets);
  v.Field("graphicalPresets", graphicalPresets);
}

// Each setting is applied once by hand and then subscribed to, since subscribing alone would leave
// the present value unapplied until the next change. If one of the five settings cannot be had,
// nothing is applied and nothing subscribed. The frame rate comes last: RefreshFPS sets the
// resolution again, together with the full-screen mode and rate, so its call decides the final
// screen state.
void PostProcessLoader::Start() {
  volume = GetComponent<Core::PostProcessVolume>();
  if (!volume) return;
  auto& s = Provider();
  auto* color = s.GetOrCreate<int>(SettingsID::ColorPresetID, 0);
  auto* graphical = s.GetOrCreate<int>(SettingsID::GraphicalPresetID, 0);
  auto* mode = s.GetOrCreate<int>(SettingsID::modeID, 0);
  auto* fps = s.GetOrCreate<int>(SettingsID::fpsID, 0);
  auto* grain = s.GetOrCreate<bool>(SettingsID::GrainID, false);
  if (!color || !graphical || !mode || !fps || !grain) return;
  RefreshColorPreset(color->Value());
  color->OnValueChanged.Add({this, &PostProcessLoader::RefreshColorPreset, "RefreshColorPreset"});
  RefreshGraphicalPreset(graphical->Value());
  graphical->OnValueChanged.Add({this, &PostProcessLoader::RefreshGraphicalPreset, "RefreshGraphicalPreset"});
  RefreshMode(mode->Value());
  mode->OnValueChanged.Add({this, &PostProcessLoader::RefreshMode, "RefreshMode"});
  RefreshGrain(grain->Value());
  grain->OnValueChanged.Add({this, &PostProcessLoader::RefreshGrain, "RefreshGrain"});
  RefreshFPS(fps->Value());
  fps->OnValueChanged.Add({this, &PostProcessLoader::RefreshFPS, "RefreshFPS"});
  subscribed_ = true;
}

void PostProcessLoader::OnDestroy() {
  // Start can return early, without a volume or a setting; then there is nothing to remove.
  if (!subscribed_) return;
  auto& s = Provider();
  // Uses Get here, so that tearing down does not create settings that are no longer there.
  if (auto* c = s.Get<int>(SettingsID::ColorPresetID)) c->OnValueChanged.RemoveTarget(this);
  if (auto* g = s.Get<int>(SettingsID::GraphicalPresetID)) g->OnValueChanged.RemoveTarget(this);
  if (auto* m = s.Get<int>(SettingsID::modeID)) m->OnValueChanged.RemoveTarget(this);
  if (auto* f = s.Get<int>(SettingsID::fpsID)) f->OnValueChanged.RemoveTarget(this);
  if (auto* g = s.Get<bool>(SettingsID::GrainID)) g->OnValueChanged.RemoveTarget(this);
}

void PostProcessLoader::RefreshColorPreset(int presetID) {
  auto* v = volume.Get();
  // An index outside the list or an empty slot is logged and leaves the volume with its former
  // look. With three presets, 0 to 2 are accepted.
  if (v && presetID >= 0 && presetID < static_cast<int>(colorPresets.size()) && colorPresets[presetID]) {
    colorPresets[presetID]->ApplyPreset(*v);
    return;
  }
  Engine::Log::Error("RefreshColorPreset: ERROR");
}

void PostProcessLoader::RefreshGraphicalPreset(int presetID) {
  auto* v = volume.Get();
  if (v && presetID >= 0 && presetID < static_cast<int>(graphicalPresets.size()) && graphicalPresets[presetID]) {
    graphicalPresets[presetID]->ApplyPreset(*v);
    return;
  }
  Engine::Log::Error("RefreshGraphicalPreset: ERROR");
}

Engine::Resolution PostProcessLoader::GetResolution(int modeID) {
  const auto& list = Provider().Screen().Resolutions();
  // Mode 0 is the first resolution and any other mode the second. With a single entry in the list,
  // each mode gives that one.
  if (modeID == 0 || list.size() < 2) return list.front();
  return list[1];
}

void PostProcessLoader::RefreshMode(int modeID) {
  auto& screen = Provider().Screen();
  // Passes the present screen mode back in, so that just the resolution changes.
  screen.SetResolution(GetResolution(modeID), screen.State().mode);
}

void PostProcessLoader::RefreshGrain(bool enabled) {
  auto* v = volume.Get();
  if (!v) {
    Engine::Log::Error("RefreshGrain: ERROR");
    return;
  }
  // A profile without film grain is left alone and not logged; the setting does not add the
  // effect.
  if (v->profile.filmGrain) v->profile.filmGrain->active = enabled;
}

void PostProcessLoader::RefreshFPS(int fpsID) {
  // 0 means 30 frames per second and 1 means 60; any other value leaves the screen as it is.
  if (fpsID != 0 && fpsID != 1) return;
  const int rate = fpsID == 1 ? 60 : 30;
  auto& s = Provider();
  auto* mode = s.GetOrCreate<int>(SettingsID::modeID, 0);
  // The size and the rate are set in one call, so the size is derived again from the mode setting.
  // Otherwise a change of frame rate could undo the player's choice of mode.
  const Engine::Resolution r = GetResolution(mode ? mode->Value() : 0);
  auto& screen = s.Screen();
  screen.SetResolution(r.width, r.height, Engine::FullScreenMode::ExclusiveFullScreen, rate, 1);
  screen.SetVSyncCount(1);
  screen.SetMaxQueuedFrames(1);
  screen.SetTargetFrameRate(rate);
}

float PostProcessLoader::GetDefaultSaturation() {
  auto* color = Provider().GetOrCreate<int>(SettingsID::ColorPresetID, 0);
  const int id = color ? color->Value() : 0;
  // Checks the same bounds as RefreshColorPreset, but answers 0 without logging. The value comes
  // from the preset asset, so later changes to the volume's own saturation do not show in it.
  if (id < 0 || id >= static_cast<int>(colorPresets.size()) || !colorPresets[id]) return 0;
  return colorPresets[id]->Saturation();
}
