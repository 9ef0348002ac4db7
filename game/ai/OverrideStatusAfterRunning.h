#pragma once
// Turns the result of a child that was running into a fixed status, in that tick and for
// `prolongOverride` seconds after.
#include "game/ai/SimpleComposite.h"

namespace Core::AI {

class OverrideStatusAfterRunning : public SimpleComposite {
 public:
  TaskStatus statusAfterRunning = TaskStatus::Success;
  float prolongOverride = 0;
  float overrideUntil = -1;
  TaskStatus lastStatus = TaskStatus::Inactive;

  bool wasRunning() const;
  void set_wasRunning(bool value);

  void VisitFields(Engine::FieldVisitor& v) override;
  bool CanExecute() const override;
  TaskStatus Decorate(TaskStatus status) override;
  TaskStatus OverrideStatus(TaskStatus status) override;

 private:
  TaskStatus Apply(TaskStatus s);
};

}  // namespace Core::AI
