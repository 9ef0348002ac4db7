#pragma once
// Remembers the base colour saturation of a post-processing volume, re-reads it one frame
// after the colour preset changes, and can put the volume's saturation back to it.
#include <string>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/settings/PostProcessVolume.h"

class SaturationHandler : public Engine::Component {
 public:
  Engine::Ref<Core::PostProcessVolume> volume;
  Engine::SettingsProvider* provider = nullptr;  // optional; without one no refresh follows a preset change
  /// Scene data names the provider: "GameSettings" is the game's settings, empty none.
  std::string providerName;
  Engine::Setting<int>* colorPresetSetting = nullptr;
  float baseSaturationValue = 0;
  Engine::RoutineHandle refreshBaseSaturationValueCoroutine;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void RefreshBaseSaturationValue(int preset);
  /// Puts the volume's saturation back to the base (bound to scene events).
  void ResetSaturation();
  /// The volume's colour adjustments, once found; none when the profile has none.
  Core::ColorAdjustments* ca();
  ENGINE_CLONEABLE(SaturationHandler)

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool TakeBase();
  Engine::Routine RefreshRoutine();
  bool caFound_ = false;
};
