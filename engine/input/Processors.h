#pragma once
// Processor and interaction strings: "Name(param=value,...)" lists separated by ','
// ("NormalizeVector2,StickDeadzone", "StickDeadzone(min=0.01,max=0.9)", "Press(behavior=1)").
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Vector2.h"

namespace Engine {

struct NamedParams {
  std::string name;
  std::vector<std::pair<std::string, float>> params;
  /// The parameter's value, or `fallback` when absent.
  float Get(std::string_view key, float fallback) const;
};

/// Parses a list; malformed entries are logged once and skipped.
std::vector<NamedParams> ParseNamedParamsList(std::string_view text);

/// Default dead zones of sticks and axes.
inline constexpr float kDefaultDeadzoneMin = 0.125f;
inline constexpr float kDefaultDeadzoneMax = 0.925f;
/// Default press point of buttons.
inline constexpr float kDefaultPressPoint = 0.5f;

/// A value read from a control or a composite: a float for buttons and axes, or a vector.
struct InputValue {
  bool isVector = false;
  float x = 0;
  Vector2 v;
  float Magnitude() const { return isVector ? v.magnitude() : (x < 0 ? -x : x); }
};

/// Applies a processor list to a value; unknown processors are logged once and ignored.
InputValue ApplyProcessors(const std::vector<NamedParams>& processors, InputValue value);

}  // namespace Engine
