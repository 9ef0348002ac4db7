#pragma once
// JSON readers shared by the animation and timeline loaders.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/animation/AnimationClip.h"

namespace Engine::detail {

/// Thrown inside loaders only and turned into one log line at the loader's boundary.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

float NumberOr(const nlohmann::json& j, const char* key, float fallback);
std::string StringOr(const nlohmann::json& j, const char* key, std::string fallback = {});
bool BoolOr(const nlohmann::json& j, const char* key, bool fallback);

/// Reads a clip object; throws DataError with the field at fault.
AnimationClip ReadClip(const nlohmann::json& j, const std::string& fallbackName);
/// Reads an optional "float" / "int" / "string" argument of an event or signal.
MessageArg ReadArg(const nlohmann::json& j);

}  // namespace Engine::detail
