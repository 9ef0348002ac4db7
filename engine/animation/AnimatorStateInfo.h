#pragma once
#include <string_view>

#include "engine/core/StringHash.h"

namespace Engine {

/// What plays on one layer: a copy, valid only as a snapshot of the moment it was read.
struct AnimatorStateInfo {
  int nameHash = 0;  // StringToHash of the state's name
  int tagHash = 0;
  /// Time in the state divided by its length: the integer part counts completed loops.
  float normalizedTime = 0;
  float length = 0;  // seconds of one pass at speed 1
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;

  bool IsName(std::string_view name) const { return nameHash == StringToHash(name); }
  bool IsTag(std::string_view tag) const { return tagHash == StringToHash(tag); }
};

}  // namespace Engine
