#pragma once
// Keeps reporting a result of its child for a while (letting the child run again meanwhile),
// then refuses to run the child for a second.
#include <vector>

#include "game/ai/SimpleComposite.h"

namespace Core::AI {

class ActionRepeater : public SimpleComposite {
 public:
  std::vector<TaskStatus> activateOnThisResult{TaskStatus::Success};
  float repeatingTime = 0;
  TaskStatus statusOnNotRepeating = TaskStatus::Inactive;
  float waitUntilThisTime = 0;
  float lockTine = 0;

  bool active() const;
  void set_active(bool value);
  bool locked() const;

  void VisitFields(Engine::FieldVisitor& v) override;
  bool CanExecute() const override;
  TaskStatus Decorate(TaskStatus status) override;
  TaskStatus OverrideStatus(TaskStatus status) override;

 private:
  bool Listed(TaskStatus s) const;
};

}  // namespace Core::AI
