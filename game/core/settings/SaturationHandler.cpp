/*
 * Keeps a base value for a volume's colour saturation so that ResetSaturation can write it back.
 * The base is read when the component is enabled and again one frame after the colour preset
 * setting changes. Awake subscribes to that setting and OnDestroy unsubscribes with the same
 * target and method.
 */
#include "game/core/settings/SaturationHandler.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/MonoExtensions.h"
#include "game/core/settings/SettingsID.h"

ENGINE_REGISTER_CLASS(SaturationHandler, "SaturationHandler");
ENGINE_REGISTER_MESSAGE(SaturationHandler, ResetSaturation);

void SaturationHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("volume", volume);
  v.Field("provider", providerName);
}

void SaturationHandler::Awake() {
  // A provider assigned beforehand wins over the name. Without either, the base is still taken in
  // OnEnable.
  if (!provider && providerName == "GameSettings") provider = &Core::GameSettings(*world());
  if (!provider) return;
  colorPresetSetting = provider->GetOrCreate<int>(SettingsID::ColorPresetID, 0);
  if (colorPresetSetting)
    colorPresetSetting->OnValueChanged.Add(
        {this, &SaturationHandler::RefreshBaseSaturationValue, "RefreshBaseSaturationValue"});
}

void SaturationHandler::OnDestroy() {
  if (provider && colorPresetSetting)
    colorPresetSetting->OnValueChanged.Remove(
        {this, &SaturationHandler::RefreshBaseSaturationValue, "RefreshBaseSaturationValue"});
}

void SaturationHandler::OnEnable() { TakeBase(); }

Core::ColorAdjustments* SaturationHandler::ca() {
  auto* v = volume.Get();
  // Until a base has been taken this answers none, so ResetSaturation cannot write the initial 0
  // to the volume.
  if (!caFound_ || !v || !v->profile.colorAdjustments) return nullptr;
  return &*v->profile.colorAdjustments;
}

bool SaturationHandler::TakeBase() {
  auto* v = volume.Get();
  // On failure the earlier base stays as it was.
  if (!v || !v->profile.colorAdjustments) return false;
  caFound_ = true;
  baseSaturationValue = v->profile.colorAdjustments->saturation;
  return true;
}

void SaturationHandler::RefreshBaseSaturationValue(int /*preset*/) {
  MonoExtensions::PlayUniqueCoroutine(this, refreshBaseSaturationValueCoroutine, RefreshRoutine());
}

Engine::Routine SaturationHandler::RefreshRoutine() {
  // Other listeners to the same change, such as PostProcessLoader, put the new preset on the
  // volume. Reading in the same frame could still find the old saturation, depending on the order
  // of the listeners.
  co_await Engine::NextFrame();
  TakeBase();
}

void SaturationHandler::ResetSaturation() {
  if (auto* adj = ca()) adj->saturation = baseSaturationValue;
}
