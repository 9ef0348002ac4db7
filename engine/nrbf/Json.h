#pragma once
// A readable JSON rendering of a save value, for the save inspector and for logs.
#include <string>

#include "engine/nrbf/Value.h"

namespace Engine::Nrbf {

/// Dictionaries and records become objects (keys in order; records carry "$type"),
/// arrays and lists become arrays, enums {"$enum": type, "value": n}, vectors {"x": ..}.
std::string ToJson(const Value& v, int indent = 2);

}  // namespace Engine::Nrbf
