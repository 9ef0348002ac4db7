#pragma once
// A composite that tries its children in a random order biased by per-child weights and stops
// at the first that succeeds. A child of weight w sorts by u x sqrt(w), u uniform in [0, 1);
// children past the weights list weigh 100.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/behaviour/ParentTask.h"

namespace Core::AI {

class RandomWeightedSelector : public Engine::BT::Composite {
 public:
  using TaskStatus = Engine::BT::TaskStatus;
  int seed = 0;
  bool useSeed = false;
  std::vector<uint8_t> weights;
  std::vector<float> weightRoots;
  std::vector<int> childrenExecutionOrder;  // a stack: the back is the top
  TaskStatus executionStatus = TaskStatus::Inactive;
  std::mt19937_64 rnd;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  void OnStart() override;
  void OnEnd() override;
  void OnReset() override;
  int CurrentChildIndex() const override;
  bool CanExecute() const override;
  void OnChildExecuted(TaskStatus status) override;
  void OnConditionalAbort(int childIndex) override;
  using Composite::OnConditionalAbort;

 private:
  void Shuffle();
};

}  // namespace Core::AI
