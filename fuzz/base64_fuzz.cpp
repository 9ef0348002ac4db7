// Base64 text of the phone's save: any text decodes or is refused, and what decodes encodes
// back to text that decodes to the same bytes.
#include <cstdlib>
#include <string_view>

#include "engine/nrbf/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = Engine::Base64::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!decoded) return 0;
  auto again = Engine::Base64::Decode(Engine::Base64::Encode(*decoded));
  if (!again || *again != *decoded) std::abort();
  return 0;
}
