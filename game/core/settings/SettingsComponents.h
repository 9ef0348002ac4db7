#pragma once
// Start-up components that apply settings: the storage of the settings in the save store,
// the language, vertical sync, and post-processing, screen mode and frame rate.
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/settings/ScreenSettings.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/Singleton.h"
#include "game/core/settings/PostProcessVolume.h"
#include "game/core/settings/SettingsID.h"

/// Routes the settings provider's storage into the save store (one JSON text under the
/// provider's key), then loads the settings from it.
class SettingsSaveOverride : public Engine::Component {
 public:
  Engine::SettingsProvider* provider = nullptr;  // none: the game's provider
  void Awake() override;
  ENGINE_CLONEABLE(SettingsSaveOverride)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

/// Selects a locale by index in place of the world's localisation (a world without string tables).
class ILocaleSelector {
 public:
  virtual ~ILocaleSelector() = default;
  virtual void SelectLocale(int index) = 0;
};

class LanguageInit : public Engine::Component {
 public:
  Engine::SettingsProvider* provider = nullptr;
  void Start() override;
  ENGINE_CLONEABLE(LanguageInit)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class VsyncInit : public Engine::Component {
 public:
  Engine::SettingsProvider* provider = nullptr;
  void Start() override;
  ENGINE_CLONEABLE(VsyncInit)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class PostProcessLoader : public Engine::Component {
 public:
  Engine::SettingsProvider* provider = nullptr;
  std::vector<std::shared_ptr<Core::Presets::ColorPreset>> colorPresets;
  std::vector<std::shared_ptr<Core::Presets::GraphicalPreset>> graphicalPresets;
  Engine::Ref<Core::PostProcessVolume> volume;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;
  void RefreshColorPreset(int presetID);
  void RefreshGraphicalPreset(int presetID);
  void RefreshMode(int modeID);
  void RefreshGrain(bool enabled);
  void RefreshFPS(int fpsID);
  Engine::Resolution GetResolution(int modeID);
  float GetDefaultSaturation();
  ENGINE_CLONEABLE(PostProcessLoader)

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::SettingsProvider& Provider();
  bool subscribed_ = false;
};

/// Stands in for the platform's game centre; does nothing on this platform.
class AppleGameCenter : public Core::Singleton<AppleGameCenter> {
 public:
  ENGINE_CLONEABLE(AppleGameCenter)
};
