#pragma once
// What a task reports after one update.
#include "engine/serialization/EnumNames.h"

namespace Engine::BT {

enum class TaskStatus { Inactive = 0, Failure = 1, Success = 2, Running = 3 };
ENGINE_ENUM_NAMES(TaskStatus, {"Inactive", 0}, {"Failure", 1}, {"Success", 2}, {"Running", 3})

}  // namespace Engine::BT
