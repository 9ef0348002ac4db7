#pragma once
// Which edge of the view a task or condition means.
#include "engine/serialization/EnumNames.h"

namespace Core {

struct GameBound {
  enum class BoundType { Left = 0, Right = 1 };
  ENGINE_ENUM_NAMES_FRIEND(BoundType, {"Left", 0}, {"Right", 1})
};

}  // namespace Core
