#pragma once
// A state behaviour that plays feedback presets for its unit when its animation state starts:
// after `delay`, each entry in order (an entry with variant Disable only uses up its type for
// the frame, DisableTheRest every type).
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/scene/Ref.h"
#include "game/combat/FeedbackType.h"

namespace Core {

namespace Character {
class Unit;
}

class PlayFeelPresetAnimator : public Engine::StateMachineBehaviour {
 public:
  std::vector<Attacks::FeedbackTypeObj> feedbackTypeObjs;
  float delay = 0;
  Engine::Ref<Character::Unit> unit;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& info, int layerIndex) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
