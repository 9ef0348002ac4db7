#pragma once
// Builds binary object streams byte by byte from the record layout, so tests and fuzz
// seeds can feed the reader streams our writer would never produce.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace Engine::Testing {

class NrbfBytes {
 public:
  NrbfBytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  NrbfBytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  NrbfBytes& F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return I32(static_cast<int32_t>(u));
  }
  NrbfBytes& Str(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
      uint8_t x = n & 0x7f;
      n >>= 7;
      if (n) x |= 0x80;
      b.push_back(x);
    } while (n);
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  /// SerializedStreamHeader with the given root id, as saves write it.
  NrbfBytes& Header(int32_t rootId) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
  NrbfBytes& End() { return U8(11); }
  NrbfBytes& Library(int32_t id, std::string_view name) { return U8(12).I32(id).Str(name); }
  NrbfBytes& String(int32_t id, std::string_view s) { return U8(6).I32(id).Str(s); }
  NrbfBytes& Ref(int32_t id) { return U8(9).I32(id); }
  NrbfBytes& Null() { return U8(10); }
  /// ClassInfo: id, name, member names.
  NrbfBytes& ClassInfo(int32_t id, std::string_view name, std::initializer_list<std::string_view> members) {
    I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
    for (auto m : members) Str(m);
    return *this;
  }

  std::vector<uint8_t> b;
};

}  // namespace Engine::Testing
