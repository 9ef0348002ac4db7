#pragma once
// Serialises a value as one binary object stream (header, libraries, class records with
// member types, arrays, strings, references, message end). Dictionaries and lists use the
// member layout of the platform's own collection classes so other readers can read them.
#include <cstdint>
#include <vector>

#include "engine/nrbf/SurrogateSelector.h"
#include "engine/nrbf/Value.h"

namespace Engine::Nrbf {

/// The whole stream for `root` (for a save: a string-to-value dictionary). Never fails: a
/// vector, quaternion or colour whose kind has no surrogate in `surrogates` is written as null.
std::vector<uint8_t> Write(const Value& root, const SurrogateSelector& surrogates);

}  // namespace Engine::Nrbf
