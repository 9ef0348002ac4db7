// libFuzzer target for the save reader: any input must give a value or an error, and a
// value that was read must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Engine::Nrbf::SurrogateSelector& surrogates = Engine::Nrbf::SurrogateSelectorCreator::Create();
  auto r = Engine::Nrbf::Read(std::span<const uint8_t>(data, size), surrogates);
  if (!r) {
    if (r.error.empty()) std::abort();
    return 0;
  }
  auto bytes = Engine::Nrbf::Write(*r.value, surrogates);
  auto again = Engine::Nrbf::Read(bytes, surrogates);
  if (!again || !(*again.value == *r.value)) std::abort();
  return 0;
}
