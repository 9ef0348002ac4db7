// The settings text kept in the save store: any text is read or refused, and settings that
// were read write out as text that reads again.
#include <cstdlib>
#include <string>

#include "engine/settings/SettingsProvider.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::ForgetLog forget;
  Engine::SettingsProvider settings;
  settings.GetOrCreate<int>("ColorPreset", 0);
  settings.GetOrCreate<bool>("vSync", false);
  settings.GetOrCreate<float>("MusicVolume", 1.0f);
  settings.GetOrCreate<std::string>("Language", "en");
  if (!settings.FromJson(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  settings.Apply(false);
  Engine::SettingsProvider again;
  if (!again.FromJson(settings.ToJson())) std::abort();
  return 0;
}
