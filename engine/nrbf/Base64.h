#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding), the text form of the phone save.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Base64 {

std::string Encode(std::span<const uint8_t> bytes);
/// The decoded bytes, or none when the text is not valid Base64. Whitespace (spaces, tabs,
/// line breaks) is skipped; anything else outside the alphabet, bad padding or a length
/// that is not a multiple of four is rejected.
std::optional<std::vector<uint8_t>> Decode(std::string_view text);

}  // namespace Engine::Base64
