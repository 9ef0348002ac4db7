/*
 * Turns name hashes into indices: states by a linear scan of their layer, parameters through a
 * hash-sorted table that Finish builds and FindParameter binary-searches.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

namespace Engine {

int AnimatorControllerLayer::FindState(int nameHash) const {
  // When states share a hash, the lowest index wins.
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == nameHash) return int(i);
  return -1;
}

void AnimatorController::Finish() {
  parameterIndex_.clear();
  for (size_t i = 0; i < parameters.size(); ++i) parameterIndex_.emplace_back(parameters[i].nameHash, int(i));
  // A name given twice finds its first parameter.
  std::stable_sort(parameterIndex_.begin(), parameterIndex_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Equal hashes are now adjacent in index order, so unique keeps the lowest index: hashes 7, 3, 7
  // end as (3,1), (7,0).
  auto last = std::unique(parameterIndex_.begin(), parameterIndex_.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; });
  parameterIndex_.erase(last, parameterIndex_.end());
}

}  // namespace Engine
