// The physics settings file: any text gives settings (defaults for what cannot be read),
// and the layer matrix stays symmetric.
#include <cstdlib>
#include <string_view>

#include "engine/physics/PhysicsSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::ForgetLog forget;
  auto s = Engine::PhysicsSettings::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b)
      if (s.LayersCollide(a, b) != s.LayersCollide(b, a)) std::abort();
  (void)s.NameToLayer("Default");
  return 0;
}
