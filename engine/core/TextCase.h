#pragma once
// Upper-casing of UTF-8 text by code point: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic letters change case; every other code point (CJK, symbols) and any byte that is not
// valid UTF-8 is copied unchanged, so a localised name is never cut inside a character.
#include <string>
#include <string_view>

namespace Engine {

/// The whole text in upper case.
std::string Utf8ToUpper(std::string_view text);
/// The text with its first code point upper-cased.
std::string Utf8UpperFirst(std::string_view text);
/// The upper case of one code point (itself when it has none, or more than one, like "ß").
char32_t UpperCodePoint(char32_t c);

}  // namespace Engine
