#pragma once
// One binding of an action: a control path (or a composite head and its parts), the scheme
// groups it belongs to, processors, interactions, and the player's override on top.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

struct InputBinding {
  std::string name;  // composite name ("Keyboard") or part name ("up"); empty otherwise
  std::string id;    // stable identifier; overrides refer to it
  std::string path;  // control path, or the composite ("2DVector(mode=1)")
  std::string interactions;
  std::string processors;
  std::string groups;  // scheme names separated by ';' (empty entries allowed)
  std::string action;  // the action's name
  bool isComposite = false;
  bool isPartOfComposite = false;

  std::optional<std::string> overridePath;  // empty text = deliberately unbound
  std::optional<std::string> overrideInteractions;
  std::optional<std::string> overrideProcessors;

  const std::string& effectivePath() const { return overridePath ? *overridePath : path; }
  const std::string& effectiveInteractions() const { return overrideInteractions ? *overrideInteractions : interactions; }
  const std::string& effectiveProcessors() const { return overrideProcessors ? *overrideProcessors : processors; }
  bool hasOverrides() const { return overridePath || overrideInteractions || overrideProcessors; }
  /// True when `group` is one of the ';'-separated groups (case-insensitive).
  bool HasGroup(std::string_view group) const;
  /// True under a binding mask: no groups means every scheme.
  bool MatchesMask(const std::optional<std::string>& mask) const;
};

}  // namespace Engine
