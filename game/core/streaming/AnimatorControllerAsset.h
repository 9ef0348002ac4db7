#pragma once
// A streamable handle on one animator controller file, so the controller can be counted and
// released like any other streamed asset:
//   {"type": "Core.AnimatorControllerAsset", "name": "Goblin", "controller": "characters/goblin.controller.json"}
#include <string>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/DataAsset.h"

namespace Core {

class AnimatorControllerAsset : public Engine::DataAsset {
 public:
  std::string controller;
  /// The controller, read on first use; none (with one error) when the file cannot be read.
  Engine::AnimatorControllerPtr Controller();
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  Engine::AnimatorControllerPtr loaded_;
};

}  // namespace Core
