#pragma once
// Reads one binary object stream back into a value. The reader is strict: it accepts only
// the records and member types our saves use, bounds every length and count by the bytes
// that remain, rejects references it cannot turn into a tree (cycles), and caps the work
// any input can cause. Damaged or hostile input yields an error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/nrbf/SurrogateSelector.h"
#include "engine/nrbf/Value.h"

namespace Engine::Nrbf {

struct ReadResult {
  std::optional<Value> value;  // set on success
  std::string error;           // set on failure: what was wrong and at which byte offset
  explicit operator bool() const { return value.has_value(); }
};

/// Classes named in `surrogates` come back as their vector, quaternion or colour kind.
[[nodiscard]] ReadResult Read(std::span<const uint8_t> bytes, const SurrogateSelector& surrogates);

}  // namespace Engine::Nrbf
