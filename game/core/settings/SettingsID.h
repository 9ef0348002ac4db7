#pragma once
// The setting keys the code uses.
#include <string>

struct SettingsID {
  static constexpr const char* masterVolID = "audioMasterVolume";
  static constexpr const char* soundtrackVolID = "audioMusicVolume";
  static constexpr const char* SFXVolID = "audioEffectVolume";
  static constexpr const char* originalSoundtrackID = "originalSoundtrack";
  static constexpr const char* LanguageID = "language";
  static constexpr const char* ColorPresetID = "colorPreset";
  static constexpr const char* modeID = "mode";
  static constexpr const char* fpsID = "fps";
  static constexpr const char* GraphicalPresetID = "graphicalPreset";
  static constexpr const char* GrainID = "grain";
  static constexpr const char* bindingID = "binding";
  static constexpr const char* vibrationsLevel = "vibrationsLevel";
  static constexpr const char* shakes = "shakes";
  static constexpr const char* firstLaunch = "firstLaunch";
  static constexpr const char* characterIndicator = "characterIndicator";
  static constexpr const char* vSync = "vSync";
};

namespace Engine {
class SettingsProvider;
class World;
}

namespace Core {
/// The game's settings provider of `world`: the components that take a provider use it unless
/// the scene gives them another.
Engine::SettingsProvider& GameSettings(Engine::World& world);
/// The provider a scene names: "GameSettings" or nothing is the game's; any other name is
/// logged and answers none.
Engine::SettingsProvider* SettingsProviderNamed(Engine::World& world, const std::string& name);
}  // namespace Core
