#pragma once
#include <string>

namespace Engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

/// A parameter of an animator controller: its name, the name's hash and its default value.
struct AnimatorControllerParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

}  // namespace Engine
