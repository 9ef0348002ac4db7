// The phone's preferences file: any content loads (kept aside when damaged), and a store
// that loaded saves and loads again unchanged.
#include <cstdlib>
#include <string_view>

#include "engine/storage/Preferences.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::ForgetLog forget;
  const auto path = (FuzzSupport::Scratch() / "prefs.json").string();
  FuzzSupport::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  Engine::Preferences prefs(path);
  if (prefs.loadState() != Engine::Preferences::LoadState::Loaded) return 0;
  const std::string text = prefs.Serialize();
  if (!prefs.Save()) std::abort();
  Engine::Preferences again(path);
  if (again.loadState() != Engine::Preferences::LoadState::Loaded || again.Serialize() != text) std::abort();
  return 0;
}
