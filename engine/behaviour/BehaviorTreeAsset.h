#pragma once
// A behaviour tree as data: its root task with the children, fields and shared-variable names
// of every task. Many units run one asset; each gets its own instance (BehaviorTree).
//
//   {"type": "Engine.BT.BehaviorTreeAsset", "name": "Brawler",
//    "root": {"type": "Engine.BT.Selector", "children": [{"type": "...", ...}]}}
#include <memory>

#include "engine/assets/DataAsset.h"
#include "engine/behaviour/Task.h"

namespace Engine::BT {

class BehaviorTreeAsset : public DataAsset {
 public:
  BehaviorTreeAsset();
  ~BehaviorTreeAsset() override;
  std::unique_ptr<Task> root;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace Engine::BT
