#include "engine/animation/AnimatorController.h"

namespace Engine {

int AnimatorControllerLayer::FindState(int nameHash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == nameHash) return int(i);
  return -1;
}

void AnimatorController::Finish() {
  parameterIndex_.clear();
  for (size_t i = 0; i < parameters.size(); ++i) parameterIndex_.emplace(parameters[i].nameHash, int(i));
}

}  // namespace Engine
