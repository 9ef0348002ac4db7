// Binding overrides kept in the save store, applied to the game's real input actions: any
// text is applied or refused, and applied overrides save as text that applies again.
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/input/InputActionAsset.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::unique_ptr<Engine::InputActionAsset> g_asset;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::QuietLog();
  g_asset = Engine::InputActionAsset::LoadFromFile(BRAWLER_SOURCE_DIR "/assets/input/PlayerControls.json");
  if (!g_asset) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::ForgetLog forget;
  g_asset->LoadBindingOverridesFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string saved = g_asset->SaveBindingOverridesAsJson();
  g_asset->LoadBindingOverridesFromJson(saved);
  if (g_asset->SaveBindingOverridesAsJson() != saved) std::abort();
  return 0;
}
