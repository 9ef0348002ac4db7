#pragma once
// The one name-to-hash function of the game (animator parameters, state names, tags).
// FNV-1a over the UTF-8 bytes, 32 bits, read as a signed int: the same value on every run
// and every machine, so hashes may be stored in data and compared with ones computed in code.
#include <cstdint>
#include <string_view>

namespace Engine {

constexpr int StringToHash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

}  // namespace Engine
