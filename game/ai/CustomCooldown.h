#pragma once
// Lets its child run up to `stacks` times per cooldown: each listed result of the child starts
// one timer; while no timer is free the child does not run. The cooldown is tuned by the
// unit's aggression and shortened for every player beyond the first.
#include <vector>

#include "game/ai/SimpleComposite.h"

namespace Core::AI {

class CustomCooldown : public SimpleComposite {
 public:
  float cooldown = 0;
  int stacks = 1;
  float agressionBoost = 0;
  float cooldownScalerPerEnemy = 0.75f;
  float Cooldown = 0;
  std::vector<float> waitUntilThisTime;
  std::vector<TaskStatus> cooldownOnThisResult{TaskStatus::Success};
  TaskStatus statusWhileCooldown = TaskStatus::Failure;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  bool CanExecute() const override;
  TaskStatus Decorate(TaskStatus status) override;
  TaskStatus OverrideStatus(TaskStatus status) override;
  void OnConditionalAbort() override;
  using SimpleComposite::OnConditionalAbort;

 private:
  bool SomeTimerEnded() const;
  void StartFreeTimer();
};

}  // namespace Core::AI
