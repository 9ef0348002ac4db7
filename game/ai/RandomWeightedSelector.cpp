/*
 * Draws a random order of the children on each start and works through it as a stack: finished
 * children are popped until one succeeds or none is left. An abort draws a fresh order.
 */
#include "game/ai/RandomWeightedSelector.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(RandomWeightedSelector, "RandomWeightedSelector");

void RandomWeightedSelector::VisitFields(Engine::FieldVisitor& v) {
  Composite::VisitFields(v);
  v.Field("seed", seed);
  v.Field("useSeed", useSeed);
  v.Field("weights", weights);
}

void RandomWeightedSelector::OnAwake() {
  // With useSeed the generator starts from the same state at each wake-up, so the sequence of
  // orders repeats.
  rnd.seed(useSeed ? static_cast<uint64_t>(seed)
                   : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const size_t n = children.size();
  weightRoots.assign(n, 10.f);
  // Weights beyond the number of children are ignored.
  for (size_t i = 0; i < std::min(weights.size(), n); ++i) weightRoots[i] = std::sqrt(static_cast<float>(weights[i]));
}

void RandomWeightedSelector::Shuffle() {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::pair<int, double>> keys;
  for (size_t i = 0; i < children.size(); ++i)
    keys.emplace_back(static_cast<int>(i), u(rnd) * (i < weightRoots.size() ? weightRoots[i] : 10.0));
  // Ascending order puts the largest key at the back, where it is tried first. Weights 4 and 100
  // with draws 0.9 and 0.5 give keys 1.8 and 5, so the second child leads. A weight of 0 gives key
  // 0 and goes to the front, to be tried late.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  childrenExecutionOrder.clear();
  for (auto& k : keys) childrenExecutionOrder.push_back(k.first);
}

void RandomWeightedSelector::OnStart() { Shuffle(); }

void RandomWeightedSelector::OnEnd() {
  executionStatus = TaskStatus::Inactive;
  childrenExecutionOrder.clear();
}

void RandomWeightedSelector::OnReset() {
  seed = 0;
  useSeed = false;
}

int RandomWeightedSelector::CurrentChildIndex() const {
  return childrenExecutionOrder.empty() ? -1 : childrenExecutionOrder.back();
}

bool RandomWeightedSelector::CanExecute() const {
  // A failure does not stop the composite, it moves on to the next child on the stack.
  return !childrenExecutionOrder.empty() && executionStatus != TaskStatus::Success;
}

void RandomWeightedSelector::OnChildExecuted(TaskStatus status) {
  // A child that runs on stays the current one.
  if (status != TaskStatus::Running && !childrenExecutionOrder.empty()) childrenExecutionOrder.pop_back();
  executionStatus = status;
}

void RandomWeightedSelector::OnConditionalAbort(int) {
  // The half-used order is dropped, so children that had already failed get another turn.
  childrenExecutionOrder.clear();
  executionStatus = TaskStatus::Inactive;
  Shuffle();
}

}  // namespace Core::AI
