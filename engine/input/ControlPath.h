#pragma once
// Control paths: "<Layout>/control[/child]", where "*" matches every top-level control and
// names compare without case. Also the display names of controls and paths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class InputDevice;
class InputControl;

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

struct ControlPath {
  std::string layout;   // between the angle brackets; empty when the path has none
  std::string control;  // the rest after the first '/'
  /// None for text that is not a control path (empty, no "<...>").
  [[nodiscard]] static std::optional<ControlPath> Parse(std::string_view text);
  /// True when the path's layout matches the device (its layout or a base layout).
  bool MatchesDevice(const InputDevice& device) const;
  /// The controls of `device` this path names (several for "*").
  std::vector<InputControl*> Resolve(const InputDevice& device) const;
};

/// True when `path` names `control` (same rules as resolving).
bool PathMatchesControl(std::string_view path, const InputControl& control);

/// "buttonSouth" -> "Button South"; "f1" -> "F1".
std::string HumanizeControlName(std::string_view name);
/// The display name of a control by its name below the device ("buttonSouth", "leftStick/up").
std::string ControlDisplayName(std::string_view name, bool shortName);
/// Display text of a path: its control's display name, or the path itself when it is not one.
std::string PathDisplayString(std::string_view path, bool shortName);

}  // namespace Engine
